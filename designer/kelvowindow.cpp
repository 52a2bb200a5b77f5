/*
 * Builds the report designer's main window: a frameless surface laid out in twips, with a header
 * panel of entry boxes, a tab control whose first four pages each hold a scrolling panel of rows,
 * and two command panels placed on the window itself. Rows of each kind are made on demand by
 * createRow, and signal connections copy their text into the report record m_def. A committed box
 * runs entryRule, and applyOutcome carries out the result: set text, show a message, store,
 * complete the row or move the focus. One scroll bar, the mouse wheel and focus tracking all
 * scroll whichever panel m_curPnl names. Construction must run in the order the constructor uses,
 * since the later build steps take pointers to widgets made by the earlier ones.
 */
#include "designer/kelvowindow.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QWheelEvent>

#include "app/menucommands.h"
#include "designer/entrybox.h"
#include "designer/outputtype.h"
#include "designer/pictures.h"
#include "designer/picturebox.h"
#include "designer/previewwindow.h"
#include "designer/qtports.h"
#include "designer/queryeditor.h"
#include "designer/reportloader.h"
#include "designer/twips.h"
#include "platform/programfolder.h"
#include "rptdef/rptwriter.h"
#include "rptdef/textnum.h"
#include "runtime/csvdatabase.h"

namespace {

// Shared colours: DarkRed is the usual caption colour, Blue marks the panel titles and LightYellow
// the read-only header boxes.
const QColor DarkRed(128, 0, 0);
const QColor Blue(0, 0, 255);
const QColor LightYellow(255, 255, 213);
const QColor PanelGrey(224, 224, 224);

// The machine may lack the fonts of the layout; these stand in for them.
void installFontSubstitutes()
{
    // The static flag means a second window built in the same process registers the substitutions
    // only once.
    static bool done = false;
    if (done)
        return;
    done = true;
    QFont::insertSubstitutions(QStringLiteral("Tahoma"), {QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")});
    QFont::insertSubstitutions(QStringLiteral("Small Fonts"), {QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")});
    QFont::insertSubstitutions(QStringLiteral("Wide Latin"), {QStringLiteral("Liberation Serif"), QStringLiteral("DejaVu Serif")});
}

// Builds a font from a family, a fractional point size and a weight. The one family tested below
// is also given an expanded stretch, so its text stays wide even when a substitute from
// installFontSubstitutes draws it.
QFont layoutFont(const QString &family, qreal points, bool bold)
{
    QFont f(family);
    f.setPointSizeF(points);
    f.setBold(bold);
    if (family == QLatin1String("Wide Latin"))
        f.setStretch(QFont::Expanded);
    return f;
}

// Every position in this file is in twips. Twips::rect turns it into pixels at the DPI in force at
// the time of the call, so widgets must be placed only after the constructor has set that DPI.
void placeAt(QWidget *w, int left, int top, int width, int height)
{
    w->setGeometry(Twips::rect(left, top, width, height));
}

// The text colour goes into WindowText for labels and into Text for editors. A background is
// applied only when it is valid, and auto-fill is turned on so the widget paints it. The default
// QColor() is invalid, so a call with only a text colour leaves the background as it is.
void setColours(QWidget *w, const QColor &text, const QColor &background = QColor())
{
    QPalette pal = w->palette();
    pal.setColor(QPalette::WindowText, text);
    pal.setColor(QPalette::Text, text);
    if (background.isValid()) {
        pal.setColor(QPalette::Window, background);
        pal.setColor(QPalette::Base, background);
        w->setAutoFillBackground(true);
    }
    w->setPalette(pal);
}

/// The layout of one field of a row kind, inside row 0's frame, in twips.
struct FieldLayout
{
    // The object name is suffixed with the row number when the box is created, for example
    // "TxtColPos_3".
    const char *name;
    // Offsets are relative to the row's frame, not to the panel.
    int left, top, width, height;
    int maxLength; ///< 0: no limit
};

// The layout of one row kind. panel is an index into m_picInner and m_frm4Hd. The order of fields
// sets the index used for Row::fields, and bindRow and commitRowBox rely on that order. An
// optional picker is laid over the first field.
struct KindLayout
{
    const char *frameName;
    int panel;
    int frameWidth;
    std::vector<FieldLayout> fields;
    const char *pickerName; ///< nullptr: the kind has no name picker
    int pickerLeft, pickerTop, pickerWidth;
};

const KindLayout &kindLayout(RowKind kind)
{
    // The table is indexed by the RowKind value, so its entries must stay in that enum's order
    // (heading, break, column, total, before, after), which buildRowZero, bindRow and focusRow
    // also assume. Any kind passed in must be one of these six.
    static const KindLayout specs[] = {
        {"HDEdFrm", 1, 9855,
         {{"TxtHeading", 0, 0, 8175, 315, 0}, {"TxtHdSpace", 8400, 0, 375, 315, 2}, {"TxtHdPos", 9000, 0, 495, 315, 0}},
         nullptr, 0, 0, 0},
        {"BrkEdFrm", 0, 10095, {{"TxtDatNam", 120, 0, 3735, 315, 16}, {"AsDes", 8640, 30, 375, 315, 0}}, "xDatNam", 120, 0, 3735},
        {"ColEdFrm", 2, 9975,
         {{"TxtColNam", 0, 0, 3375, 315, 16}, {"TxtColEdit", 4800, 30, 3015, 315, 0}, {"TxtColPos", 8640, 30, 495, 315, 4}},
         "xColNam", 0, 0, 3375},
        {"TotEdFrm", 3, 10095,
         {{"TxtTotNam", 0, 0, 3855, 315, 16}, {"TxtTotEdit", 5280, 30, 2655, 315, 0}, {"TxtTotPos", 8640, 30, 495, 315, 0}},
         "xTotNam", 0, 30, 4095},
        {"BefEdFrm", 4, 9855, {{"TxtExeBefore", -240, 0, 9975, 315, 0}}, nullptr, 0, 0, 0},
        {"AftEdFrm", 5, 9735, {{"TxtExeAfter", 0, 0, 10095, 315, 0}}, nullptr, 0, 0, 0},
    };
    // The cast picks the entry directly; for example, the column kind reads the third entry, whose
    // rows live in panel 2.
    return specs[size_t(kind)];
}

// The distance in twips between the tops of successive rows. A row frame is 400 twips tall, which
// leaves a 100-twip gap between rows.
constexpr int Spacing = 500;
/// The height of a row panel's window onto its rows.
constexpr int PanelWindowTwips = 2055;

} // namespace

// The members are initialised in the order shown. m_schema is given references to the record, the
// field list, the runner and this window, which serves as its view. m_endProgram ends the event
// loop with code 0 unless it is replaced.
Kelvo::Kelvo(const KelvoPorts &ports, QWidget *parent)
    : QMainWindow(parent)
    , m_ports(ports)
    , m_runner(*ports.clock, *ports.messages, ports.workDir)
    , m_schema(m_def, m_fields, m_runner, *ports.messages, *this)
    , m_endProgram([] { QCoreApplication::exit(0); })
{
    // The font substitutions and the twip-to-pixel DPI must be in place before any widget is
    // built, because placeAt converts twips at the moment it is called, and nothing here places
    // the widgets again afterwards.
    installFontSubstitutes();
    if (QScreen *screen = QGuiApplication::primaryScreen())
        Twips::setDpi(screen->logicalDotsPerInch());
    // Lets the runner keep the window painting and responding while it works.
    m_runner.setPendingEventsHook([] { QCoreApplication::processEvents(); });
    // While the shell runs the window may repaint, but it takes no input.
    m_runner.setWaitHook([] { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); });
    m_runner.setCsvConverter(&writeCsvDatabase);
    // A box that takes the focus below or above a panel's window is scrolled into view.
    m_focusConnection =
        connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) { scrollToFocus(now); });

    // The window has no system title bar, so the surface and the header panel serve as drag
    // handles (see eventFilter), and the coloured squares in the header stand in for the minimize,
    // exit and stay-on-top buttons.
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    setWindowTitle(QString());
    setWindowIcon(QIcon(Pictures::fileIcon()));

    // The surface is the parent of everything outside the menu bar. Its event filter handles
    // dragging the window.
    m_surface = new QWidget(this);
    m_surface->setObjectName(QStringLiteral("surface"));
    {
        QPalette pal = m_surface->palette();
        pal.setColor(QPalette::Window, QColor(64, 0, 64));
        m_surface->setPalette(pal);
        m_surface->setAutoFillBackground(true);
    }
    m_surface->installEventFilter(this);
    setCentralWidget(m_surface);

    // The widgets must exist before bindHeader, buildQueryEditor, buildOutputType and
    // buildCommands run, because those steps take pointers to them. watchForChanges runs last so
    // that its recursive search finds every box built so far. Rows made later are hooked up by
    // createRow.
    buildMenus();
    buildHeader();
    buildTabs();
    buildPanels();
    buildRowZero();
    bindHeader();
    buildQueryEditor();
    buildOutputType();
    buildCommands();
    watchForChanges(m_surface);

    // Front to back where they overlap: the query entry box, the pickers, the scroll bar, the
    // hidden command panels, the header panel, the tab control, the separator.
    for (QWidget *w : std::initializer_list<QWidget *>{Label1, SSTab1, kVHdPnl, m_frm4Hd[4], m_picOuter[4], m_frm4Hd[5],
                                                       m_picOuter[5], VBar, cmbFldNam, cmdTables, txtQueryScroll})
        w->raise();

    // The timer fires every 50 ms until load() slows it to one second. clockTick does its full
    // work only when the second changes, so each second at most one height adjustment is made.
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(50);
    connect(Timer1, &QTimer::timeout, this, &Kelvo::clockTick);
    Timer1->start();

    // The width is fixed. The height starts at 2220 twips, which shows only the header, and is
    // then driven by m_scrnHeight through applyHeight.
    setFixedWidth(Twips::px(10215));
    resize(Twips::px(10215), Twips::px(2220));
}

Kelvo::~Kelvo()
{
    // Hiding the children while QWidget's destructor runs moves the focus; by then this window is
    // no longer a Kelvo, so the focus must not reach scrollToFocus.
    disconnect(m_focusConnection);
}

void Kelvo::buildMenus()
{
    QMenuBar *bar = menuBar();
    // Adds an action with the given caption and object name and returns it, so that each call can
    // be connected in the same statement.
    auto item = [](QMenu *menu, const char *name, const QString &caption) {
        QAction *a = menu->addAction(caption);
        a->setObjectName(QString::fromLatin1(name));
        return a;
    };
    QMenu *sfile = bar->addMenu(QStringLiteral("File"));
    sfile->setObjectName(QStringLiteral("sfile"));
    // New is created hidden and disabled, so no handler is connected to it.
    QAction *newkV = item(sfile, "newkV", QStringLiteral("New"));
    newkV->setVisible(false);
    newkV->setEnabled(false);
    // m_loader is created later, in buildCommands. The lambda reads it only when the action fires,
    // by which time the constructor has finished.
    connect(item(sfile, "ges", QStringLiteral("Get Report Specification")), &QAction::triggered, this,
            [this] { m_loader->ReadRptFil(); });
    connect(item(sfile, "ses", QStringLiteral("Save Report Specification")), &QAction::triggered, this, &Kelvo::save);
    connect(item(sfile, "mExit", QStringLiteral("Exit")), &QAction::triggered, this, &Kelvo::exitProgram);

    QMenu *edit = bar->addMenu(QStringLiteral("Edit"));
    edit->setObjectName(QStringLiteral("mEdFrms"));
    connect(item(edit, "mRptEd", QStringLiteral("Report Headings")), &QAction::triggered, this,
            [this] { showPanel(HeadingsPanel); });
    connect(item(edit, "mColEd", QStringLiteral("Column Information")), &QAction::triggered, this,
            [this] { showPanel(ColumnsPanel); });
    connect(item(edit, "mBrkEd", QStringLiteral("Data Level Breaks")), &QAction::triggered, this,
            [this] { showPanel(BreaksPanel); });
    connect(item(edit, "mTotEd", QStringLiteral("Report Totals Information")), &QAction::triggered, this,
            [this] { showPanel(TotalsPanel); });
    // Both print items are created hidden and disabled, with no handlers.
    for (const char *name : {"prePrn", "postPrn"}) {
        QAction *a = item(edit, name, QLatin1String(name) == QLatin1String("prePrn") ? QStringLiteral("Pre Detail Line Print")
                                                                                     : QStringLiteral("Post Detail Print"));
        a->setVisible(false);
        a->setEnabled(false);
    }
    connect(item(edit, "mCondense", QStringLiteral("Condense")), &QAction::triggered, this, &Kelvo::condense);

    QMenu *run = bar->addMenu(QStringLiteral("Run"));
    run->setObjectName(QStringLiteral("Runit"));
    // Runs the report at m_rptPath as it stands when the action fires.
    connect(item(run, "kVrunit", QStringLiteral("Run Current Report")), &QAction::triggered, this,
            [this] { m_commands->RunReport(m_rptPath); });
    QAction *preview = item(run, "kVpreview", QStringLiteral("Preview Report"));
    // F5 opens or refreshes the preview through showPreview.
    preview->setShortcut(QKeySequence(Qt::Key_F5));
    connect(preview, &QAction::triggered, this, &Kelvo::showPreview);
    connect(item(run, "makeQ", QStringLiteral("Make Query")), &QAction::triggered, this, [this] { m_queryEditor->makeQuery(); });

    // The program's title stands in the middle of the menu bar; the blanks around it in the
    // caption become padding, as blanks are wider in this toolkit's fonts.
    const QString caption = QString(54, u' ') + programTitle() + QString(62, u' ');
    // The title menu is disabled so that it cannot open. The stylesheet gives disabled menu-bar
    // items 1200 twips of side padding, which centres the title in the bar. The padded caption is
    // kept as the "caption" property.
    QMenu *title = bar->addMenu(programTitle());
    title->setObjectName(QStringLiteral("dum1"));
    title->setProperty("caption", caption);
    title->setEnabled(false);
    bar->setStyleSheet(QStringLiteral("QMenuBar::item:disabled { padding: 1px %1px; color: #404060; }").arg(Twips::px(1200)));

    QMenu *help = bar->addMenu(QStringLiteral("Help"));
    help->setObjectName(QStringLiteral("kVhelp"));
    connect(item(help, "eohlp", QStringLiteral("Report Generator Help")), &QAction::triggered, this,
            [this] { m_commands->ShowHelp(); });
    connect(item(help, "abt1", QStringLiteral("About")), &QAction::triggered, this, [this] { m_commands->ShowAbout(); });
}

void Kelvo::buildCommands()
{
    // Each number is the slot in boxes.lineBox through which the loader reaches that header box.
    // Slot 0 and any slot not listed are left as LoadBoxes initialises them.
    LoadBoxes boxes;
    const std::pair<int, EntryBox *> lineBoxes[] = {
        {1, TxtRptName}, {2, TxtDatSet}, {3, TxtQuery},     {4, txtPgStart}, {5, TxtCtrPos},
        {6, TxtDatePos}, {7, TxtLinPg},  {8, TxtLinWid},    {9, TxtPgLen},   {10, TxtDetSpace},
        {11, TxtNoHds},  {12, TxtNoCols}, {13, TxtNoBrk},   {14, TxtTotNo},
    };
    for (const auto &[line, box] : lineBoxes)
        boxes.lineBox[size_t(line)] = box;
    boxes.queryScroll = txtQueryScroll;
    // The loader gets the record, the field list, the schema and the dialog and message ports.
    // buildHeader must already have made the boxes listed above.
    m_loader = std::make_unique<ReportLoader>(*this, m_def, m_fields, m_schema, *m_ports.dialogs, *m_ports.messages,
                                              m_rptPath, boxes);
    // When the ports name no program folder (an empty string), the platform's programFolder() is
    // used instead.
    m_commands = std::make_unique<MenuCommands>(
        *m_ports.launcher, *m_ports.messages, m_ports.programFolder.isEmpty() ? programFolder() : m_ports.programFolder);
}

void Kelvo::buildHeader()
{
    // The header panel covers the top of the window. Its event filter lets a press on it drag the
    // window, just as on the surface.
    kVHdPnl = new PictureBox(m_surface);
    kVHdPnl->setObjectName(QStringLiteral("kVHdPnl"));
    kVHdPnl->setPicture(Pictures::panelGradient());
    kVHdPnl->installEventFilter(this);
    placeAt(kVHdPnl, 120, 0, 9975, 2175);

    // Each label is stored in LblRecSet under its index, so that buildOutputType can reach
    // particular labels and applyStartupArgs can recolour all of them. Labels ignore the mouse, so
    // a press on one falls through to the header panel and starts a drag.
    auto label = [this](QWidget *parent, int index, const QString &caption, int l, int t, int w, int h) {
        auto *lbl = new QLabel(caption, parent);
        lbl->setObjectName(QStringLiteral("LblRecSet_%1").arg(index));
        lbl->setFont(layoutFont(QStringLiteral("Tahoma"), 9, true));
        lbl->setAlignment(Qt::AlignCenter);
        setColours(lbl, DarkRed);
        lbl->setAttribute(Qt::WA_TransparentForMouseEvents);
        placeAt(lbl, l, t, w, h);
        LblRecSet[size_t(index)] = lbl;
        return lbl;
    };
    // A maxLength of 0 leaves the box without a length limit. A locked box is read-only and
    // painted black on light yellow.
    auto box = [this](const char *name, int l, int t, int w, int h, int maxLength, const QString &tip, bool locked) {
        auto *b = new EntryBox(kVHdPnl);
        b->setObjectName(QString::fromLatin1(name));
        b->setFont(layoutFont(QStringLiteral("Tahoma"), 8.25, false));
        if (maxLength > 0)
            b->setMaxLength(maxLength);
        b->setToolTip(tip);
        if (locked) {
            b->setReadOnly(true);
            setColours(b, Qt::black, LightYellow);
        }
        placeAt(b, l, t, w, h);
        return b;
    };
    // Each icon is stored in GetFile under its index: 0 loads a query, 1 chooses the data set, and
    // 2 and 3 choose the logo and background pictures.
    auto fileIcon = [this](int index, int l, int t, const QString &tip) {
        auto *img = new ClickLabel(kVHdPnl);
        img->setObjectName(QStringLiteral("GetFile_%1").arg(index));
        img->setPixmap(Pictures::fileIcon());
        img->setToolTip(tip);
        img->setCursor(Qt::PointingHandCursor);
        placeAt(img, l, t, 255, 255);
        GetFile[size_t(index)] = img;
        return img;
    };

    // load() fills kVdate and kVtime first, and clockTick updates them after that.
    kVdate = new QLabel(kVHdPnl);
    kVdate->setObjectName(QStringLiteral("kVdate"));
    kVdate->setFont(layoutFont(QStringLiteral("Tahoma"), 8.25, true));
    setColours(kVdate, Qt::white);
    placeAt(kVdate, 0, 0, 1335, 225);
    QLabel *l0 = label(kVHdPnl, 0, QString(), 3000, 0, 4095, 225);
    l0->setFont(layoutFont(QStringLiteral("Small Fonts"), 6.75, true));
    setColours(l0, QColor(0, 0, 128));
    // The box is read-only. The schema fills it through setRecSet, and a double-click opens the
    // named file (see bindHeader).
    TxtRecSet = box("TxtRecSet", 3120, 0, 2160, 285, 0,
                    QStringLiteral("Click the file icon on the right to choose a graphic file to use for a heading logo. "
                                   "Double-click the label on the left to view graphic."),
                    true);
    kVtime = new QLabel(kVHdPnl);
    kVtime->setObjectName(QStringLiteral("kVtime"));
    kVtime->setFont(layoutFont(QStringLiteral("Tahoma"), 8.25, true));
    setColours(kVtime, Qt::white);
    placeAt(kVtime, 9240, 0, 855, 195);

    label(kVHdPnl, 2, QStringLiteral("Report Name"), 1320, 120, 1335, 225);
    TxtRptName = box("TxtRptName", 360, 360, 1935, 285, 32,
                     QStringLiteral("Enter a short name for the resulting report file without an extension."), false);
    label(kVHdPnl, 10, QStringLiteral("Data Set File"), 5520, 120, 1335, 225);
    TxtDatSet = box("TxtDatSet", 2640, 360, 3855, 285, 0,
                    QStringLiteral("Click the file icon on the right to choose a SQLite dataset file name or a comma "
                                   "separated (csv) file to use for data."),
                    true);
    fileIcon(1, 6480, 360,
             QStringLiteral("Click me to choose a SQLite dataset file name or a comma separated (csv) file to use for data."));

    // The button takes no focus, so clicking it leaves the keyboard focus in the box being edited.
    // OutputType handles its clicks.
    TypeOut = new QPushButton(QStringLiteral("Creating Text Output"), kVHdPnl);
    TypeOut->setObjectName(QStringLiteral("TypeOut"));
    TypeOut->setFont(layoutFont(QStringLiteral("Wide Latin"), 8.25, false));
    TypeOut->setToolTip(QStringLiteral("Click to change to HTML output."));
    TypeOut->setFocusPolicy(Qt::NoFocus);
    placeAt(TypeOut, 7080, 60, 2055, 600);

    // A small, left-aligned black caption placed next to the insert pickers.
    auto smallLabel = [&](int index, const QString &caption, int l, int t) {
        QLabel *lbl = label(kVHdPnl, index, caption, l, t, 855, 150);
        lbl->setFont(layoutFont(QStringLiteral("Small Fonts"), 6.75, false));
        lbl->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        setColours(lbl, Qt::black);
    };
    smallLabel(17, QStringLiteral("Insert Field"), 1680, 680);
    // This icon and the table icon below are handed to the query editor, which opens the field and
    // table pickers from them.
    imgFldInsert = new ClickLabel(kVHdPnl);
    imgFldInsert->setObjectName(QStringLiteral("imgFldInsert"));
    imgFldInsert->setPixmap(Pictures::pickerIcon(false));
    imgFldInsert->setScaledContents(true);
    imgFldInsert->setToolTip(QStringLiteral("Click to display a drop-down list of field names for the current table. "
                                            "Select and press the 'Enter' key to insert into text."));
    placeAt(imgFldInsert, 2400, 680, 165, 165);
    smallLabel(7, QStringLiteral("Insert Table"), 1660, 890);
    imgTabInsert = new ClickLabel(kVHdPnl);
    imgTabInsert->setObjectName(QStringLiteral("imgTabInsert"));
    imgTabInsert->setPixmap(Pictures::pickerIcon(true));
    imgTabInsert->setScaledContents(true);
    imgTabInsert->setToolTip(QStringLiteral("Click to display a drop-down list of tables  in the current dataset. "
                                            "Select and press the 'Enter' key to insert into text."));
    placeAt(imgTabInsert, 2400, 880, 165, 165);

    // The logo and background controls start hidden. OutputType receives them as its decorations,
    // and nothing in this file shows them.
    QLabel *l13 = label(kVHdPnl, 13, QStringLiteral("Centered Logo"), 5400, 720, 1575, 225);
    l13->setFont(layoutFont(QStringLiteral("Tahoma"), 8.25, true));
    l13->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    l13->hide();
    txtLogo = box("txtLogo", 7080, 720, 2640, 285, 0,
                  QStringLiteral("Click the file icon on the right to choose a graphic file to use for a heading logo  "
                                 "image. Double-click the label on the left to view graphic."),
                  true);
    txtLogo->hide();
    fileIcon(2, 9720, 740, QStringLiteral("Click me to choose a graphic file to use for a heading logo."))->hide();

    label(kVHdPnl, 1, QStringLiteral("SQLite Query"), 340, 840, 1335, 225);
    label(kVHdPnl, 12, QStringLiteral("Page No Pos"), 3720, 840, 1215, 225);
    // Up to three characters, so a position of up to 999.
    TxtCtrPos = box("TxtCtrPos", 4920, 840, 375, 285, 3, QStringLiteral("Enter the line position to locate the page number."), false);
    label(kVHdPnl, 11, QStringLiteral("Page Length"), 5640, 825, 1335, 255)->setFont(layoutFont(QStringLiteral("Tahoma"), 9.75, true));
    label(kVHdPnl, 14, QStringLiteral("Lines/Page"), 7080, 840, 1215, 255)->setFont(layoutFont(QStringLiteral("Tahoma"), 9.75, true));
    label(kVHdPnl, 15, QStringLiteral("Line Width"), 8520, 840, 1335, 255)->setFont(layoutFont(QStringLiteral("Tahoma"), 9.75, true));
    // The query box is shown in yellow but stays editable.
    TxtQuery = box("TxtQuery", 360, 1080, 3135, 285, 0, QStringLiteral("Click the file icon on the right to load a query from a file."), false);
    setColours(TxtQuery, Qt::black, LightYellow);
    fileIcon(0, 3480, 1080, QStringLiteral("Click me to load a query from a file."));
    // Two characters, so a page length of up to 99. The tip's example is 66 lines.
    TxtPgLen = box("TxtPgLen", 6120, 1080, 375, 285, 2, QStringLiteral("Enter the page length (8 1/2 = 66)"), false);
    TxtPgLen->setFont(layoutFont(QStringLiteral("Small Fonts"), 6.75, true));
    TxtLinPg = box("TxtLinPg", 7560, 1080, 375, 285, 2, QString(), false);
    TxtLinWid = box("TxtLinWid", 9000, 1080, 375, 285, 3, QString(), false);
    QLabel *l39 = label(kVHdPnl, 39, QStringLiteral("Background Image"), 5280, 1100, 1695, 225);
    l39->setFont(layoutFont(QStringLiteral("Tahoma"), 8.25, true));
    l39->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    l39->hide();
    txtBackGrnd = box("txtBackGrnd", 7080, 1100, 2640, 285, 0,
                      QStringLiteral("Click the file icon on the right to choose a graphic file to use for a background "
                                     "image. Double-click the label on the left to view graphic."),
                      true);
    txtBackGrnd->hide();
    fileIcon(3, 9720, 1130, QStringLiteral("Click me to choose a graphic file to use for a report background image."))->hide();
    label(kVHdPnl, 18, QStringLiteral("Date Pos"), 4060, 1200, 855, 225);
    TxtDatePos = box("TxtDatePos", 4920, 1200, 375, 285, 3,
                     QStringLiteral("Enter the position on the heading line to locate the date."), false);

    // Each button is a plain coloured 255×495-twip square with no text, set in the bottom strip of
    // the header panel.
    auto button = [this](const char *name, const QColor &colour, int l, const QString &tip) {
        auto *b = new ClickLabel(kVHdPnl);
        b->setObjectName(QString::fromLatin1(name));
        setColours(b, Qt::black, colour);
        b->setToolTip(tip);
        b->setCursor(Qt::PointingHandCursor);
        placeAt(b, l, 1560, 255, 495);
        return b;
    };
    // ToggleTop later switches this square between magenta and cyan as the stay-on-top state
    // changes.
    StayThere = button("StayThere", QColor(255, 0, 255), 120,
                       QStringLiteral("Click here to toggle this window to stay on top of other windows or not."));
    Minimize = button("Minimize", QColor(255, 255, 0), 480, QStringLiteral("Click here to minimize to the docking bar."));
    lblExit = button("lblExit", QColor(255, 0, 0), 840, QStringLiteral("Click here to close the Report Generator"));

    label(kVHdPnl, 9, QStringLiteral("Page  Ctr"), 2880, 1560, 855, 225);
    txtPgStart = box("txtPgStart", 3120, 1800, 375, 285, 0,
                     QStringLiteral("Enter the starting value for the first page of the report."), false);
    // The page counter starts at 1 in every new design.
    txtPgStart->setText(QStringLiteral("1"));
    label(kVHdPnl, 16, QStringLiteral("Detail Spacing"), 3840, 1560, 1335, 225);
    TxtDetSpace = box("TxtDetSpace", 4320, 1800, 375, 285, 2,
                      QStringLiteral("Enter the number of lines to space after printing a detail line."), false);
    label(kVHdPnl, 38, QStringLiteral("No. Headings"), 5280, 1560, 1215, 225)->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    TxtNoHds = box("TxtNoHds", 5760, 1800, 375, 285, 0, QStringLiteral("Enter the number of headings in this report."), false);
    label(kVHdPnl, 21, QStringLiteral("No. Breaks"), 6600, 1560, 975, 225);
    TxtNoBrk = box("TxtNoBrk", 6960, 1800, 375, 285, 0,
                   QStringLiteral("Enter the number of report level breaks in this report."), false);
    label(kVHdPnl, 8, QStringLiteral("No. Totals"), 7680, 1560, 975, 225);
    TxtTotNo = box("TxtTotNo", 8040, 1800, 375, 285, 0, QStringLiteral("Enter the number of columns to be summarized."), false);
    label(kVHdPnl, 20, QStringLiteral("No. Columns"), 8760, 1560, 1215, 225);
    TxtNoCols = box("TxtNoCols", 9240, 1800, 375, 285, 0,
                    QStringLiteral("Enter the number of columns of detail data in the report."), false);
    // The row counts change only as rows are completed: locked, but shown like the other boxes.
    for (EntryBox *count : {TxtNoBrk, TxtTotNo, TxtNoCols}) {
        // These boxes are read-only and out of the tab order. completeRow writes them with
        // setText, and bindHeader copies each change into m_def.
        count->setReadOnly(true);
        count->setFocusPolicy(Qt::NoFocus);
    }

    // Window-level controls outside the header panel.
    txtQueryScroll = new QPlainTextEdit(m_surface);
    // A large editor laid over the tabs. It starts hidden, and the query editor shows and hides
    // it.
    txtQueryScroll->setObjectName(QStringLiteral("txtQueryScroll"));
    txtQueryScroll->setToolTip(QStringLiteral("Press the 'Esc' key to close the query entry window."));
    placeAt(txtQueryScroll, 2280, 2520, 6000, 5200);
    txtQueryScroll->hide();
    // Both pickers are placed on the window, below the tab control. Their starting edit text is
    // replaced as addTable and addFieldName fill them.
    cmdTables = new PickerBox(m_surface);
    cmdTables->setObjectName(QStringLiteral("cmdTables"));
    cmdTables->setEditText(QStringLiteral("Record Sets"));
    placeAt(cmdTables, 6960, 5520, 1935, 315);
    cmbFldNam = new PickerBox(m_surface);
    cmbFldNam->setObjectName(QStringLiteral("cmbFldNam"));
    cmbFldNam->setEditText(QStringLiteral("Field Names"));
    placeAt(cmbFldNam, 120, 5520, 2415, 315);
    // The value is a scroll offset in twips, read by the valueChanged handler in buildPanels. With
    // both steps set to 1, one arrow click moves the value by a single twip.
    VBar = new QScrollBar(Qt::Vertical, m_surface);
    VBar->setObjectName(QStringLiteral("VBar"));
    VBar->setRange(0, 32767);
    VBar->setSingleStep(1);
    VBar->setPageStep(1);
    // Only the horizontal position is kept. showPanel moves the bar down to suit each panel.
    placeAt(VBar, 9840, 3210, 255, 2055);
    // A 60-twip strip that separates the header from the tab control.
    Label1 = new QLabel(m_surface);
    Label1->setObjectName(QStringLiteral("Label1"));
    setColours(Label1, Qt::black, QColor(0, 0, 192));
    placeAt(Label1, 0, 2160, 10335, 60);
}

void Kelvo::buildTabs()
{
    // The tab control sits just below the separator strip. Its pages are grey.
    SSTab1 = new QTabWidget(m_surface);
    SSTab1->setObjectName(QStringLiteral("SSTab1"));
    placeAt(SSTab1, 0, 2205, 10095, 3165);
    SSTab1->tabBar()->setExpanding(true);
    SSTab1->setStyleSheet(QStringLiteral("QTabBar::tab { height: %1px; }").arg(Twips::px(300)));
    // The page order matters: buildPanels puts the row panels on pages 0 to 3 by index, and page 4
    // is taken below for the query tools.
    for (const QString &caption : {QStringLiteral("Report Headings"), QStringLiteral("Sub-Total Levels"), QStringLiteral("Totals"),
                                   QStringLiteral("Report Columns"), QStringLiteral("Run SQL Query")}) {
        auto *page = new QWidget;
        setColours(page, Qt::black, PanelGrey);
        SSTab1->addTab(page, caption);
    }
    SSTab1->setCurrentIndex(0);

    // Every y value on this page is written as a top minus 300, because the page starts under tabs
    // that the stylesheet makes 300 twips tall.
    QWidget *query = SSTab1->widget(4);
    QLabel *l33 = new QLabel(QStringLiteral("Execute Query"), query);
    l33->setObjectName(QStringLiteral("LblRecSet_33"));
    l33->setFont(layoutFont(QStringLiteral("Small Fonts"), 6.75, true));
    setColours(l33, DarkRed);
    placeAt(l33, 120, 360 - 300, 975, 255);
    LblRecSet[33] = l33;
    cmdQuery = new ClickLabel(query);
    cmdQuery->setObjectName(QStringLiteral("cmdQuery"));
    cmdQuery->setPixmap(Pictures::runIcon());
    placeAt(cmdQuery, 1000, 360 - 300, 255, 255);
    txtQueryBox = new QPlainTextEdit(query);
    txtQueryBox->setObjectName(QStringLiteral("txtQueryBox"));
    placeAt(txtQueryBox, 0, 600 - 300, 4935, 2415);
    QLabel *l37 = new QLabel(QStringLiteral("Results"), query);
    l37->setObjectName(QStringLiteral("LblRecSet_37"));
    l37->setFont(layoutFont(QStringLiteral("Small Fonts"), 6.75, true));
    setColours(l37, DarkRed);
    placeAt(l37, 5280, 360 - 300, 615, 255);
    LblRecSet[37] = l37;
    txtQueryResults = new QPlainTextEdit(query);
    txtQueryResults->setObjectName(QStringLiteral("txtQueryResults"));
    // The results box is for output only.
    txtQueryResults->setReadOnly(true);
    setColours(txtQueryResults, Qt::black, QColor(255, 255, 192));
    placeAt(txtQueryResults, 5280, 600 - 300, 4935, 2415);
}

void Kelvo::buildPanels()
{
    // tab is the page the panel goes on, or -1 for the window itself. hd* is the geometry of the
    // heading strip, out* the position of the scrolling window, and innerLeft the x offset of the
    // rows box inside it.
    struct PanelPlace
    {
        int tab; // -1: on the window
        int hdL, hdT, hdW, hdH;
        int outL, outT;
        int innerLeft;
    };
    // Positions inside the tab pages are given from the tab control's top; the page starts below
    // its tabs (300).
    const PanelPlace places[6] = {
        {1, 10, 315, 9975, 640, 0, 960, 0},     {0, 0, 320, 9975, 940, 0, 1260, 10},
        {3, 15, 310, 9975, 940, 10, 1260, 0},   {2, 10, 320, 10215, 640, 10, 960, 0},
        {-1, 0, 6000, 9975, 615, 0, 6480, 0},   {-1, 120, 5880, 9975, 615, 0, 6960, 0},
    };
    const QPixmap gradient = Pictures::panelGradient();
    // Each panel has three parts. m_frm4Hd[k] is the heading strip with captions. m_picOuter[k] is
    // a fixed 9975×2055-twip window. m_picInner[k] is the box of rows, which is moved up inside
    // that window to scroll. Its height in twips is kept in m_innerHeight[k] to limit the
    // scrolling.
    for (int k = 0; k < 6; ++k) {
        const PanelPlace &p = places[k];
        QWidget *parent = p.tab >= 0 ? SSTab1->widget(p.tab) : m_surface;
        // Pages begin 300 twips below the top of the tab control, and the places above are
        // measured from that top.
        const int shift = p.tab >= 0 ? 300 : 0;
        auto *head = new PictureBox(parent);
        head->setObjectName(QStringLiteral("frm4Hd_%1").arg(k));
        // The four tab panels get the gradient on their strips. The two command panels get a
        // border instead.
        if (k <= 3)
            head->setPicture(gradient);
        head->setBorder(k >= 4);
        placeAt(head, p.hdL, p.hdT - shift, p.hdW, p.hdH);
        m_frm4Hd[size_t(k)] = head;

        auto *outer = new PictureBox(parent);
        outer->setObjectName(QStringLiteral("picOuter_%1").arg(k));
        outer->setBorder(true);
        // Of the outer windows, only that of panel 1 has the gradient painted behind its rows box.
        if (k == 1)
            outer->setPicture(gradient);
        placeAt(outer, p.outL, p.outT - shift, 9975, 2055);
        // The event filter on the outer window is where eventFilter turns wheel turns into row
        // scrolls.
        outer->installEventFilter(this);
        m_picOuter[size_t(k)] = outer;

        auto *inner = new PictureBox(outer);
        inner->setObjectName(QStringLiteral("picInner_%1").arg(k));
        // A tab panel's rows box starts 8340 twips tall, room for rows 0 to 15 at 500-twip spacing
        // (row 15 ends at 7900). createRow makes it taller as further rows are added.
        if (k <= 3) {
            inner->setPicture(gradient);
            placeAt(inner, p.innerLeft, 0, 13500, 8340);
            m_innerHeight[size_t(k)] = 8340;
        } else {
            placeAt(inner, p.innerLeft, 0, 9855, 1935);
            m_innerHeight[size_t(k)] = 1935;
        }
        m_picInner[size_t(k)] = inner;
    }

    // strip is the m_frm4Hd index the caption goes on, and index its slot in LblRecSet.
    struct Caption
    {
        int strip, index;
        const char *text;
        bool blue;
        qreal points;
        int l, t, w, h;
    };
    const Caption captions[] = {
        {0, 19, "Sub-total  Break Specifications", true, 9, 3720, 0, 3255, 225},
        {0, 22, "Break Data Name", false, 9, 120, 360, 1695, 225},
        {0, 23, "Break  Space  After", false, 8.25, 8520, 0, 765, 585},
        {1, 6, "Headings  Specifications", true, 9, 4080, 360, 2295, 225},
        {1, 5, "Heading Text", false, 9, 120, 600, 1215, 225},
        {1, 4, "Heading  Space  After", false, 8.25, 8280, 240, 765, 585},
        {1, 3, "Heading Pos", false, 8.25, 9120, 240, 765, 465},
        {2, 25, "Columns    Specifications", true, 9, 4320, 120, 2535, 225},
        {2, 26, "Column Data Name", false, 9.75, 120, 360, 1935, 225},
        {2, 27, "Column Data Edit Word", false, 9.75, 5160, 360, 2310, 225},
        {2, 28, "Column Position", false, 9.75, 8040, 360, 1710, 225},
        {3, 32, "Totals    Specifications", true, 9, 3600, 120, 2535, 225},
        {3, 31, "Total Data Name", false, 9.75, 120, 360, 1815, 225},
        {3, 30, "Total Data Edit Word", false, 9.75, 5160, 360, 2190, 225},
        {3, 29, "Column Position", false, 9.75, 8040, 360, 1710, 225},
        {4, 34, "Detail Line Before Executes", true, 9, 3720, 120, 3255, 225},
        {4, 24, "Number of command lines before detail printed", false, 9, 120, 240, 3135, 225},
        {5, 35, "Detail Line After Executes", true, 9, 3720, 120, 3255, 225},
        {5, 36, "Number of command lines after", false, 9, 6480, 300, 2895, 225},
    };
    for (const Caption &c : captions) {
        auto *lbl = new QLabel(QString::fromLatin1(c.text), m_frm4Hd[size_t(c.strip)]);
        lbl->setObjectName(QStringLiteral("LblRecSet_%1").arg(c.index));
        lbl->setFont(layoutFont(QStringLiteral("Tahoma"), c.points, true));
        lbl->setAlignment(Qt::AlignCenter);
        // Captions taller than 300 twips, that is the 585- and 465-twip ones, wrap onto two lines.
        lbl->setWordWrap(c.h > 300);
        setColours(lbl, c.blue ? Blue : DarkRed);
        placeAt(lbl, c.l, c.t, c.w, c.h);
        LblRecSet[size_t(c.index)] = lbl;
    }
    // Both count boxes are disabled and serve only for display. completeCommandRow writes the
    // number of command lines into them.
    TxtNoBefore = new EntryBox(m_frm4Hd[4]);
    TxtNoBefore->setObjectName(QStringLiteral("TxtNoBefore"));
    TxtNoBefore->setEnabled(false);
    placeAt(TxtNoBefore, 3180, 240, 375, 285);
    TxtNoAfter = new EntryBox(m_frm4Hd[5]);
    TxtNoAfter->setObjectName(QStringLiteral("TxtNoAfter"));
    TxtNoAfter->setEnabled(false);
    placeAt(TxtNoAfter, 9480, 240, 375, 285);

    // The bar moves the rows box of the current panel up by its value in twips. m_curPnl is
    // clamped, so a value outside 0 to 5, such as -1, moves the inner box of panel 0 or 5 instead.
    connect(VBar, &QScrollBar::valueChanged, this, [this](int value) {
        PictureBox *box = m_picInner[size_t(std::clamp(m_curPnl, 0, 5))];
        box->move(box->x(), -Twips::px(value));
    });
}

void Kelvo::buildRowZero()
{
    // Row 0 of every kind must exist, because createRow, addFieldName and applyStartupArgs all
    // read each kind's front() row.
    for (int k = 0; k < 6; ++k)
        createRow(RowKind(k), 0);
}

// Makes row i of a kind, or reuses it if it already exists. i must be at most the current row
// count, because a new row is pushed at the back and takes index i only when i equals that count.
void Kelvo::createRow(RowKind kind, int i)
{
    const KindLayout &layout = kindLayout(kind);
    std::vector<Row> &rows = m_rows[size_t(kind)];
    PictureBox *inner = m_picInner[size_t(layout.panel)];
    // A reused row keeps its widgets and the connections made by bindRow. It is only re-enabled
    // and cleared below.
    const bool exists = i < int(rows.size());
    if (!exists) {
        Row r;
        r.frame = new PictureBox(inner);
        r.frame->setObjectName(QStringLiteral("%1_%2").arg(QLatin1String(layout.frameName)).arg(i));
        // Row 0 of a tab panel gets the gradient. Later rows copy row 0's current picture, which
        // applyStartupArgs may already have replaced.
        if (i == 0 && layout.panel <= 3)
            r.frame->setPicture(Pictures::panelGradient());
        else if (i > 0)
            r.frame->setPicture(rows.front().frame->picture()); // later rows copy row 0
        for (const FieldLayout &f : layout.fields) {
            auto *box = new EntryBox(r.frame);
            box->setObjectName(QStringLiteral("%1_%2").arg(QLatin1String(f.name)).arg(i));
            box->setFont(layoutFont(QStringLiteral("Tahoma"), 9, false));
            if (f.maxLength > 0)
                box->setMaxLength(f.maxLength);
            placeAt(box, f.left, f.top, f.width, f.height);
            r.fields.push_back(box);
        }
        // The picker sits over the first field and stays hidden until openPicker shows it. The
        // first field is told to report keys, so that bindRow's keyWentDown handler can open the
        // picker.
        if (layout.pickerName) {
            r.picker = new PickerBox(r.frame);
            r.picker->setObjectName(QStringLiteral("%1_%2").arg(QLatin1String(layout.pickerName)).arg(i));
            r.picker->setFont(layoutFont(QStringLiteral("Tahoma"), 9, false));
            placeAt(r.picker, layout.pickerLeft, layout.pickerTop, layout.pickerWidth, 330);
            r.picker->hide();
            r.fields.front()->setKeysOpenPicker(true);
        }
        // The row must be in the vector before bindRow runs, because bindRow looks it up as
        // m_rows[kind][i].
        rows.push_back(r);
        bindRow(kind, i);
        // New frames are hooked to designChanged here, since the constructor's watchForChanges ran
        // before they existed.
        watchForChanges(r.frame);
    }
    Row &r = rows[size_t(i)];
    r.frame->setEnabled(true);
    // clear() emits textChanged, so the m_def entries bound to this row's boxes are emptied as
    // well.
    for (EntryBox *box : r.fields) {
        box->setEnabled(true);
        box->clear();
        box->show();
    }
    // Row 0 is pinned to the top of its rows box and is 405 twips tall, while later rows are 400.
    if (i == 0) {
        r.topTwips = 0;
        placeAt(r.frame, 0, 0, layout.frameWidth, 405);
        r.frame->show();
        return;
    }
    const Row &above = rows[size_t(i - 1)];
    // For example, a new column row 2 starts with row 1's edit word, and its textChanged handler
    // stores that word in m_def.ColEdit[2].
    if (kind == RowKind::Column || kind == RowKind::Total)
        r.fields[1]->setText(above.fields[1]->text()); // a new row starts with the edit word above
    // The picker copies its item list from the row above, which has a picker because it is of the
    // same kind, and then starts with empty edit text.
    if (r.picker) {
        r.picker->hide();
        r.picker->clear();
        for (int k = 0; k < above.picker->count(); ++k)
            r.picker->addItem(above.picker->itemText(k));
        r.picker->setEditText(QString());
    }
    // For example, row 3 is placed at 1500 twips, directly below row 2 and at the same x position.
    r.topTwips = above.topTwips + Spacing;
    r.frame->setGeometry(above.frame->x(), Twips::px(r.topTwips), Twips::px(layout.frameWidth), Twips::px(400));
    r.frame->show();
    // Each call for a row above 3 adds 400 + 100 = 500 twips to the rows box, one spacing per row.
    // For a tab panel, row 4 takes the box from 8340 to 8840 twips.
    if (i > 3)
        setInnerHeight(layout.panel, m_innerHeight[size_t(layout.panel)] + 400 + Spacing / 5);
}

void Kelvo::setInnerHeight(int panel, int twips)
{
    // The height is kept in twips so that scrollPanelBy can compute the scroll limit without pixel
    // rounding.
    m_innerHeight[size_t(panel)] = twips;
    PictureBox *inner = m_picInner[size_t(panel)];
    inner->resize(inner->width(), Twips::px(twips));
}

// These are thin wrappers that name each row kind for code outside this file.
void Kelvo::NewHeadFrm(int i) { createRow(RowKind::Heading, i); }
void Kelvo::NewBrkFrm(int i) { createRow(RowKind::Break, i); }
void Kelvo::NewColFrm(int i) { createRow(RowKind::Column, i); }
void Kelvo::NewTotFrm(int i) { createRow(RowKind::Total, i); }
void Kelvo::NewBefFrm(int i) { createRow(RowKind::Before, i); }
void Kelvo::NewAftFrm(int i) { createRow(RowKind::After, i); }

void Kelvo::bindRow(RowKind kind, int i)
{
    Row &r = m_rows[size_t(kind)][size_t(i)];
    // The lambdas capture the row number by value. Each one reads its m_def slot, or looks the row
    // up again, when it fires, because the Row reference r does not survive the vector growing.
    const size_t at = size_t(i);
    switch (kind) {
    case RowKind::Heading:
        // Each heading box runs its entry rule when committed. commitRowBox decides which of them
        // store into m_def.
        connect(r.fields[0], &EntryBox::committed, this, [this, i] { commitRowBox(RowKind::Heading, Box::TxtHeading, i); });
        connect(r.fields[1], &EntryBox::committed, this, [this, i] { commitRowBox(RowKind::Heading, Box::TxtHdSpace, i); });
        connect(r.fields[2], &EntryBox::committed, this, [this, i] { commitRowBox(RowKind::Heading, Box::TxtHdPos, i); });
        break;
    case RowKind::Break:
        // A break's name comes from its picker's edit text. lookupFieldNumber resolves it against
        // the field list into m_def.BrkNam for this row.
        connect(r.picker, &QComboBox::editTextChanged, this, [this, at](const QString &text) {
            lookupFieldNumber(m_fields, text, NameKind::Break, m_def.BrkNam[at]);
        });
        connect(r.fields[1], &QLineEdit::textChanged, this, [this, at](const QString &text) { m_def.BrkSpace[at] = text; });
        connect(r.fields[1], &EntryBox::committed, this, [this, i] { commitRowBox(RowKind::Break, Box::AsDes, i); });
        break;
    case RowKind::Column:
        // A column's name is taken from the first field itself, which choosePicked fills from the
        // picker.
        connect(r.fields[0], &QLineEdit::textChanged, this, [this, at](const QString &text) {
            lookupFieldNumber(m_fields, text, NameKind::Column, m_def.ColNam[at]);
        });
        connect(r.fields[1], &QLineEdit::textChanged, this, [this, at](const QString &text) { m_def.ColEdit[at] = text; });
        connect(r.fields[2], &QLineEdit::textChanged, this, [this, at](const QString &text) { m_def.ColPos[at] = text; });
        connect(r.fields[1], &EntryBox::committed, this, [this, i] { commitRowBox(RowKind::Column, Box::TxtColEdit, i); });
        connect(r.fields[2], &EntryBox::committed, this, [this, i] { commitRowBox(RowKind::Column, Box::TxtColPos, i); });
        break;
    case RowKind::Total:
        connect(r.picker, &QComboBox::editTextChanged, this, [this, at](const QString &text) {
            lookupFieldNumber(m_fields, text, NameKind::Total, m_def.TotNam[at]);
        });
        connect(r.fields[1], &QLineEdit::textChanged, this, [this, at](const QString &text) { m_def.TotEdit[at] = text; });
        connect(r.fields[2], &QLineEdit::textChanged, this, [this, at](const QString &text) { m_def.TotPos[at] = text; });
        connect(r.fields[1], &EntryBox::committed, this, [this, i] { commitRowBox(RowKind::Total, Box::TxtTotEdit, i); });
        connect(r.fields[2], &EntryBox::committed, this, [this, i] { commitRowBox(RowKind::Total, Box::TxtTotPos, i); });
        break;
    case RowKind::Before:
    case RowKind::After:
        // A before or after line has only one box, and committing it tries to count the line and
        // open the next one.
        connect(r.fields[0], &EntryBox::committed, this, [this, kind, i] { completeCommandRow(kind, i); });
        break;
    }
    if (r.picker) {
        // A press, or a key, in the name field swaps in the picker.
        connect(r.fields[0], &EntryBox::pressed, this, [this, kind, i] { openPicker(kind, i, false); });
        connect(r.fields[0], &EntryBox::keyWentDown, this,
                [this, kind, i](int key, Qt::KeyboardModifiers modifiers, const QString &text) {
                    openPicker(kind, i, true);
                    // The key that opened the picker is typed into it.
                    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
                    // The row is looked up again rather than through r, which may no longer be
                    // valid. The key is sent after openPicker has given the picker its focus, so
                    // the first character reaches it.
                    QCoreApplication::sendEvent(m_rows[size_t(kind)][size_t(i)].picker->lineEdit(), &press);
                });
        // Committing the picker puts the chosen name back into the field.
        connect(r.picker, &PickerBox::committed, this, [this, kind, i] { choosePicked(kind, i); });
    }
}

void Kelvo::openPicker(RowKind kind, int i, bool byKey)
{
    Row &r = m_rows[size_t(kind)][size_t(i)];
    // A break's picker moves to 20 when a key opens it, and stays there; a column's always
    // stands at 20; a total's where it is.
    if ((kind == RowKind::Break && byKey) || kind == RowKind::Column)
        r.picker->move(Twips::px(20), r.picker->y());
    // The field is hidden, and the picker takes its place and its focus.
    r.fields[0]->hide();
    r.picker->show();
    r.picker->setFocus();
}

void Kelvo::choosePicked(RowKind kind, int i)
{
    // An empty choice keeps the focus in the picker and changes nothing. Otherwise the name goes
    // into the first field, which for columns also triggers the field lookup, and the focus moves
    // on to the second field.
    Row &r = m_rows[size_t(kind)][size_t(i)];
    const QString name = r.picker->currentText();
    if (name.isEmpty()) {
        r.picker->setFocus();
        return;
    }
    r.fields[0]->setText(name);
    r.fields[0]->show();
    r.picker->hide();
    r.fields[1]->setFocus();
}

EntryBox *Kelvo::countBox(RowKind kind) const
{
    // Maps a kind to the box that shows how many of its rows are complete. The nullptr after the
    // switch is reached only for a value outside the enum.
    switch (kind) {
    case RowKind::Heading:
        return TxtNoHds;
    case RowKind::Break:
        return TxtNoBrk;
    case RowKind::Column:
        return TxtNoCols;
    case RowKind::Total:
        return TxtTotNo;
    case RowKind::Before:
        return TxtNoBefore;
    case RowKind::After:
        return TxtNoAfter;
    }
    return nullptr;
}

// The counter holds how many rows are complete, so the next row's index equals the new count. With
// a room of 10, completing row 9 sets the count to 10 and makes no new row, and a further
// completion shows the room message and changes nothing.
void Kelvo::completeRow(RowKind kind, int index)
{
    int &counter = m_counters[size_t(kind)];
    const int n = counter + 1;
    if (n > rowRoom(kind)) {
        m_ports.messages->showMessage(rowRoomMessage(kind));
        return;
    }
    counter = n;
    // Setting the text also stores the count in m_def through bindHeader's textChanged handlers.
    countBox(kind)->setText(QString::number(n));
    // The record's last row is counted like any other; there is no row after it to move to.
    if (n == rowRoom(kind))
        return;
    createRow(kind, n);
    std::vector<Row> &rows = m_rows[size_t(kind)];
    switch (kind) {
    case RowKind::Heading:
        // A heading moves the focus to the row after the one just completed, limited to the last
        // row. Completing row 1 while four rows exist focuses row 2 rather than the new row.
        rows[size_t(std::min(index + 1, int(rows.size()) - 1))].fields[0]->setFocus();
        break;
    case RowKind::Column:
        rows[size_t(n)].fields[0]->setVisible(true);
        rows[size_t(n)].fields[0]->setEnabled(true);
        // Pending events run so the new box is shown and enabled before it receives the focus.
        QCoreApplication::processEvents();
        rows[size_t(n)].fields[0]->setFocus();
        break;
    default:
        rows[size_t(n)].fields[0]->setFocus();
        break;
    }
}

// Counts a finished command line and opens the next one. The limit check differs from completeRow:
// with a room of 10, a count of 8 becomes 9 and makes row 9, and at 9 the message is shown
// instead.
void Kelvo::completeCommandRow(RowKind kind, int index)
{
    std::vector<Row> &rows = m_rows[size_t(kind)];
    EntryBox *field = rows[size_t(index)].fields[0];
    // An empty line is not counted, and the focus stays on it.
    if (field->text().isEmpty()) {
        field->setFocus();
        return;
    }
    int &counter = m_counters[size_t(kind)];
    if (counter + 1 >= rowRoom(kind)) {
        m_ports.messages->showMessage(rowRoomMessage(kind));
        return;
    }
    ++counter;
    countBox(kind)->setText(QString::number(counter));
    createRow(kind, counter);
    EntryBox *next = rows[size_t(counter)].fields[0];
    next->setVisible(true);
    next->setEnabled(true);
    QCoreApplication::processEvents();
    next->setFocus();
}

void Kelvo::bindHeader()
{
    // These keep m_def up to date with every change, whether typed or made by setText from the
    // loader, the schema or completeRow.
    connect(TxtDatSet, &QLineEdit::textChanged, this, [this](const QString &t) { m_def.DatSet = t; });
    connect(TxtNoHds, &QLineEdit::textChanged, this, [this](const QString &t) { m_def.NoHds = t; });
    connect(TxtNoCols, &QLineEdit::textChanged, this, [this](const QString &t) { m_def.NoCols = t; });
    connect(TxtNoBrk, &QLineEdit::textChanged, this, [this](const QString &t) { m_def.NoBrk = t; });
    connect(TxtTotNo, &QLineEdit::textChanged, this, [this](const QString &t) { m_def.TotNo = t; });

    // The header boxes whose rule stores into the record, with the member each one fills.
    const std::tuple<EntryBox *, Box, QString *> rules[] = {
        {TxtRptName, Box::TxtRptName, &m_def.RptName}, {txtPgStart, Box::txtPgStart, &m_def.PgStart},
        {TxtCtrPos, Box::TxtCtrPos, &m_def.PgNoPos},   {TxtDatePos, Box::TxtDatePos, &m_def.DatePos},
        {TxtLinPg, Box::TxtLinPg, &m_def.LinPg},       {TxtLinWid, Box::TxtLinWid, &m_def.LinWid},
        {TxtPgLen, Box::TxtPgLen, &m_def.PgLen},       {TxtDetSpace, Box::TxtDetSpace, &m_def.DetSpace},
        {TxtNoHds, Box::TxtNoHds, &m_def.NoHds},
    };
    // Each box in the table runs commitHeaderBox on commit, which may store its value through the
    // member pointer.
    for (const auto &rule : rules) {
        // Plain copies: Clang 14 cannot capture structured bindings in a lambda.
        EntryBox *const w = std::get<0>(rule);
        const Box box = std::get<1>(rule);
        QString *const member = std::get<2>(rule);
        connect(w, &EntryBox::committed, this, [this, w, box, member] { commitHeaderBox(box, w, member); });
    }

    // The data set box has its own handlers. Committing trims and checks the path, while pressing
    // it or typing in it can open the schema chooser.
    connect(TxtDatSet, &EntryBox::committed, this, &Kelvo::commitDatSet);
    connect(TxtDatSet, &EntryBox::pressed, this, [this] { m_schema.GetSchema(*m_ports.dialogs); });
    connect(TxtDatSet, &EntryBox::keyWentDown, this, &Kelvo::keyInDatSet);
    connect(GetFile[1], &ClickLabel::clicked, this, [this] { m_schema.GetSchema(*m_ports.dialogs); });
    connect(TxtRecSet, &EntryBox::doubleClicked, this, [this] {
        // Only a file that is there is handed to the desktop.
        if (QFileInfo(TxtRecSet->text()).isFile())
            m_ports.launcher->ShellOpen(TxtRecSet->text());
    });
    // The three coloured squares act as the window buttons.
    connect(StayThere, &ClickLabel::clicked, this, &Kelvo::ToggleTop);
    connect(Minimize, &ClickLabel::clicked, this, [this] {
        // The title is set only while the window is minimized. clockTick clears it again whenever
        // the window is neither minimized nor maximized.
        showMinimized();
        setWindowTitle(QStringLiteral("Orlo  Report Generator"));
    });
    connect(lblExit, &ClickLabel::clicked, this, &Kelvo::exitProgram);
}

void Kelvo::buildQueryEditor()
{
    // The query editor gets the widgets it drives. buildHeader and buildTabs must already have
    // made them.
    QueryEditor::Controls c;
    c.TxtQuery = TxtQuery;
    c.txtQueryScroll = txtQueryScroll;
    c.TxtDatSet = TxtDatSet;
    c.TxtRecSet = TxtRecSet;
    c.txtPgStart = txtPgStart;
    c.SSTab1 = SSTab1;
    c.txtQueryBox = txtQueryBox;
    c.cmdQuery = cmdQuery;
    c.txtQueryResults = txtQueryResults;
    c.cmdTables = cmdTables;
    c.cmbFldNam = cmbFldNam;
    c.imgFldInsert = imgFldInsert;
    c.imgTabInsert = imgTabInsert;
    c.queryFileIcon = GetFile[0];
    // Instead of a pointer to this window, the editor gets three callbacks: one sets the wanted
    // screen height, one sets the current panel, and one reads the report path.
    QueryEditor::Window window;
    window.setScrnHeight = [this](int twips) { m_scrnHeight = twips; };
    window.setCurPnl = [this](int panel) { m_curPnl = panel; };
    window.reportPath = [this] { return m_rptPath; };
    m_queryEditor = new QueryEditor(c, m_def, m_runner, *m_ports.messages, *m_ports.dialogs, std::move(window), this);
}

void Kelvo::buildOutputType()
{
    // The labels and boxes are picked by their LblRecSet and GetFile indexes from buildHeader: 11,
    // 14 and 15 with the page size boxes, and 13 and 39 with the hidden logo and background
    // controls.
    OutputType::Controls c;
    c.TypeOut = TypeOut;
    c.pageSize = {LblRecSet[11], LblRecSet[14], LblRecSet[15], TxtPgLen, TxtLinPg, TxtLinWid};
    c.decorations = {LblRecSet[13], LblRecSet[39], txtLogo, txtBackGrnd, GetFile[2], GetFile[3]};
    c.logoLabel = LblRecSet[13];
    c.backgroundLabel = LblRecSet[39];
    c.txtLogo = txtLogo;
    c.txtBackGrnd = txtBackGrnd;
    c.logoChooser = GetFile[2];
    c.backgroundChooser = GetFile[3];
    m_outputType = new OutputType(c, *m_ports.dialogs, *m_ports.launcher, this);
}

// A key in a filled data set box moves on to the query box. In an empty one it opens the schema
// chooser.
void Kelvo::keyInDatSet()
{
    if (!TxtDatSet->text().isEmpty())
        TxtQuery->setFocus();
    else
        m_schema.GetSchema(*m_ports.dialogs);
}

void Kelvo::commitDatSet()
{
    // Enter and Tab go down like any other key: in the empty box they open the chooser first.
    if (TxtDatSet->text().isEmpty())
        m_schema.GetSchema(*m_ports.dialogs);
    // The chooser may have filled the box through setDatSet, so the text is checked again.
    if (!TxtDatSet->text().isEmpty()) {
        // Blanks inside a path belong to it ("my data/shop.db3"); only those at its ends go.
        TxtDatSet->setText(trimBlanks(TxtDatSet->text()));
        // A path made only of blanks trims to empty, and the focus returns to the box.
        if (!TxtDatSet->text().isEmpty()) {
            m_def.DatSet = TxtDatSet->text();
            TxtRecSet->setFocus();
            return;
        }
    }
    TxtDatSet->setFocus();
}

void Kelvo::commitHeaderBox(Box box, EntryBox *w, QString *member)
{
    // The line width is passed to every header rule, so a rule can check its value against the
    // current width.
    RuleContext context;
    context.lineWidthText = TxtLinWid->text();
    applyOutcome(entryRule(box, w->text(), context), w, member, RowKind::Heading, -1);
}

// Finds the row's box and, where it has one, the m_def member the rule may store into. Position
// and edit-word boxes have no member here; for columns and totals their text already reaches m_def
// through bindRow's textChanged handlers.
void Kelvo::commitRowBox(RowKind kind, Box box, int i)
{
    Row &r = m_rows[size_t(kind)][size_t(i)];
    RuleContext context;
    EntryBox *w = nullptr;
    QString *member = nullptr;
    switch (box) {
    case Box::TxtHeading:
        w = r.fields[0];
        member = &m_def.Heading[size_t(i)];
        break;
    case Box::TxtHdSpace:
        w = r.fields[1];
        member = &m_def.HdSpace[size_t(i)];
        break;
    case Box::TxtHdPos:
        w = r.fields[2];
        // The position rule can check against the heading text in the same row.
        context.headingText = r.fields[0]->text();
        break;
    case Box::AsDes:
        w = r.fields[1];
        context.dataNameText = r.fields[0]->text();
        break;
    case Box::TxtColEdit:
    case Box::TxtTotEdit:
        w = r.fields[1];
        break;
    case Box::TxtColPos:
    case Box::TxtTotPos:
        w = r.fields[2];
        break;
    // A box that does not belong to a row does nothing here.
    default:
        return;
    }
    applyOutcome(entryRule(box, w->text(), context), w, member, kind, i);
}

void Kelvo::applyOutcome(const RuleOutcome &o, EntryBox *w, QString *member, RowKind kind, int row)
{
    // The outcome's steps run in order: set the text, show a message, clear the box, store, and
    // then either complete the row or move the focus. When a row is completed, any focus named in
    // the outcome is not applied.
    if (!o.acts)
        return;
    if (o.boxText)
        w->setText(*o.boxText);
    if (!o.message.isEmpty())
        m_ports.messages->showMessage(o.message);
    if (o.clearBox)
        w->clear();
    if (o.store && member)
        *member = *o.store;
    if (o.completesRow) {
        completeRow(kind, row);
        return;
    }
    // Header boxes pass row -1. focusBox uses the row only for row boxes, so a header rule's focus
    // must name a header box.
    if (o.focus)
        focusBox(*o.focus, row);
}

void Kelvo::focusBox(Box box, int row)
{
    // Looks up the given field of the given row of a kind. Boxes not listed in the switch leave
    // the target null, and nothing gets the focus.
    auto field = [&](RowKind kind, size_t index) { return m_rows[size_t(kind)][size_t(row)].fields[index]; };
    EntryBox *target = nullptr;
    switch (box) {
    case Box::TxtRptName: target = TxtRptName; break;
    case Box::TxtDatSet: target = TxtDatSet; break;
    case Box::txtPgStart: target = txtPgStart; break;
    case Box::TxtCtrPos: target = TxtCtrPos; break;
    case Box::TxtDatePos: target = TxtDatePos; break;
    case Box::TxtLinPg: target = TxtLinPg; break;
    case Box::TxtLinWid: target = TxtLinWid; break;
    case Box::TxtPgLen: target = TxtPgLen; break;
    case Box::TxtDetSpace: target = TxtDetSpace; break;
    case Box::TxtNoHds: target = TxtNoHds; break;
    case Box::TxtHeading: target = field(RowKind::Heading, 0); break;
    case Box::TxtHdSpace: target = field(RowKind::Heading, 1); break;
    case Box::TxtHdPos: target = field(RowKind::Heading, 2); break;
    case Box::TxtDatNam: target = field(RowKind::Break, 0); break;
    case Box::AsDes: target = field(RowKind::Break, 1); break;
    case Box::TxtColNam: target = field(RowKind::Column, 0); break;
    case Box::TxtColEdit: target = field(RowKind::Column, 1); break;
    case Box::TxtColPos: target = field(RowKind::Column, 2); break;
    case Box::TxtTotNam: target = field(RowKind::Total, 0); break;
    case Box::TxtTotEdit: target = field(RowKind::Total, 1); break;
    case Box::TxtTotPos: target = field(RowKind::Total, 2); break;
    }
    if (target)
        target->setFocus();
}

void Kelvo::load()
{
    // The date and time appear at once. clockTick rewrites the date in its own format on the next
    // tick.
    const QDateTime now = m_ports.clock->now();
    kVdate->setText(now.date().toString(QStringLiteral("MM/dd/yyyy")));
    kVtime->setText(now.time().toString(QStringLiteral("HH:mm:ss")));
    // The window starts condensed, showing only the header. clockTick applies the height on the
    // next change of second.
    m_scrnHeight = 2500;
    show();
    activateWindow();
    TxtRptName->setFocus();
    // After startup the timer needs to fire only once a second.
    Timer1->setInterval(1000);
}

void Kelvo::applyStartupArgs(const StartupArgs &args)
{
    // A picture that fails to load comes back null and is ignored. A good one replaces the
    // backgrounds of the surface, the header, the six strips, row 0 of every kind and every rows
    // box.
    if (!args.picturePath.isEmpty()) {
        const QPixmap picture(args.picturePath);
        if (!picture.isNull()) {
            QPalette pal = m_surface->palette();
            pal.setBrush(QPalette::Window, picture);
            m_surface->setPalette(pal);
            kVHdPnl->setPicture(picture);
            for (int k = 5; k >= 0; --k)
                m_frm4Hd[size_t(k)]->setPicture(picture);
            for (RowKind kind : {RowKind::Heading, RowKind::After, RowKind::Before, RowKind::Break, RowKind::Column})
                m_rows[size_t(kind)].front().frame->setPicture(picture);
            for (int k = 0; k < 6; ++k) {
                // An inner box takes the size of its picture.
                PictureBox *inner = m_picInner[size_t(k)];
                inner->setPicture(picture);
                // Each rows box takes the size of the picture, and its height in twips becomes the
                // new scroll limit in scrollPanelBy.
                inner->resize(picture.size());
                m_innerHeight[size_t(k)] = Twips::fromPx(picture.height());
            }
            m_rows[size_t(RowKind::Total)].front().frame->setPicture(picture);
        }
    }
    if (args.labelColour) {
        // The colour is read with red in the low byte, then green, then blue. For example,
        // 0x00FF0000 gives blue.
        const quint32 c = quint32(*args.labelColour);
        const QColor colour(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
        // LblRecSet has empty slots where no label uses that index, so those are skipped.
        for (QLabel *label : LblRecSet) {
            if (label)
                setColours(label, colour);
        }
    }
}

void Kelvo::clockTick()
{
    const QDateTime now = m_ports.clock->now();
    // The milliseconds are dropped, so the comparison with m_lastTick changes only once a second.
    const QTime t = QTime(now.time().hour(), now.time().minute(), now.time().second());
    kVdate->setText(QLocale(QLocale::English).toString(now.date(), QStringLiteral("MMM dd, yyyy")));
    if (t == m_lastTick)
        return;
    // A height asked for by showPanel, condense or the query editor takes effect here, at most
    // once a second.
    applyHeight();
    if (!isMinimized() && !isMaximized())
        setWindowTitle(QString());
    m_lastTick = t;
    kVtime->setText(t.toString(QStringLiteral("HH:mm:ss")));
}

void Kelvo::applyHeight()
{
    // A minimized or maximized window keeps its size.
    if (isMinimized() || isMaximized())
        return;
    const int target = Twips::px(m_scrnHeight);
    if (height() != target)
        resize(width(), target);
}

void Kelvo::showPanel(Panel panel)
{
    struct Switch
    {
        int tab;
        int barTop;
    };
    // The array is indexed by the Panel value, which also indexes m_picInner. Panels 0, 1, 2 and 3
    // sit on tabs 1, 0, 3 and 2, as in buildPanels, and barTop is the bar's top in twips beside
    // each panel's window.
    static const std::array<Switch, 4> switches = {{{1, 3190}, {0, 3460}, {3, 3460}, {2, 3200}}};
    const Switch &s = switches[size_t(panel)];
    m_curPnl = panel;
    // 5700 twips is tall enough to show the tab control. The height changes on the next clock
    // tick.
    m_scrnHeight = 5700;
    SSTab1->setVisible(true);
    VBar->move(Twips::px(9840), Twips::px(s.barTop));
    SSTab1->setCurrentIndex(s.tab);
}

void Kelvo::condense()
{
    // Back to the header-only height. The resize waits for the next clock tick.
    m_scrnHeight = 2500;
}

void Kelvo::dropControl(QWidget *control, const QPoint &point)
{
    // Null controls and controls in another window are ignored.
    if (!control || control->window() != this)
        return;
    // The point is in this window's coordinates. It is mapped into the control's parent, and the
    // control is centred on it.
    const QPoint inParent = control->parentWidget()->mapFrom(this, point);
    control->move(inParent.x() - control->width() / 2, inParent.y() - control->height() / 2);
}

void Kelvo::ToggleTop()
{
    if (m_onTop) {
        m_onTop = false;
        setWindowFlag(Qt::WindowStaysOnTopHint, false);
        setColours(StayThere, Qt::black, QColor(0, 255, 255));
    } else {
        m_onTop = true;
        setWindowFlag(Qt::WindowStaysOnTopHint, true);
        setColours(StayThere, Qt::black, QColor(255, 0, 255));
    }
    // Once closeEvent has set m_closing, the window is not shown again.
    if (!m_closing)
        show(); // changing a window flag hides the window
}

void Kelvo::GoSystemTray()
{
    // The tray entry is made only when a tray port exists. The window is hidden either way.
    if (m_ports.tray)
        m_ports.tray->add(windowTitle(), this);
    hide();
}

void Kelvo::KillWork()
{
    m_runner.KillWork();
}

void Kelvo::exitProgram()
{
    // Work is stopped before the program ends. closeEvent does not do this.
    KillWork();
    m_endProgram();
}

void Kelvo::closeEvent(QCloseEvent *event)
{
    // Closed by the window system: no work files are removed, and no icon is left behind.
    m_closing = true;
    // The entry GoSystemTray adds is removed at once, so closing only hides the window and accepts
    // the event.
    GoSystemTray();
    if (m_ports.tray)
        m_ports.tray->remove();
    event->accept();
}

bool Kelvo::eventFilter(QObject *watched, QEvent *event)
{
    // Only the current panel's outer window takes wheel turns, and it consumes them all. A delta
    // of 120 becomes one step of -1, scrolling up by 500 twips, one row. Three 40-unit turns add
    // up to the same single step.
    if (event->type() == QEvent::Wheel && m_curPnl >= 0 && m_curPnl <= 5 && watched == m_picOuter[size_t(m_curPnl)]) {
        // One notch of the wheel scrolls the panel by one row; fine-grained wheels add up to one.
        m_wheelDelta += static_cast<QWheelEvent *>(event)->angleDelta().y();
        while (std::abs(m_wheelDelta) >= 120) {
            const int step = m_wheelDelta > 0 ? -1 : 1;
            m_wheelDelta += step * 120;
            scrollPanelBy(step * Spacing);
        }
        return true;
    }
    // A left press on the surface or the header panel stores the offset from the frame's corner,
    // and each move keeps the window at that offset from the cursor. These events still go on to
    // the base class.
    if (watched == m_surface || watched == kVHdPnl) {
        switch (event->type()) {
        case QEvent::MouseButtonPress: {
            auto *m = static_cast<QMouseEvent *>(event);
            if (m->button() == Qt::LeftButton) {
                m_drag = true;
                m_grab = m->globalPosition().toPoint() - frameGeometry().topLeft();
            }
            break;
        }
        case QEvent::MouseMove:
            if (m_drag)
                move(static_cast<QMouseEvent *>(event)->globalPosition().toPoint() - m_grab);
            break;
        case QEvent::MouseButtonRelease:
            m_drag = false;
            break;
        default:
            break;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void Kelvo::save()
{
    // The report is written from m_def plus the values read from the widgets, with the dialog and
    // message ports and m_rptPath.
    WriteRptFil(m_def, writerInputs(), *m_ports.dialogs, *m_ports.messages, m_rptPath);
}

// These values are read from the widgets rather than from m_def. The headings list includes every
// heading row that exists, including the blank row waiting after the last completed one.
WriterInputs Kelvo::writerInputs() const
{
    WriterInputs in;
    in.HtmlOut = m_outputType->HtmlOut();
    in.TxtRptName = TxtRptName->text();
    in.txtLogo = txtLogo->text();
    in.txtBackGrnd = txtBackGrnd->text();
    for (const Row &r : m_rows[size_t(RowKind::Heading)]) {
        in.TxtHeading << r.fields[0]->text();
        in.TxtHdSpace << r.fields[1]->text();
    }
    return in;
}

void Kelvo::watchForChanges(QWidget *root)
{
    // findChildren searches recursively, so one call on the surface covers every box, picker and
    // button built up to that point.
    for (EntryBox *box : root->findChildren<EntryBox *>()) {
        connect(box, &QLineEdit::textChanged, this, &Kelvo::designChanged);
        connect(box, &EntryBox::committed, this, &Kelvo::designChanged);
    }
    for (PickerBox *picker : root->findChildren<PickerBox *>())
        connect(picker, &QComboBox::editTextChanged, this, &Kelvo::designChanged);
    for (QPushButton *button : root->findChildren<QPushButton *>())
        connect(button, &QPushButton::clicked, this, &Kelvo::designChanged);
}

int Kelvo::panelScroll() const
{
    // The scroll bar's value is exact where it is the one this panel shows.
    const int y = m_picInner[size_t(m_curPnl)]->y();
    // Otherwise the offset is recovered from the inner box's pixel position, for a panel that the
    // bar did not last move.
    return -Twips::px(VBar->value()) == y ? VBar->value() : -Twips::fromPx(y);
}

void Kelvo::setPanelScroll(int twips)
{
    // The scroll bar is shared by the panels: it may already hold the value another panel left.
    if (VBar->value() != twips) {
        VBar->setValue(twips);
    } else {
        // valueChanged does not fire when the value is unchanged, so the box is moved directly
        // here.
        PictureBox *box = m_picInner[size_t(m_curPnl)];
        box->move(box->x(), -Twips::px(twips));
    }
}

void Kelvo::scrollPanelBy(int twips)
{
    // The scroll limit is the rows box height less the 2055-twip window, never below 0. An
    // 8340-twip box stops at 6285, so a 500-twip step from 6000 lands on 6285.
    const int last = std::max(0, m_innerHeight[size_t(m_curPnl)] - PanelWindowTwips);
    setPanelScroll(std::clamp(panelScroll() + twips, 0, last));
}

void Kelvo::scrollToFocus(QWidget *now)
{
    // Only focus moving into the current panel's rows box scrolls it.
    if (!now || m_curPnl < 0 || m_curPnl > 5)
        return;
    PictureBox *inner = m_picInner[size_t(m_curPnl)];
    if (!inner->isAncestorOf(now))
        return;
    // For example, a box from 2500 to 2900 twips, with the panel at 0, lies below the 2055-twip
    // window, so the panel scrolls to 845 to bring its bottom edge into view.
    const int top = Twips::fromPx(now->mapTo(inner, QPoint(0, 0)).y());
    const int bottom = top + Twips::fromPx(now->height());
    const int shown = panelScroll();
    int value = shown;
    if (top < value)
        value = top;
    else if (bottom > value + PanelWindowTwips)
        value = bottom - PanelWindowTwips;
    if (value != shown)
        setPanelScroll(value);
}

void Kelvo::focusRow(RowKind kind, int row)
{
    // The panel and field to focus for each of the four tabbed kinds. Command kinds fall outside
    // the array and are ignored.
    static const std::array<std::pair<Panel, size_t>, 4> places = {{
        {HeadingsPanel, 0}, // heading text
        {BreaksPanel, 0},   // break data name
        {ColumnsPanel, 2},  // column position
        {TotalsPanel, 2},   // total position
    }};
    if (size_t(kind) >= places.size() || row < 0 || row >= rowCount(kind))
        return;
    const auto [panel, field] = places[size_t(kind)];
    showPanel(panel);
    // Scroll the row into view when it lies outside the panel's window of 2055 twips.
    const Row &r = m_rows[size_t(kind)][size_t(row)];
    // Row 6, at 3000 twips, is outside the window while the bar is at 0 (3405 > 2055), so the bar
    // jumps to 3000.
    if (r.topTwips < VBar->value() || r.topTwips + 405 > VBar->value() + 2055)
        VBar->setValue(r.topTwips);
    // The move is repeated here because setting the same value emits nothing, and the box must
    // still follow a bar value that another panel left.
    PictureBox *box = m_picInner[size_t(panel)];
    box->move(box->x(), -Twips::px(VBar->value()));
    // The window is restored, raised and activated, so that the preview's request brings the field
    // to the front.
    if (isMinimized())
        showNormal();
    raise();
    activateWindow();
    r.fields[field]->setFocus();
}

void Kelvo::showPreview()
{
    // The preview is made once and reused. The design callback takes a fresh copy of the record
    // and the widget values each time the preview asks for them.
    if (!m_preview) {
        PreviewLinks links;
        links.design = [this] {
            PreviewDesign d;
            d.def = m_def;
            d.inputs = writerInputs();
            // Paths in the design are relative to the report file's folder, or to the current
            // folder while the report has no path.
            d.baseFolder = m_rptPath.isEmpty() ? QDir::currentPath() : QFileInfo(m_rptPath).absolutePath();
            d.date = m_ports.clock->now().date();
            return d;
        };
        links.focusRow = [this](RowKind kind, int row) { focusRow(kind, row); };
        m_preview = new PreviewWindow(std::move(links), this);
        // Every edit watched by watchForChanges reaches the preview through designChanged.
        connect(this, &Kelvo::designChanged, m_preview, &PreviewWindow::designChanged);
        // The preview opens just to the right of this window.
        m_preview->move(frameGeometry().topRight() + QPoint(8, 0));
    }
    m_preview->show();
    m_preview->raise();
    m_preview->refresh();
}

// SchemaView

QString Kelvo::datSetText() const { return TxtDatSet->text(); }
// These methods let m_schema read and set the data set and table boxes and move the focus.
// setDatSet goes through setText, so the change also reaches m_def.DatSet.
void Kelvo::setDatSet(const QString &path) { TxtDatSet->setText(path); }
QString Kelvo::recSetText() const { return TxtRecSet->text(); }
void Kelvo::setRecSet(const QString &table) { TxtRecSet->setText(table); }
void Kelvo::focusDatSet() { TxtDatSet->setFocus(); }
void Kelvo::focusRecSet() { TxtRecSet->setFocus(); }
void Kelvo::clearTables() { cmdTables->clear(); }

void Kelvo::addTable(const QString &table)
{
    // Each table added becomes the shown text, so after a full load the last table added is the
    // one shown.
    cmdTables->addItem(table);
    cmdTables->setEditText(table);
}

void Kelvo::addFieldName(const QString &name)
{
    // Only the row-0 pickers and the window's field picker are filled here. Later rows copy their
    // list from the row above whenever createRow makes or reuses them.
    for (PickerBox *picker : {m_rows[size_t(RowKind::Break)].front().picker, m_rows[size_t(RowKind::Total)].front().picker,
                              m_rows[size_t(RowKind::Column)].front().picker, cmbFldNam}) {
        // The list grows; what the picker shows stays what the user picked or typed (adding to an
        // empty list would otherwise show the new name).
        const QString shown = picker->currentText();
        picker->addItem(name);
        picker->setEditText(shown);
    }
}

void Kelvo::processEvents()
{
    // Lets code that reaches this window only through its view interface run pending events.
    QCoreApplication::processEvents();
}
