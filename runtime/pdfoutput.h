#pragma once

#include <functional>
#include <memory>

#include <QDateTime>
#include <QIODevice>
#include <QLocale>
#include <QSizeF>
#include <QString>
#include <QStringList>

/// Paper a PDF report is laid out on.
enum class Paper { A4, Letter };

/// Reads "a4" or "letter" (any case); returns false for anything else.
bool parsePaper(const QString &name, Paper *paper);

/// The paper of a locale: the C library's LC_PAPER size when it names A4 or Letter (widthMm and
/// heightMm, 0 when unknown), else Letter in the territories that use it and A4 elsewhere.
Paper paperForLocale(int widthMm, int heightMm, QLocale::Territory territory);

/// The paper of the user's locale (LC_PAPER, then the locale's territory).
Paper localePaper();

/// True when the arguments ask the report runtime for a PDF: an output path ending in ".pdf", or
/// "--format pdf". Read before the application object exists, since a PDF needs the GUI classes.
bool argumentsAskForPdf(const QStringList &arguments);

/// Makes the GUI classes work without a display: selects the offscreen platform, which draws
/// nothing on screen and still has the system's font database. Call before QGuiApplication.
void useHeadlessPlatform();

/// Where a text report's characters go on a PDF page, all in points.
struct TextPageSetup
{
    bool landscape = false;
    QSizeF page;            ///< the sheet, as laid out
    double margin = 0;      ///< the same on every side
    double fontSize = 0;
    double cell = 0;        ///< the width of one character
    double lineHeight = 0;  ///< the distance of one line to the next
    int linesPerPage = 0;   ///< lines that fit the page at this size
};

/// Chooses the orientation and font size at which `columns` characters by `lines` lines fit the
/// sheet: the orientation giving the larger type, and no larger than a body text size. With no
/// page length (`lines` <= 0) only the line width decides, and as many lines fit as the page holds.
/// `advance` is the font's character width per point of size.
TextPageSetup textPageSetup(Paper paper, double advance, int columns, int lines);

/// What the PDF says about itself.
struct PdfInfo
{
    QString title;
    QDateTime created; ///< written as the creation date when valid; otherwise the writer's clock
};

/// Turns the runtime's report, as the report engine writes it, into a PDF on another device.
/// Text reports: each report page (startPage) is one PDF page, every character in its cell of a
/// fixed-pitch grid. HTML reports: the heading markup drawn by QTextDocument, then the lines of
/// the report in the fixed-pitch font, flowing over as many pages as they need. Pages are written
/// to the device as they are finished, so memory does not grow with the report.
class PdfReportDevice final : public QIODevice
{
public:
    struct Options
    {
        bool html = false;
        Paper paper = Paper::A4;
        int lineWidth = 80;
        int pageLength = 0;  ///< lines per report page; 0 when the report has no pages
        QString baseDir;     ///< the folder that relative picture paths of HTML headings start from
        PdfInfo info;
    };

    PdfReportDevice(QIODevice *out, const Options &options);
    ~PdfReportDevice() override;

    /// A new report page starts: everything written so far belongs to the page before.
    void startPage();
    /// Writes the last page and closes the PDF. False, with errorString(), when it failed.
    bool finish();

    bool isSequential() const override { return true; }

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *data, qint64 size) override;

private:
    void line(const QString &text);

    class Writer;
    std::unique_ptr<Writer> m_writer;
    QByteArray m_partial;
    bool m_html;
    bool m_inHead;
    bool m_first = true;
    QString m_head;
};

/// The name the PDF's creator field carries.
extern const char *const PdfCreator;
