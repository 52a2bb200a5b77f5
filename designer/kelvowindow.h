#pragma once

#include <array>
#include <functional>
#include <memory>
#include <vector>

#include <QMainWindow>
#include <QTime>

#include "app/cmdline.h"
#include "designer/ports_qt.h"
#include "platform/ports.h"
#include "rptdef/entryrules.h"
#include "rptdef/rptdef.h"
#include "rptdef/rptwriter.h"
#include "shellsql/queryrunner.h"
#include "shellsql/schema.h"

class ClickLabel;
class EntryBox;
class OutputType;
class QueryEditor;
class MenuCommands;
class ReportLoader;
class PickerBox;
class PictureBox;
class PreviewWindow;
class QAction;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QScrollBar;
class QTabWidget;
class QTimer;

/// What the window reaches the outside world through; tests hand in fakes.
struct KelvoPorts
{
    MessagePort *messages = nullptr;
    FileDialogPort *dialogs = nullptr;
    ClockPort *clock = nullptr;
    LauncherPort *launcher = nullptr;
    TrayPort *tray = nullptr;
    QString workDir; ///< the folder of the work files; empty: the current folder
    QString programFolder; ///< where the runtime, viewer and help are; empty: the program's own folder
};

/// The designer window: the header panel of report-wide settings, the four panels
/// of heading, break, column and total rows, the query page, the menus and the clock.
class Kelvo : public QMainWindow, private SchemaView
{
    Q_OBJECT

public:
    /// Panels, as CurPnl numbers them.
    enum Panel { BreaksPanel = 0, HeadingsPanel = 1, ColumnsPanel = 2, TotalsPanel = 3, BeforePanel = 4, AfterPanel = 5 };

    /// One row of a panel: its frame, its fields left to right, and its name picker.
    struct Row
    {
        PictureBox *frame = nullptr;
        int topTwips = 0; ///< the frame's top inside the inner box
        std::vector<EntryBox *> fields;
        PickerBox *picker = nullptr;
    };

    explicit Kelvo(const KelvoPorts &ports, QWidget *parent = nullptr);
    ~Kelvo() override;

    /// The load step: date and time, the condensed height, the window shown, the focus in the
    /// report name, and the clock at one tick a second.
    void load();
    /// Dresses the window with the command line's picture and label colour.
    void applyStartupArgs(const StartupArgs &args);

    /// The clock tick: date and time labels, the height following ScrnHeight, the caption.
    void clockTick();
    /// Shows a panel as the Edit menu does.
    void showPanel(Panel panel);
    void condense();

    /// Row creators: row i (from 1) of the kind, made or reused and emptied.
    void NewHeadFrm(int i);
    void NewBrkFrm(int i);
    void NewColFrm(int i);
    void NewTotFrm(int i);
    void NewBefFrm(int i);
    void NewAftFrm(int i);

    /// A control dragged onto the window and dropped at a point (window coordinates): the
    /// control is moved so that its centre lies at the point.
    void dropControl(QWidget *control, const QPoint &point);

    void ToggleTop();
    void GoSystemTray();
    void KillWork();

    /// What the writer takes from the window besides the record.
    WriterInputs writerInputs() const;
    /// Shows the panel of a row of the design and puts the focus on the row's box that places
    /// it (a heading's text, a break's data name, a column's or total's position).
    void focusRow(RowKind kind, int row);
    /// The "Preview Report" command: opens the preview window beside the designer and runs it.
    void showPreview();

    /// Called to end the program on the exit commands; tests replace it.
    void setEndProgram(std::function<void()> end) { m_endProgram = std::move(end); }

    // State that tests and the other parts of the designer read.
    int CurPnl() const { return m_curPnl; }
    int ScrnHeight() const { return m_scrnHeight; }
    bool onTop() const { return m_onTop; }
    int rowCount(RowKind kind) const { return int(m_rows[size_t(kind)].size()); }
    int counter(RowKind kind) const { return m_counters[size_t(kind)]; }
    const Row &row(RowKind kind, int i) const { return m_rows[size_t(kind)].at(size_t(i)); }
    /// Sets a kind's row counter; a load makes it name the last row it rebuilt.
    void setCounter(RowKind kind, int value) { m_counters[size_t(kind)] = value; }
    PictureBox *inner(int panel) const { return m_picInner[size_t(panel)]; }
    int innerHeightTwips(int panel) const { return m_innerHeight[size_t(panel)]; }
    const RptDef &def() const { return m_def; }
    const FieldList &fields() const { return m_fields; }
    QString RptPath() const { return m_rptPath; }
    QueryRunner &runner() { return m_runner; }
    QueryEditor &queryEditor() const { return *m_queryEditor; }
    OutputType &outputType() const { return *m_outputType; }
    ReportLoader &loader() { return *m_loader; }
    MenuCommands &commands() { return *m_commands; }

signals:
    /// A box of the design changed or was committed: what the report depends on may have changed.
    void designChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    QMetaObject::Connection m_focusConnection; ///< the application's focus changes, undone before destruction
    // SchemaView: what schema discovery shows in the window.
    QString datSetText() const override;
    void setDatSet(const QString &path) override;
    QString recSetText() const override;
    void setRecSet(const QString &table) override;
    void focusDatSet() override;
    void focusRecSet() override;
    void clearTables() override;
    void addTable(const QString &table) override;
    void addFieldName(const QString &name) override;
    void processEvents() override;

    void buildHeader();
    void buildTabs();
    void buildPanels();
    void buildMenus();
    void bindHeader();
    void buildQueryEditor();
    void buildOutputType();
    void buildCommands();
    void buildRowZero();
    void watchForChanges(QWidget *root);

    void createRow(RowKind kind, int i);
    void bindRow(RowKind kind, int i);
    void completeRow(RowKind kind, int index);
    void completeCommandRow(RowKind kind, int index);
    void openPicker(RowKind kind, int i, bool byKey);
    void choosePicked(RowKind kind, int i);
    void commitHeaderBox(Box box, EntryBox *w, QString *member);
    void commitRowBox(RowKind kind, Box box, int i);
    void applyOutcome(const RuleOutcome &o, EntryBox *w, QString *member, RowKind kind, int row);
    void focusBox(Box box, int row);
    void commitDatSet();
    void keyInDatSet();
    /// Scrolls the current panel so that the box that took the focus is in its window.
    void scrollToFocus(QWidget *now);
    /// Scrolls the current panel by twips, within its rows.
    void scrollPanelBy(int twips);
    /// How far the current panel is scrolled, in twips.
    int panelScroll() const;
    void setPanelScroll(int twips);
    void exitProgram();
    void save();
    void setInnerHeight(int panel, int twips);
    void applyHeight();
    EntryBox *countBox(RowKind kind) const;

    KelvoPorts m_ports;
    RptDef m_def;
    FieldList m_fields;
    QString m_rptPath;
    QueryRunner m_runner;
    SchemaDiscovery m_schema;
    std::function<void()> m_endProgram;
    QueryEditor *m_queryEditor = nullptr;
    OutputType *m_outputType = nullptr;
    std::unique_ptr<ReportLoader> m_loader;
    std::unique_ptr<MenuCommands> m_commands;

    int m_curPnl = 0;
    int m_wheelDelta = 0;
    int m_scrnHeight = 2500;
    QTime m_lastTick = QTime(0, 0);
    bool m_onTop = false;
    bool m_drag = false;
    QPoint m_grab;
    bool m_closing = false;

    QWidget *m_surface = nullptr;
    PictureBox *kVHdPnl = nullptr;
    QLabel *kVdate = nullptr;
    QLabel *kVtime = nullptr;
    std::array<QLabel *, 40> LblRecSet{};
    EntryBox *TxtRecSet = nullptr;
    EntryBox *TxtRptName = nullptr;
    EntryBox *TxtDatSet = nullptr;
    std::array<ClickLabel *, 4> GetFile{};
    QPushButton *TypeOut = nullptr;
    ClickLabel *imgFldInsert = nullptr;
    ClickLabel *imgTabInsert = nullptr;
    EntryBox *txtLogo = nullptr;
    EntryBox *txtBackGrnd = nullptr;
    EntryBox *TxtCtrPos = nullptr;
    EntryBox *TxtQuery = nullptr;
    EntryBox *TxtPgLen = nullptr;
    EntryBox *TxtLinPg = nullptr;
    EntryBox *TxtLinWid = nullptr;
    EntryBox *TxtDatePos = nullptr;
    ClickLabel *StayThere = nullptr;
    ClickLabel *Minimize = nullptr;
    ClickLabel *lblExit = nullptr;
    EntryBox *txtPgStart = nullptr;
    EntryBox *TxtDetSpace = nullptr;
    EntryBox *TxtNoHds = nullptr;
    EntryBox *TxtNoBrk = nullptr;
    EntryBox *TxtTotNo = nullptr;
    EntryBox *TxtNoCols = nullptr;
    EntryBox *TxtNoBefore = nullptr;
    EntryBox *TxtNoAfter = nullptr;
    QPlainTextEdit *txtQueryScroll = nullptr;
    PickerBox *cmdTables = nullptr;
    PickerBox *cmbFldNam = nullptr;
    QScrollBar *VBar = nullptr;
    QTabWidget *SSTab1 = nullptr;
    QLabel *Label1 = nullptr;
    ClickLabel *cmdQuery = nullptr;
    QPlainTextEdit *txtQueryBox = nullptr;
    QPlainTextEdit *txtQueryResults = nullptr;
    QTimer *Timer1 = nullptr;
    std::array<PictureBox *, 6> m_frm4Hd{};
    std::array<PictureBox *, 6> m_picOuter{};
    std::array<PictureBox *, 6> m_picInner{};
    std::array<int, 6> m_innerHeight{};

    PreviewWindow *m_preview = nullptr;

    std::array<std::vector<Row>, 6> m_rows;
    std::array<int, 6> m_counters{};
};
