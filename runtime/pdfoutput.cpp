#include "runtime/pdfoutput.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <langinfo.h>

#include <QAbstractTextDocumentLayout>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGlyphRun>
#include <QImage>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QRawFont>
#include <QRegularExpression>
#include <QTextDocument>
#include <QUrl>

#include "platform/text8.h"

const char *const PdfCreator = "Orlo Columnar Report Generator";

namespace {

/// Device units per point: the writer works at 7200 dots per inch, so that positions keep two
/// decimals of a point whatever the writer rounds to.
constexpr double Unit = 100.0;
constexpr double Margin = 36.0;      // half an inch on every side
constexpr double MaxFontSize = 10.0; // a body text size: short reports are not blown up
constexpr double LineSpacing = 1.15; // line distance per point of font size

QSizeF portraitPoints(Paper paper)
{
    return paper == Paper::Letter ? QSizeF(612, 792) : QSizeF(595.2756, 841.8898);
}

/// The fixed-pitch font the report is set in: DejaVu Sans Mono or Liberation Mono from the
/// system's font packages, loaded from its file so that no font substitution picks another.
struct MonoFont
{
    QString family;
};

const MonoFont &monoFont()
{
    static const MonoFont font = [] {
        MonoFont f;
        static const char *const candidates[] = {
            "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf",
            "/usr/share/fonts/truetype/liberation2/LiberationMono-Regular.ttf",
            "/usr/share/fonts/truetype/liberation/LiberationMono-Regular.ttf",
        };
        for (const char *path : candidates) {
            const QString file = QString::fromLatin1(path);
            if (!QFileInfo::exists(file))
                continue;
            const int id = QFontDatabase::addApplicationFont(file);
            const QStringList families = QFontDatabase::applicationFontFamilies(id);
            if (!families.isEmpty()) {
                f.family = families.first();
                return f;
            }
        }
        f.family = QFontDatabase::systemFont(QFontDatabase::FixedFont).family();
        return f;
    }();
    return font;
}

/// The report font at a size in device pixels. Made from a QFont, not straight from the file, so
/// that the PDF writer can embed it.
QRawFont rawMonoFont(int pixelSize)
{
    QFont f(monoFont().family);
    f.setStyleHint(QFont::Monospace);
    f.setPixelSize(std::max(1, pixelSize));
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setKerning(false);
    return QRawFont::fromFont(f);
}

/// The font's character width per point of size.
double monoAdvance()
{
    static const double advance = [] {
        const QRawFont raw = rawMonoFont(1000);
        const QList<quint32> glyphs = raw.glyphIndexesForString(QStringLiteral("M"));
        const QList<QPointF> advances = raw.advancesForGlyphIndexes(glyphs);
        return advances.isEmpty() || advances.first().x() <= 0 ? 0.6 : advances.first().x() / 1000.0;
    }();
    return advance;
}

/// Passes the PDF on to its device, putting the wanted creation date in place of the writer's
/// clock. The date is in the document information near the start of the file; the replacement
/// has the same length, so every offset in the file's cross-reference table stays true.
class DatedDevice final : public QIODevice
{
public:
    DatedDevice(QIODevice *out, const QDateTime &created)
        : m_out(out)
        , m_created(created.isValid() ? created.toUTC() : QDateTime())
        , m_done(!created.isValid())
    {
        open(QIODevice::WriteOnly);
    }

    bool isSequential() const override { return true; }

    /// Passes on what is held back; false when any write to the device failed.
    bool flushHead()
    {
        m_done = true;
        if (!m_head.isEmpty()) {
            const QByteArray head = std::exchange(m_head, {});
            m_failed = m_failed || m_out->write(head) != head.size();
        }
        return !m_failed;
    }

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *data, qint64 size) override
    {
        if (m_done) {
            if (m_out->write(data, size) == size)
                return size;
            m_failed = true;
            return -1;
        }
        m_head.append(data, size);
        static const QByteArray key = "/CreationDate (";
        const qsizetype at = m_head.indexOf(key);
        const qsizetype end = at < 0 ? -1 : m_head.indexOf(')', at + key.size());
        if (end >= 0) {
            const qsizetype start = at + key.size();
            const QByteArray date = datedAs(end - start);
            if (!date.isEmpty())
                m_head.replace(start, end - start, date);
        }
        if (end >= 0 || m_head.size() > 64 * 1024)
            return flushHead() ? size : -1;
        return size;
    }

private:
    /// The wanted date in the form of the given length: D:YYYYMMDDHHmmSSZ or with a +00'00' offset.
    QByteArray datedAs(qsizetype length) const
    {
        const QByteArray stamp = "D:" + m_created.toString(QStringLiteral("yyyyMMddHHmmss")).toLatin1();
        for (const QByteArray &zone : {QByteArray("Z"), QByteArray("+00'00'"), QByteArray("+00'00"), QByteArray("+00")}) {
            if (stamp.size() + zone.size() == length)
                return stamp + zone;
        }
        return {};
    }

    QIODevice *m_out;
    QDateTime m_created;
    bool m_done;
    bool m_failed = false;
    QByteArray m_head;
};

/// A picture of the heading markup is loaded from a local file only, and a picture whose file is
/// missing takes no more than its room: no broken-image sign is drawn.
class HeadDocument final : public QTextDocument
{
public:
    explicit HeadDocument(const QString &baseDir)
        : m_baseDir(baseDir)
    {
    }

protected:
    QVariant loadResource(int type, const QUrl &name) override
    {
        if (type != QTextDocument::ImageResource)
            return QTextDocument::loadResource(type, name);
        QString path = name.isLocalFile() ? name.toLocalFile() : name.toString();
        if (!name.scheme().isEmpty() && !name.isLocalFile() && name.scheme().size() > 1)
            return noPicture();
        if (QFileInfo(path).isRelative())
            path = m_baseDir + u'/' + path;
        QImage image(path);
        return image.isNull() ? noPicture() : QVariant(image);
    }

private:
    static QVariant noPicture() { return QImage(); }
    QString m_baseDir;
};

/// The entities that the report engine writes for the characters of its HTML lines.
QString unescapeHtml(QString s)
{
    if (!s.contains(u'&'))
        return s;
    s.replace(QStringLiteral("&lt;"), QStringLiteral("<"));
    s.replace(QStringLiteral("&gt;"), QStringLiteral(">"));
    s.replace(QStringLiteral("&quot;"), QStringLiteral("\""));
    s.replace(QStringLiteral("&#39;"), QStringLiteral("'"));
    s.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    return s;
}

} // namespace

bool parsePaper(const QString &name, Paper *paper)
{
    if (name.compare(QLatin1String("a4"), Qt::CaseInsensitive) == 0) {
        *paper = Paper::A4;
        return true;
    }
    if (name.compare(QLatin1String("letter"), Qt::CaseInsensitive) == 0) {
        *paper = Paper::Letter;
        return true;
    }
    return false;
}

Paper paperForLocale(int widthMm, int heightMm, QLocale::Territory territory)
{
    if (widthMm == 216 && heightMm == 279)
        return Paper::Letter;
    if (widthMm == 210 && heightMm == 297)
        return Paper::A4;
    switch (territory) {
    case QLocale::UnitedStates:
    case QLocale::Canada:
    case QLocale::Mexico:
    case QLocale::Chile:
    case QLocale::Colombia:
    case QLocale::CostaRica:
    case QLocale::Guatemala:
    case QLocale::Panama:
    case QLocale::Philippines:
    case QLocale::PuertoRico:
    case QLocale::Venezuela:
    case QLocale::DominicanRepublic:
    case QLocale::ElSalvador:
        return Paper::Letter;
    default:
        return Paper::A4;
    }
}

Paper localePaper()
{
    // The C library's LC_PAPER answers a number disguised as a pointer.
    const int height = int(reinterpret_cast<std::intptr_t>(nl_langinfo(_NL_PAPER_HEIGHT)));
    const int width = int(reinterpret_cast<std::intptr_t>(nl_langinfo(_NL_PAPER_WIDTH)));
    return paperForLocale(width, height, QLocale().territory());
}

bool argumentsAskForPdf(const QStringList &arguments)
{
    auto isPdfPath = [](const QString &path) { return path.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive); };
    auto isPdf = [](const QString &format) { return format.compare(QLatin1String("pdf"), Qt::CaseInsensitive) == 0; };
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &a = arguments.at(i);
        const QString next = i + 1 < arguments.size() ? arguments.at(i + 1) : QString();
        if ((a == QLatin1String("-o") || a == QLatin1String("--output")) && isPdfPath(next))
            return true;
        if (a.startsWith(QLatin1String("--output=")) && isPdfPath(a.mid(9)))
            return true;
        if (a.startsWith(QLatin1String("-o")) && !a.startsWith(QLatin1String("--")) && isPdfPath(a.mid(2)))
            return true;
        if (a == QLatin1String("--format") && isPdf(next))
            return true;
        if (a.startsWith(QLatin1String("--format=")) && isPdf(a.mid(9)))
            return true;
    }
    return false;
}

namespace {
QtMessageHandler previousHandler = nullptr;

/// Keeps the runtime's standard error for its own messages: the platform's note that the session
/// has no runtime folder (as under cron or in a container) says nothing about the report.
void quietHandler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (message.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR not set")))
        return;
    if (previousHandler)
        previousHandler(type, context, message);
}
} // namespace

void useHeadlessPlatform()
{
    previousHandler = qInstallMessageHandler(quietHandler);
    // The runtime never shows a window, so whatever platform the environment names, it draws
    // offscreen; that platform still reads the system's fonts through fontconfig.
    qputenv("QT_QPA_PLATFORM", "offscreen");
}

TextPageSetup textPageSetup(Paper paper, double advance, int columns, int lines)
{
    const QSizeF portrait = portraitPoints(paper);
    columns = std::max(columns, 1);
    auto sizeFor = [&](QSizeF sheet) {
        const double byWidth = (sheet.width() - 2 * Margin) / (columns * advance);
        const double byHeight = lines > 0 ? (sheet.height() - 2 * Margin) / (lines * LineSpacing) : byWidth;
        return std::min(byWidth, byHeight);
    };
    const QSizeF landscapeSheet = portrait.transposed();
    const double upright = sizeFor(portrait);
    const double sideways = sizeFor(landscapeSheet);
    TextPageSetup s;
    // Landscape only when the portrait sheet would make the type smaller than it need be.
    s.landscape = upright < MaxFontSize && sideways > upright * 1.0001;
    s.page = s.landscape ? landscapeSheet : portrait;
    s.margin = Margin;
    s.fontSize = std::min(MaxFontSize, s.landscape ? sideways : upright);
    s.cell = s.fontSize * advance;
    s.lineHeight = s.fontSize * LineSpacing;
    s.linesPerPage = std::max(1, int(std::floor((s.page.height() - 2 * Margin) / s.lineHeight + 1e-9)));
    if (lines > 0)
        s.linesPerPage = std::max(s.linesPerPage, lines);
    return s;
}

/// Sets the lines on the PDF's pages: characters on a fixed grid, drawn as glyph runs of the
/// embedded font so that the text stays selectable.
class PdfReportDevice::Writer
{
public:
    Writer(QIODevice *out, const Options &o)
        : m_options(o)
        , m_dated(out, o.info.created)
        , m_pdf(&m_dated)
    {
        const double advance = monoAdvance();
        if (o.html) {
            // An HTML report flows: only its line width decides the size of its type.
            m_setup = textPageSetup(o.paper, advance, o.lineWidth, 0);
        } else {
            m_setup = textPageSetup(o.paper, advance, o.lineWidth, o.pageLength);
        }
        m_pdf.setResolution(int(72 * Unit));
        m_pdf.setPageLayout(QPageLayout(QPageSize(o.paper == Paper::Letter ? QPageSize::Letter : QPageSize::A4),
                                        m_setup.landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                                        QMarginsF(0, 0, 0, 0)));
        m_pdf.setTitle(o.info.title);
        m_pdf.setCreator(QString::fromLatin1(PdfCreator));

        m_raw = rawMonoFont(int(m_setup.fontSize * Unit)); // rounded down: still fits
        const QList<quint32> m = m_raw.glyphIndexesForString(QStringLiteral("M"));
        const QList<QPointF> adv = m_raw.advancesForGlyphIndexes(m);
        m_cell = adv.isEmpty() ? m_setup.cell * Unit : adv.first().x();
        m_ascent = m_raw.ascent();
        m_fallback = QFont(monoFont().family);
        m_fallback.setPixelSize(std::max(1, int(m_setup.fontSize * Unit)));
        for (char16_t c = 0; c < m_ascii.size(); ++c) {
            quint32 g = 0;
            int n = 1;
            const QChar ch(c);
            m_raw.glyphIndexesForChars(&ch, 1, &g, &n);
            m_ascii[c] = g;
        }
        m_painter.begin(&m_pdf);
        m_top = m_setup.margin * Unit;
    }

    void newReportPage()
    {
        if (m_drawnAny || m_row > 0)
            nextSheet();
        m_row = 0;
    }

    void line(const QString &text)
    {
        if (m_row >= rowsOnSheet()) {
            // More lines than the page length (headings longer than the page, say) or a report
            // without pages: the rest goes on to another sheet.
            nextSheet();
        }
        const double baseline = m_top + m_row * m_setup.lineHeight * Unit + m_ascent;
        drawLine(text, baseline);
        ++m_row;
        m_drawnAny = true;
    }

    void head(const QString &markup)
    {
        HeadDocument doc(m_options.baseDir);
        doc.documentLayout()->setPaintDevice(&m_pdf);
        QFont body(QStringLiteral("DejaVu Sans"));
        body.setPointSizeF(m_setup.fontSize);
        doc.setDefaultFont(body);
        doc.setDocumentMargin(0);
        const double width = (m_setup.page.width() - 2 * m_setup.margin) * Unit;
        const double height = (m_setup.page.height() - 2 * m_setup.margin) * Unit;
        doc.setTextWidth(width);
        doc.setHtml(markup);
        const double total = doc.size().height();
        // A heading taller than a sheet goes on over as many as it needs.
        double done = 0;
        while (done < total) {
            const double slice = std::min(height, total - done);
            m_painter.save();
            m_painter.translate(m_setup.margin * Unit, m_setup.margin * Unit - done);
            doc.drawContents(&m_painter, QRectF(0, done, width, slice));
            m_painter.restore();
            done += slice;
            m_drawnAny = true;
            if (done < total)
                m_pdf.newPage();
        }
        // The lines start below the heading, on the grid of the last heading sheet.
        const double used = total - std::floor((total - 1e-6) / height) * height;
        if (total > 0)
            m_row = int(std::ceil(used / (m_setup.lineHeight * Unit)));
    }

    bool finish(QString *error)
    {
        m_painter.end();
        if (!m_dated.flushHead()) {
            *error = QStringLiteral("the PDF could not be written");
            return false;
        }
        return true;
    }

private:
    int rowsOnSheet() const { return m_setup.linesPerPage; }

    void nextSheet()
    {
        m_pdf.newPage();
        m_row = 0;
    }

    void drawLine(const QString &text, double baseline)
    {
        m_glyphs.clear();
        m_positions.clear();
        const QChar *c = text.constData();
        const qsizetype n = text.size();
        const double left = m_setup.margin * Unit;
        for (qsizetype k = 0; k < n; ++k) {
            const char16_t u = c[k].unicode();
            if (u == u' ')
                continue;
            quint32 glyph = 0;
            int count = 1;
            qsizetype width = 1;
            if (u < m_ascii.size()) {
                glyph = m_ascii[u];
            } else {
                if (c[k].isHighSurrogate() && k + 1 < n && c[k + 1].isLowSurrogate())
                    width = 2;
                quint32 pair[2] = {0, 0};
                count = 2;
                m_raw.glyphIndexesForChars(c + k, int(width), pair, &count);
                glyph = count == 1 ? pair[0] : 0;
            }
            const double x = left + double(k) * m_cell;
            if (glyph == 0) {
                // A character the font lacks is drawn by a font that has it, in its own cell.
                m_painter.setFont(m_fallback);
                m_painter.drawText(QPointF(x, baseline), QString(c + k, width));
            } else {
                m_glyphs.push_back(glyph);
                m_positions.push_back(QPointF(x, baseline));
            }
            k += width - 1;
        }
        if (m_glyphs.isEmpty())
            return;
        QGlyphRun run;
        run.setRawFont(m_raw);
        run.setGlyphIndexes(m_glyphs);
        run.setPositions(m_positions);
        m_painter.drawGlyphRun(QPointF(0, 0), run);
    }

    const Options m_options;
    DatedDevice m_dated;
    QPdfWriter m_pdf;
    QPainter m_painter;
    TextPageSetup m_setup;
    QRawFont m_raw;
    QFont m_fallback;
    std::array<quint32, 128> m_ascii{};
    double m_cell = 0;
    double m_ascent = 0;
    double m_top = 0;
    int m_row = 0;
    bool m_drawnAny = false;
    QList<quint32> m_glyphs;
    QList<QPointF> m_positions;
};

PdfReportDevice::PdfReportDevice(QIODevice *out, const Options &options)
    : m_writer(std::make_unique<Writer>(out, options))
    , m_html(options.html)
    , m_inHead(options.html)
{
    open(QIODevice::WriteOnly);
}

PdfReportDevice::~PdfReportDevice() = default;

void PdfReportDevice::startPage()
{
    if (!m_partial.isEmpty())
        line(Text8::decode(std::exchange(m_partial, {})));
    if (!m_inHead)
        m_writer->newReportPage();
}

qint64 PdfReportDevice::writeData(const char *data, qint64 size)
{
    const char *end = data + size;
    const char *p = data;
    while (p < end) {
        const char *nl = static_cast<const char *>(std::memchr(p, '\n', size_t(end - p)));
        if (!nl) {
            m_partial.append(p, end - p);
            break;
        }
        if (m_partial.isEmpty()) {
            line(Text8::decode(QByteArray::fromRawData(p, nl - p)));
        } else {
            m_partial.append(p, nl - p);
            line(Text8::decode(std::exchange(m_partial, {})));
        }
        p = nl + 1;
    }
    return size;
}

void PdfReportDevice::line(const QString &text)
{
    QString t = text;
    if (m_first) {
        m_first = false;
        if (t.startsWith(QChar(0xFEFF)))
            t.remove(0, 1);
    }
    if (!m_inHead) {
        if (t == QLatin1String("</pre></body></html>"))
            return;
        m_writer->line(m_html ? unescapeHtml(t) : t);
        return;
    }
    // The heading markup ends with the line that opens the report's preformatted body.
    m_head += t;
    m_head += u'\n';
    static const QRegularExpression pre(QStringLiteral("<pre>\\s*$"), QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = pre.match(t);
    if (m.hasMatch()) {
        QString markup = m_head;
        markup.chop(t.size() - m.capturedStart() + 1);
        markup += QStringLiteral("</body></html>");
        m_writer->head(markup);
        m_inHead = false;
        m_head.clear();
    }
}

bool PdfReportDevice::finish()
{
    if (!m_partial.isEmpty())
        line(Text8::decode(std::exchange(m_partial, {})));
    if (m_inHead && !m_head.isEmpty()) {
        m_writer->head(m_head);
        m_inHead = false;
    }
    QString error;
    if (!m_writer->finish(&error)) {
        setErrorString(error);
        return false;
    }
    return true;
}
