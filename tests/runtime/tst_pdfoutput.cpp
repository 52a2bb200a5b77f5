/*
 * Tests the PDF side of the report runtime. It covers paper choice from the locale and from names,
 * spotting a PDF request among command-line arguments, and fitting a text grid to a sheet. Most of
 * it checks what PdfReportDevice writes by reading the bytes back through the poppler command-line
 * tools. The text tests build pages with textPdf, which calls startPage, writes UTF-8 bytes and
 * then calls finish on a device over an in-memory buffer. poppler writes those bytes to a
 * temporary file and runs pdfinfo, pdffonts, pdftotext or pdfimages over it. main picks a headless
 * platform before the QGuiApplication exists, so no display is needed.
 */
#include <QBuffer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

#include "runtime/pdfoutput.h"

namespace {

/// Runs a poppler tool over PDF bytes; returns its standard output.
QString poppler(const QString &tool, QStringList args, const QByteArray &pdf)
{
    // The temporary folder and its file are removed when the function returns, so the tool has to
    // finish first; waitForFinished blocks for up to 60 seconds.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("t.pdf"));
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(pdf);
    f.close();
    // The file path goes last; for pdftotext a trailing "-" sends the text to standard output
    // instead of to a file beside the PDF.
    args << path;
    if (tool == QLatin1String("pdftotext"))
        args << QStringLiteral("-");
    QProcess p;
    p.start(tool, args);
    // A failed or timed-out tool only logs a warning; whatever output it gave, perhaps none, is
    // still returned, so the calling check fails on the content.
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        qWarning("%s failed: %s", qPrintable(tool), p.readAllStandardError().constData());
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The bytes of one device run, with whether finish reported success.
struct Built
{
    QByteArray pdf;
    bool ok = false;
};

/// Writes report pages the way the report engine does: page starts, then UTF-8 lines.
Built textPdf(const QList<QStringList> &pages, PdfReportDevice::Options o, int chunk = 0)
{
    // A QBuffer with no byte array of its own writes into an internal one, which out.data()
    // returns afterward.
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    PdfReportDevice pdf(&out, o);
    for (const QStringList &page : pages) {
        pdf.startPage();
        // Every line ends in a newline, the last included: {"a", "b"} becomes "a\nb\n".
        const QByteArray bytes = (page.join(u'\n') + u'\n').toUtf8();
        // A chunk of 0 or less writes each page in one call. A positive chunk cuts the bytes every
        // chunk bytes without regard to UTF-8, so chunk 1 splits the two bytes of "ü" over two
        // writes.
        if (chunk <= 0) {
            pdf.write(bytes);
        } else {
            for (qsizetype i = 0; i < bytes.size(); i += chunk)
                pdf.write(bytes.mid(i, chunk));
        }
    }
    Built b;
    // The buffer is read only after finish has returned.
    b.ok = pdf.finish();
    b.pdf = out.data();
    return b;
}

// A fixed title and creation time keep the output repeatable; 1700000000 seconds is the
// 2023-11-14T22:13:20 UTC that sameDateSameBytes looks for.
PdfReportDevice::Options textOptions(int width, int length)
{
    PdfReportDevice::Options o;
    o.lineWidth = width;
    o.pageLength = length;
    o.info.title = QStringLiteral("Sales");
    o.info.created = QDateTime::fromSecsSinceEpoch(1700000000, Qt::UTC);
    return o;
}

/// A report page as the engine writes it: heading, columns with blanks between, page number.
QStringList samplePage(int n, int length)
{
    // The heading, a blank line, the column heads and another blank line make four lines before
    // the first row.
    QStringList p{QStringLiteral("Shop - Sales by Region  and Rep        Page %1").arg(n), QString(),
                  QStringLiteral("Region     Rep        Qty      Amount"), QString()};
    // Rows are added until the page is three lines short of length, leaving room for the total, a
    // blank and the non-ASCII line. Length 30 gives 27 lines, then 30; length 9 gives two rows and
    // 9 lines in all.
    for (int i = 0; p.size() < length - 3; ++i)
        p << QStringLiteral("%1  %2 %3  %4")
                 .arg(QStringLiteral("North"), -9)
                 .arg(QStringLiteral("R%1").arg(i), -10)
                 .arg(i * 7 % 100, 3)
                 .arg(QStringLiteral("%1.%2").arg(n * 1000 + i).arg(i % 100, 2, 10, QChar(u'0')), 11);
    // The double blank in the heading and the wide gaps in the total line check that spacing
    // survives. The last line puts multi-byte UTF-8 characters on every page.
    p << QStringLiteral("           R                  12 1,234.56 *") << QString() << QStringLiteral("  ünïcödé € ½");
    return p;
}

/// The words of a line with the 0-based column each starts at.
QList<QPair<int, QString>> wordsOf(const QString &line)
{
    QList<QPair<int, QString>> words;
    // Columns are QString indexes, which equal character columns only while each character is one
    // UTF-16 unit, as in the sample text.
    static const QRegularExpression word(QStringLiteral("\\S+"));
    for (auto it = word.globalMatch(line); it.hasNext();) {
        const auto m = it.next();
        words.append({int(m.capturedStart()), m.captured()});
    }
    return words;
}

} // namespace

class TestPdfOutput : public QObject
{
    Q_OBJECT

private slots:
    // Territories go in as int and are cast back in paper(). The first two rows give an explicit
    // size in millimetres; 0 x 0 falls back to the territory.
    void paper_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("territory");
        QTest::addColumn<bool>("letter");
        QTest::newRow("LC_PAPER letter wins over territory") << 216 << 279 << int(QLocale::Germany) << true;
        QTest::newRow("LC_PAPER A4 wins over territory") << 210 << 297 << int(QLocale::UnitedStates) << false;
        QTest::newRow("unknown size, United States") << 0 << 0 << int(QLocale::UnitedStates) << true;
        QTest::newRow("unknown size, Canada") << 0 << 0 << int(QLocale::Canada) << true;
        QTest::newRow("unknown size, France") << 0 << 0 << int(QLocale::France) << false;
        QTest::newRow("other size, no territory") << 250 << 353 << int(QLocale::AnyTerritory) << false;
    }
    void paper()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(int, territory);
        QFETCH(bool, letter);
        // Only equality with Letter is compared, so any non-Letter result satisfies the rows that
        // expect false.
        QCOMPARE(paperForLocale(width, height, QLocale::Territory(territory)) == Paper::Letter, letter);
    }

    void paperNames()
    {
        // p starts as A4, so the first parse has to change it. The value left in p after a failed
        // parse is not checked.
        Paper p = Paper::A4;
        QVERIFY(parsePaper(QStringLiteral("Letter"), &p));
        QCOMPARE(p, Paper::Letter);
        QVERIFY(parsePaper(QStringLiteral("a4"), &p));
        QCOMPARE(p, Paper::A4);
        QVERIFY(!parsePaper(QStringLiteral("legal"), &p));
        QVERIFY(!parsePaper(QString(), &p));
    }

    void asksForPdf_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<bool>("pdf");
        // ".PDF" checks that the extension match ignores case.
        QTest::newRow("pdf output") << QStringList{"-o", "out.PDF", "r.rpt"} << true;
        QTest::newRow("attached -o") << QStringList{"-oout.pdf", "r.rpt"} << true;
        QTest::newRow("long option") << QStringList{"--output=x/y.pdf", "r.rpt"} << true;
        QTest::newRow("format") << QStringList{"-o", "-", "--format", "pdf", "r.rpt"} << true;
        QTest::newRow("format=") << QStringList{"--format=pdf", "r.rpt"} << true;
        QTest::newRow("text output") << QStringList{"-o", "out.txt", "r.rpt"} << false;
        // A report file that merely ends in .pdf, or a non-pdf format, is no PDF request.
        QTest::newRow("report named pdf") << QStringList{"report.pdf"} << false;
        QTest::newRow("html format") << QStringList{"--format", "html", "r.rpt"} << false;
        QTest::newRow("nothing") << QStringList{} << false;
    }
    void asksForPdf()
    {
        QFETCH(QStringList, args);
        QFETCH(bool, pdf);
        QCOMPARE(argumentsAskForPdf(args), pdf);
    }

    void pageSetup_data()
    {
        QTest::addColumn<bool>("letter");
        QTest::addColumn<int>("columns");
        QTest::addColumn<int>("lines");
        QTest::addColumn<bool>("landscape");
        QTest::newRow("80 by 66 on A4") << false << 80 << 66 << false;
        QTest::newRow("80 by 66 on Letter") << true << 80 << 66 << false;
        QTest::newRow("short and narrow") << false << 40 << 20 << false;
        QTest::newRow("132 columns") << false << 132 << 66 << true;
        QTest::newRow("132 columns, Letter") << true << 132 << 60 << true;
        QTest::newRow("wide and short") << false << 200 << 30 << true;
        QTest::newRow("no page length, 80") << false << 80 << 0 << false;
        QTest::newRow("no page length, 150") << false << 150 << 0 << true;
        QTest::newRow("very long pages") << false << 60 << 200 << false;
    }
    void pageSetup()
    {
        QFETCH(bool, letter);
        QFETCH(int, columns);
        QFETCH(int, lines);
        QFETCH(bool, landscape);
        // The advance is the character width per point of font size: the cell must equal fontSize
        // * advance, so at the 10-point cap a cell is 6.02 points and 80 columns take 481.6.
        const double advance = 0.602;
        const TextPageSetup s = textPageSetup(letter ? Paper::Letter : Paper::A4, advance, columns, lines);
        QCOMPARE(s.landscape, landscape);
        QCOMPARE(s.page.width() > s.page.height(), landscape);
        QVERIFY(s.fontSize > 0 && s.fontSize <= 10);
        QVERIFY(qAbs(s.cell - s.fontSize * advance) < 1e-9);
        // Every character and every line inside the margins.
        QVERIFY(columns * s.cell <= s.page.width() - 2 * s.margin + 1e-6);
        if (lines > 0) {
            QVERIFY(lines * s.lineHeight <= s.page.height() - 2 * s.margin + 1e-6);
            QVERIFY(s.linesPerPage >= lines);
        } else {
            QVERIFY(s.linesPerPage * s.lineHeight <= s.page.height() - 2 * s.margin + 1e-6);
            QVERIFY((s.linesPerPage + 1) * s.lineHeight > s.page.height() - 2 * s.margin);
        }
        // The type is as large as the sheet allows, up to the cap.
        const bool widthBound = columns * s.cell > s.page.width() - 2 * s.margin - 1e-3;
        const bool heightBound = lines > 0 && lines * s.lineHeight > s.page.height() - 2 * s.margin - 1e-3;
        QVERIFY(s.fontSize == 10 || widthBound || heightBound);
    }

    // Every word lies where its column and line put it, in the embedded fixed-pitch font.
    void charactersOnTheGrid()
    {
        // Three pages: two full ones of 30 lines and a short third one of 9 lines.
        const int length = 30;
        const QList<QStringList> pages{samplePage(1, length), samplePage(2, length), samplePage(3, 9)};
        const Built b = textPdf(pages, textOptions(60, length));
        QVERIFY(b.ok);
        QVERIFY(b.pdf.startsWith("%PDF-"));

        // pdfinfo must report exactly three pages.
        QCOMPARE(poppler(QStringLiteral("pdfinfo"), {}, b.pdf).contains(QRegularExpression(QStringLiteral("Pages:\\s+3\\n"))), true);
        const QString fonts = poppler(QStringLiteral("pdffonts"), {}, b.pdf);
        // The font must be embedded ("yes"), be a CID TrueType font with Identity-H encoding, and
        // come from one of the two monospace families.
        QVERIFY2(fonts.contains(QRegularExpression(QStringLiteral("(DejaVuSansMono|LiberationMono)\\S*\\s+CID TrueType\\s+Identity-H\\s+yes"))),
                 qPrintable(fonts));

        // The margin is taken as 36 points on every side.
        struct { double margin = 36; } s; // the half-inch margin
        const QString bbox = poppler(QStringLiteral("pdftotext"), {QStringLiteral("-bbox")}, b.pdf);
        // Splitting on "<page " leaves the preamble in element 0, so the words of page p are in
        // element p + 1.
        const QStringList pageXml = bbox.split(QStringLiteral("<page "));
        QCOMPARE(pageXml.size() - 1, pages.size());
        static const QRegularExpression wordRe(QStringLiteral(
            "<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"[\\d.]+\" yMax=\"([\\d.]+)\">([^<]*)</word>"));
        double cell = 0;
        double firstBottom = -1;
        for (qsizetype p = 0; p < pages.size(); ++p) {
            // The key is line * 1000 + column. The list comes out in line order, and within a line
            // from left to right, which matches the sort of got below while every column is under
            // 1000.
            QList<QPair<int, QString>> expected; // (line * 1000 + column, word)
            for (qsizetype l = 0; l < pages[p].size(); ++l)
                for (const auto &[col, w] : wordsOf(pages[p][l]))
                    expected.append({int(l) * 1000 + col, w});
            QList<QPair<QPointF, QString>> got;
            // The captures are xMin, yMin, yMax and the text. The point kept is (xMin, yMax), the
            // word's left edge and bottom. pdftotext writes & as &amp; in its XML, which is undone
            // here.
            for (auto it = wordRe.globalMatch(pageXml[p + 1]); it.hasNext();) {
                const auto m = it.next();
                got.append({QPointF(m.captured(1).toDouble(), m.captured(3).toDouble()),
                            m.captured(4).replace(QStringLiteral("&amp;"), QStringLiteral("&"))});
            }
            // In reading order of lines, whatever order the tool found the words in.
            std::sort(got.begin(), got.end(), [](const auto &a, const auto &b) {
                // Words less than half a point apart vertically count as one line and are ordered
                // by x.
                return qAbs(a.first.y() - b.first.y()) > 0.5 ? a.first.y() < b.first.y() : a.first.x() < b.first.x();
            });
            QCOMPARE(got.size(), expected.size());
            for (qsizetype i = 0; i < got.size(); ++i) {
                const int line = expected[i].first / 1000;
                const int col = expected[i].first % 1000;
                QCOMPARE(got[i].second, expected[i].second);
                // The cell width is measured once, from the first word not in column 0, as its
                // offset from the margin divided by its column. Every word on every page must then
                // lie within 0.01 points of margin + column * cell.
                if (cell == 0 && col > 0)
                    cell = (got[i].first.x() - s.margin) / col;
                // firstBottom comes from the first word of page 1 only, so every later page must
                // start at the same height.
                if (firstBottom < 0)
                    firstBottom = got[i].first.y();
                QVERIFY2(qAbs(got[i].first.x() - (s.margin + col * cell)) < 0.01,
                         qPrintable(QStringLiteral("page %1 line %2 '%3' at x %4").arg(p + 1).arg(line).arg(got[i].second).arg(got[i].first.x())));
            }
            // Lines one line height apart, from the same top on every page.
            const double lineHeight = cell / 0.6 * 1.15; // within the font's advance
            for (qsizetype i = 0; i < got.size(); ++i) {
                const int line = expected[i].first / 1000;
                const double y = got[i].first.y() - firstBottom;
                QVERIFY2(qAbs(y / line - lineHeight) < lineHeight * 0.02 || line == 0, qPrintable(got[i].second));
            }
        }
        QVERIFY(cell > 0);
        // 595.28 points is the A4 portrait width; 60 columns must fit between the two margins.
        QVERIFY(60 * cell <= 595.28 - 2 * s.margin);
        Q_UNUSED(length);
    }

    // pdftotext -layout gives the report's words line for line, page for page.
    void layoutTextPageForPage()
    {
        const int length = 24;
        const QList<QStringList> pages{samplePage(1, length), samplePage(2, length)};
        const Built b = textPdf(pages, textOptions(60, length));
        // pdftotext ends each page with a form feed, so n pages split into n + 1 parts, the last
        // after the final page.
        const QStringList got = poppler(QStringLiteral("pdftotext"), {QStringLiteral("-layout")}, b.pdf).split(u'\f');
        QCOMPARE(got.size(), pages.size() + 1); // a form feed ends every page
        for (qsizetype p = 0; p < pages.size(); ++p) {
            QStringList want, have;
            // Blank lines are dropped and runs of spaces are collapsed, so only the words of each
            // line and their order are compared, not the spacing.
            for (const QString &l : pages[p])
                if (!l.trimmed().isEmpty())
                    want << l.simplified();
            for (const QString &l : got[p].split(u'\n'))
                if (!l.trimmed().isEmpty())
                    have << l.simplified();
            QCOMPARE(have, want);
        }
    }

    // Lines may arrive in any pieces, even a character's bytes split between writes.
    void linesSplitAcrossWrites()
    {
        const QList<QStringList> pages{samplePage(1, 20), samplePage(2, 20)};
        const Built whole = textPdf(pages, textOptions(60, 20));
        // For the PDF to match byte for byte, partial lines and UTF-8 sequences split across
        // writes must be joined before layout.
        for (int chunk : {1, 3, 7, 64}) {
            const Built pieces = textPdf(pages, textOptions(60, 20), chunk);
            QVERIFY(pieces.pdf == whole.pdf);
        }
    }

    void sameDateSameBytes()
    {
        const QList<QStringList> pages{samplePage(1, 20)};
        // Two runs with the same options must give identical bytes, so nothing else, such as the
        // current time, may reach the output.
        const Built a = textPdf(pages, textOptions(60, 20));
        const Built b = textPdf(pages, textOptions(60, 20));
        QVERIFY(a.pdf == b.pdf);
        const QString info = poppler(QStringLiteral("pdfinfo"), {QStringLiteral("-isodates")}, a.pdf);
        QVERIFY2(info.contains(QRegularExpression(QStringLiteral("CreationDate:\\s+2023-11-14T22:13:20(Z|\\+00)"))), qPrintable(info));
        QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Title:\\s+Sales\\n"))), qPrintable(info));
        QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Creator:\\s+Orlo Columnar Report Generator\\n"))), qPrintable(info));

        PdfReportDevice::Options later = textOptions(60, 20);
        // One day and 61 seconds later: 22:13:20 on the 14th becomes 22:14:21 on the 15th.
        later.info.created = later.info.created.addSecs(86400 + 61);
        const Built c = textPdf(pages, later);
        // The same size with different bytes shows that the date is written at a fixed width.
        QCOMPARE(c.pdf.size(), a.pdf.size());
        QVERIFY(c.pdf != a.pdf);
        const QString laterInfo = poppler(QStringLiteral("pdfinfo"), {QStringLiteral("-isodates")}, c.pdf);
        QVERIFY2(laterInfo.contains(QStringLiteral("2023-11-15T22:14:21")), qPrintable(laterInfo + QString::fromLatin1(c.pdf.left(300))));
    }

    void landscapeAndPaper()
    {
        PdfReportDevice::Options o = textOptions(132, 40);
        o.paper = Paper::Letter;
        // 132 columns on Letter go landscape, so the sheet is 792 x 612 points.
        const Built b = textPdf({{QString(132, u'x')}}, o);
        const QString info = poppler(QStringLiteral("pdfinfo"), {}, b.pdf);
        QVERIFY2(info.contains(QStringLiteral("792 x 612 pts")), qPrintable(info));
        o = textOptions(80, 66);
        const QString a4 = poppler(QStringLiteral("pdfinfo"), {}, textPdf({{QStringLiteral("x")}}, o).pdf);
        // Either rounding of A4's 595.276 x 841.89 points is accepted.
        QVERIFY2(a4.contains(QStringLiteral("595.276 x 841.89 pts (A4)")) || a4.contains(QStringLiteral("595 x 842 pts (A4)")), qPrintable(a4));
    }

    // Headings longer than the page and reports without pages go on to further sheets.
    void overflowGoesToNextSheet()
    {
        QStringList many;
        for (int i = 0; i < 150; ++i)
            many << QStringLiteral("line %1").arg(i);
        // With a page length of 0 and one 150-line page, the device has to break onto further
        // sheets. More than two parts means at least two form feeds, so two sheets or more.
        PdfReportDevice::Options o = textOptions(40, 0);
        const Built b = textPdf({many}, o);
        const QStringList got = poppler(QStringLiteral("pdftotext"), {QStringLiteral("-layout")}, b.pdf).split(u'\f');
        QVERIFY(got.size() > 2);
        QStringList all;
        for (const QString &page : got)
            for (const QString &l : page.split(u'\n'))
                if (!l.trimmed().isEmpty())
                    all << l.trimmed();
        // All 150 lines must come back in order, with none lost or repeated at a break.
        QCOMPARE(all, many);
    }

    void htmlReport_data()
    {
        QTest::addColumn<bool>("logoExists");
        QTest::newRow("logo file present") << true;
        QTest::newRow("logo file missing") << false;
    }
    void htmlReport()
    {
        QFETCH(bool, logoExists);
        QTemporaryDir dir;
        // Only one row writes logo.png; a missing logo must not stop the report.
        if (logoExists) {
            QImage logo(40, 40, QImage::Format_RGB32);
            logo.fill(Qt::red);
            QVERIFY(logo.save(dir.filePath(QStringLiteral("logo.png"))));
        }
        PdfReportDevice::Options o = textOptions(60, 0);
        o.html = true;
        // The relative img src is looked for in baseDir, which is where logo.png was saved.
        o.baseDir = dir.path();
        QBuffer out;
        out.open(QIODevice::WriteOnly);
        PdfReportDevice pdf(&out, o);
        pdf.startPage();
        // The input starts with a UTF-8 byte-order mark and holds a table, a font size, bold text,
        // entities and a pre block.
        pdf.write("\xEF\xBB\xBF<html><head><title>t</title></head><body ><table width=100% cols=2><tr>"
                  "<td valign=top width=10%><img src=\"logo.png\" width=50 height=50></td>"
                  "<td valign=top width=100%><font size=5><b>Big Heading</b></font></td></tr></table>\n");
        pdf.write("<p><i>second heading</i></p><pre>\n");
        for (int i = 0; i < 120; ++i)
            pdf.write(QStringLiteral("Row %1   A&amp;B &lt;x&gt;   %2\n").arg(i, 3).arg(i * 3, 8).toUtf8());
        pdf.write("</pre></body></html>\n");
        QVERIFY(pdf.finish());
        const QByteArray bytes = out.data();

        const QString text = poppler(QStringLiteral("pdftotext"), {QStringLiteral("-layout")}, bytes);
        QVERIFY(text.contains(QStringLiteral("Big Heading")));
        QVERIFY(text.contains(QStringLiteral("second heading")));
        // The entities must be decoded and the tags must not show up as text.
        QVERIFY2(text.contains(QStringLiteral("Row 119   A&B <x>")), qPrintable(text.right(300)));
        QVERIFY(!text.contains(QStringLiteral("&amp;")));
        QVERIFY(!text.contains(QStringLiteral("</pre>")));
        QVERIFY(!text.contains(QStringLiteral("<font")));
        // 120 pre lines with no page length still have to flow over at least two pages.
        QVERIFY(text.count(u'\f') >= 2); // the lines flow over pages
        const QString fonts = poppler(QStringLiteral("pdffonts"), {}, bytes);
        QVERIFY2(fonts.contains(QRegularExpression(QStringLiteral("(DejaVuSansMono|LiberationMono)\\S*\\s+CID TrueType\\s+Identity-H\\s+yes"))),
                 qPrintable(fonts));
        // The bold text needs a bold font face in the file.
        QVERIFY2(fonts.contains(QRegularExpression(QStringLiteral("Bold"))), qPrintable(fonts));
        const QString images = poppler(QStringLiteral("pdfimages"), {QStringLiteral("-list")}, bytes);
        // The image list has a page 1 image only when the logo exists. The second check wants
        // image 0 at its own 40 x 40 pixels, even though the img tag asks for 50 x 50.
        QVERIFY2(images.contains(QRegularExpression(QStringLiteral("\\n\\s+1\\s+\\d+\\s+image\\s+"))) == logoExists, qPrintable(images));
        if (logoExists)
            QVERIFY(images.contains(QRegularExpression(QStringLiteral("\\n\\s+1\\s+0\\s+image\\s+40\\s+40\\s"))));
    }
};

int main(int argc, char *argv[])
{
    // As the runtime does: no display, whatever the environment says.
    qunsetenv("DISPLAY");
    // The headless platform is chosen before QGuiApplication is built, because the constructor
    // loads the platform plugin.
    useHeadlessPlatform();
    QGuiApplication app(argc, argv);
    TestPdfOutput t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_pdfoutput.moc"
