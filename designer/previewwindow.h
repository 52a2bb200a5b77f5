#pragma once

#include <functional>

#include <QByteArray>
#include <QDate>
#include <QWidget>

#include "designer/previewrunner.h"
#include "rptdef/entryrules.h"
#include "rptdef/rptdef.h"
#include "rptdef/rptwriter.h"

class QLabel;
class QListWidget;
class QListWidgetItem;
class QPlainTextEdit;
class QStackedWidget;
class QTextBrowser;
class QTimer;
class ReportTextView;

/// The design as it stands in the designer, for a preview.
struct PreviewDesign
{
    RptDef def;
    WriterInputs inputs;
    QString baseFolder; ///< where a relative data set is looked for: the report file's folder
    QDate date;         ///< the date printed on the pages
};

/// What the preview asks of the designer.
struct PreviewLinks
{
    std::function<PreviewDesign()> design;
    /// Puts the focus on a row of the design.
    std::function<void(RowKind kind, int row)> focusRow;
};

/// The "Preview Report" window: the report of the current design, saved or not, as the runtime
/// writes it, over the first rows of the data set. A text report shows in a fixed-pitch font with
/// a column ruler, its pages and its line width; an HTML report shows rendered beside its source.
/// The layout problems are listed below; clicking one goes to its row in the designer. The preview
/// runs off the user-interface thread, writes no file and leaves the design alone.
class PreviewWindow : public QWidget
{
    Q_OBJECT

public:
    /// How long the design must rest before the preview follows it.
    static constexpr int SettleMs = 300;

    explicit PreviewWindow(PreviewLinks links, QWidget *parent = nullptr);
    ~PreviewWindow() override;

    /// Runs the preview now, whether the design changed or not.
    void refresh();
    /// The design may have changed: the preview follows once it rests.
    void designChanged();

    /// The report bytes shown now; empty while running or after an error.
    QByteArray reportBytes() const { return m_bytes; }
    bool isRunning() const;
    /// Completed runs since the window was made.
    int runsShown() const { return m_runsShown; }

signals:
    /// A run's result (report or error) is on screen.
    void updated();

private:
    void followDesign();
    void run(const SavedForm &form, const QString &dataPath, QDate date);
    void showResult(const PreviewResult &result);
    void showError(const QString &message);
    void problemClicked(QListWidgetItem *item);

    PreviewLinks m_links;
    PreviewRunner m_runner;
    QTimer *m_settle = nullptr;
    QByteArray m_runKey; ///< what the shown (or running) preview was made from
    QByteArray m_bytes;
    int m_runsShown = 0;

    QLabel *m_status = nullptr;
    QStackedWidget *m_pages = nullptr;
    ReportTextView *m_text = nullptr;
    QTextBrowser *m_html = nullptr;
    QPlainTextEdit *m_source = nullptr;
    QListWidget *m_problems = nullptr;
};
