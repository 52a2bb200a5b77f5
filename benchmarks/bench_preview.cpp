// How long the preview keeps the designer's event loop busy: a 1,000,000-row data set is
// previewed while a 1 ms timer ticks on the user-interface thread; the longest gap between two
// ticks is the longest time the window could not have answered a key or a click.

#include <sqlite3.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

#include "designer/previewwindow.h"

namespace {

bool makeData(const QString &path, int rows)
{
    sqlite3 *db = nullptr;
    if (sqlite3_open(path.toUtf8().constData(), &db) != SQLITE_OK)
        return false;
    const QByteArray sql = "CREATE TABLE sales ( id INTEGER, region TEXT, rep TEXT, qty INTEGER, amount NUMERIC );"
                           "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x+1 FROM c WHERE x < "
                           + QByteArray::number(rows)
                           + ") INSERT INTO sales SELECT x, 'Region ' || (x / 50000), 'Rep ' || (x % 97), x % 13, "
                             "(x * 7919) % 100003 / 100.0 FROM c;";
    const bool ok = sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    return ok;
}

PreviewDesign design(const QString &db, const QString &query, bool html)
{
    PreviewDesign d;
    RptDef &def = d.def;
    def.RptName = QStringLiteral("sales");
    def.DatSet = db;
    def.Query = query;
    def.PgNoPos = QStringLiteral("70");
    def.DatePos = QStringLiteral("50");
    def.LinPg = QStringLiteral("60");
    def.LinWid = QStringLiteral("80");
    def.PgLen = QStringLiteral("66");
    def.NoHds = QStringLiteral("1");
    def.NoCols = QStringLiteral("4");
    def.NoBrk = QStringLiteral("1");
    def.TotNo = QStringLiteral("1");
    def.BrkNam[0] = QStringLiteral("2");
    def.TotNam[0] = QStringLiteral("5");
    def.TotPos[0] = QStringLiteral("50");
    def.TotEdit[0] = QStringLiteral("   ,   ,  0.  ");
    const char *cols[4][3] = {{"2", "1", ""}, {"3", "20", ""}, {"4", "35", "   0"}, {"5", "50", "   ,   ,  0.  "}};
    for (int i = 0; i < 4; ++i) {
        def.ColNam[size_t(i)] = QLatin1String(cols[i][0]);
        def.ColPos[size_t(i)] = QLatin1String(cols[i][1]);
        def.ColEdit[size_t(i)] = QLatin1String(cols[i][2]);
    }
    d.inputs.HtmlOut = html;
    d.inputs.TxtRptName = def.RptName;
    d.inputs.TxtHeading = {QStringLiteral("Sales by region")};
    d.inputs.TxtHdSpace = {QStringLiteral("2")};
    d.date = QDate(2026, 12, 12);
    return d;
}

struct Figures
{
    double shownMs = 0;     ///< from the request to the first pages on screen
    double longestMs = 0;   ///< the longest gap between two ticks of the event loop
    int ticks = 0;
};

/// Runs one preview and measures; change, when set, alters the design halfway to the first result.
Figures measure(PreviewDesign d, const std::function<void(PreviewDesign &)> &change = {})
{
    PreviewDesign current = std::move(d);
    PreviewLinks links;
    links.design = [&current] { return current; };
    PreviewWindow window(links);
    window.show();
    QCoreApplication::processEvents();

    Figures f;
    QElapsedTimer clock;
    qint64 last = 0;
    QTimer tick;
    tick.setInterval(1);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        f.longestMs = std::max(f.longestMs, (now - last) / 1e6);
        last = now;
        ++f.ticks;
    });
    bool done = false;
    QObject::connect(&window, &PreviewWindow::updated, [&] { done = true; });

    clock.start();
    tick.start();
    window.refresh(); // the request itself counts towards the longest block
    if (change) {
        QTimer::singleShot(20, [&] {
            change(current);
            window.designChanged();
        });
    }
    while (!done)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    f.shownMs = clock.nsecsElapsed() / 1e6;
    // A little longer, to catch a late result of a cancelled run.
    QElapsedTimer after;
    after.start();
    while (after.elapsed() < 400)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    const qint64 now = clock.nsecsElapsed();
    f.longestMs = std::max(f.longestMs, (now - last) / 1e6);
    return f;
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int rows = argc > 1 ? QByteArray(argv[1]).toInt() : 1'000'000;
    QTemporaryDir dir;
    const QString db = dir.filePath(QStringLiteral("big.db3"));
    std::printf("making %d rows...\n", rows);
    if (!makeData(db, rows)) {
        std::fprintf(stderr, "cannot make the data set\n");
        return 1;
    }

    struct Case
    {
        const char *name;
        PreviewDesign design;
        std::function<void(PreviewDesign &)> change;
    };
    const QString plain = QStringLiteral("select * from sales");
    const QString sorted = QStringLiteral("select * from sales order by region, amount");
    const Case cases[] = {
        {"text, rows as stored", design(db, plain, false), {}},
        {"text, sorted (whole table sorted first)", design(db, sorted, false), {}},
        {"HTML, rows as stored", design(db, plain, true), {}},
        {"text, sorted, design changed during the run", design(db, sorted, false),
         [](PreviewDesign &d) { d.def.ColPos[1] = QStringLiteral("22"); }},
    };
    std::printf("%-46s %14s %16s\n", "preview of the first 500 rows", "shown after", "longest block");
    double worst = 0;
    for (const Case &c : cases) {
        measure(c.design, c.change); // warm the page cache
        const Figures f = measure(c.design, c.change);
        worst = std::max(worst, f.longestMs);
        std::printf("%-46s %11.0f ms %13.1f ms\n", c.name, f.shownMs, f.longestMs);
    }
    std::printf("longest time the event loop was blocked: %.1f ms\n", worst);
    std::fflush(stdout);
    return 0;
}
