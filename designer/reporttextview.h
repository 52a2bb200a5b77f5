#pragma once

#include <QList>
#include <QPlainTextEdit>
#include <QWidget>

/// A text report in a fixed-pitch font, as the runtime writes it: a dashed line where each page
/// starts, and a line down the page where the report's line width ends.
class ReportPageEdit : public QPlainTextEdit
{
    Q_OBJECT

public:
    explicit ReportPageEdit(QWidget *parent = nullptr);

    void setReport(const QString &text, int lineWidth, const QList<qint64> &pageStarts);
    int lineWidth() const { return m_lineWidth; }
    QList<qint64> pageStarts() const { return m_pageStarts; }
    /// The viewport x of the left edge of a column (from 1), as the text is scrolled now.
    int columnX(int column) const;
    int charWidth() const;

protected:
    void paintEvent(QPaintEvent *e) override;

private:
    int m_lineWidth = 80;
    QList<qint64> m_pageStarts;
};

/// The column ruler over a report: a tick at every column, numbers at 1, 10, 20, ... and the line
/// width marked.
class ColumnRuler : public QWidget
{
    Q_OBJECT

public:
    explicit ColumnRuler(ReportPageEdit *edit, QWidget *parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *e) override;

private:
    ReportPageEdit *m_edit;
};

/// The text report with its ruler above it.
class ReportTextView : public QWidget
{
    Q_OBJECT

public:
    explicit ReportTextView(QWidget *parent = nullptr);

    void setReport(const QString &text, int lineWidth, const QList<qint64> &pageStarts);
    ReportPageEdit *edit() const { return m_edit; }
    ColumnRuler *ruler() const { return m_ruler; }

private:
    ReportPageEdit *m_edit;
    ColumnRuler *m_ruler;
};
