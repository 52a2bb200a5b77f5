#pragma once

#include <functional>

#include <QObject>

#include "platform/ports.h"
#include "rptdef/rptdef.h"

class ClickLabel;
class EntryBox;
class PickerBox;
class QPlainTextEdit;
class QTabWidget;
class QueryRunner;

/// The query editor: the report's query box and its pop-up entry box, the query page with its
/// scratch query, the table and field pickers that insert names at the caret, and the query
/// file icon. The window builds the controls and hands them over; this class gives them their
/// behaviour.
class QueryEditor : public QObject
{
    Q_OBJECT

public:
    /// The controls the editor drives, all made and laid out by the window.
    struct Controls
    {
        EntryBox *TxtQuery = nullptr;
        QPlainTextEdit *txtQueryScroll = nullptr;
        EntryBox *TxtDatSet = nullptr;
        EntryBox *TxtRecSet = nullptr;
        EntryBox *txtPgStart = nullptr;
        QTabWidget *SSTab1 = nullptr;
        QPlainTextEdit *txtQueryBox = nullptr;
        ClickLabel *cmdQuery = nullptr;
        QPlainTextEdit *txtQueryResults = nullptr;
        PickerBox *cmdTables = nullptr;
        PickerBox *cmbFldNam = nullptr;
        ClickLabel *imgFldInsert = nullptr;
        ClickLabel *imgTabInsert = nullptr;
        ClickLabel *queryFileIcon = nullptr; ///< GetFile(0)
    };

    /// What the editor changes of the window itself.
    struct Window
    {
        std::function<void(int)> setScrnHeight;
        std::function<void(int)> setCurPnl;
        /// The current report file (RptPath), beside which a relative data set lies; may be unset.
        std::function<QString()> reportPath;
    };

    /// Which query box receives a picked name.
    enum Target { NoTarget = 0, QueryPageBox = 1, EntryBoxTarget = 2 };

    QueryEditor(const Controls &controls, RptDef &def, QueryRunner &runner, MessagePort &messages,
                FileDialogPort &dialogs, Window window, QObject *parent = nullptr);

    int QryTarget() const { return m_qryTarget; }

    /// Shows a query read from a report file as a load does: first in TxtQuery, whose change
    /// rule runs, then in the query entry box.
    void showLoadedQuery(const QString &line);

    /// "Make Query": the query page, in the expanded window.
    void makeQuery();
    /// "Execute Query": runs the query page's text through the runner on the data set as the
    /// report file names it (a relative one beside the report file, as a load and the runtime
    /// take it) and shows the output, the shell's error text included.
    void runScratchQuery();
    /// The query file icon: loads a query file into the query entry box.
    void loadQueryFile();

    /// The type list of the query file dialog.
    static QList<FileFilter> queryFileFilters();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void keyDownInQuery();
    void commitKeyInQuery();
    void pressInQuery();
    void copyQueryIntoEntryBox();
    void openEntryBoxAt(int leftTwips, int topTwips);
    void changeRule(const QString &text);
    void closeEntryBox();
    void insertPicked(PickerBox *picker);
    void moveTo(QWidget *w, int leftTwips, int topTwips);

    Controls m_c;
    RptDef &m_def;
    QueryRunner &m_runner;
    MessagePort &m_messages;
    FileDialogPort &m_dialogs;
    Window m_window;
    int m_qryTarget = NoTarget;
    QObject *m_scrollViewport = nullptr;
    QObject *m_boxViewport = nullptr;
    QObject *m_fieldLine = nullptr;
    QObject *m_tablesLine = nullptr;
    bool m_inChangeRule = false;
};
