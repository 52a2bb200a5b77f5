/*
 * Tests QueryRunner, which runs a query through the sqlite3 shell by way of files in a work
 * folder. It writes the query text to ZQMqry.sql and a command script to ZQMrun.cmd; the script
 * sends the shell's output to ZQMrun.txt and then writes a marker file named from the clock's
 * time, and the run waits for that marker. Each test builds a runner from a FakeClock, a
 * FakeMessages that collects reported errors, a work folder and sometimes a program folder. It
 * then sets QryText, calls RunQry on a data set and reads the result through ReadWrkFil,
 * QryOutFil, SemFil and the files left behind. Some tests put scripts named sqlite3 in the work or
 * program folder.
 */
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "fakes/fakeports.h"
#include "fakes/sqlitefixture.h"
#include "runtime/csvdatabase.h"
#include "shellsql/queryrunner.h"

using namespace SqliteFixture;

class TestQueryRunner : public QObject
{
    Q_OBJECT

private:
    // Holds shop.db3 for the lifetime of the test object.
    QTemporaryDir m_data; // databases
    QString m_shop;

private slots:
    void initTestCase()
    {
        QVERIFY2(!realShell().isEmpty(), "the sqlite3 shell is needed");
        m_shop = m_data.filePath(QStringLiteral("shop.db3"));
        // Builds the one-row sales table the query tests read: item pen, qty 3.
        run(m_shop, "CREATE TABLE sales ( id INTEGER, item TEXT, qty INTEGER );\n"
                    "INSERT INTO sales VALUES (1, 'pen', 3);\n");
    }

    void workFilesHoldWhatWasRun()
    {
        QTemporaryDir work, folder;
        FakeClock clock;
        FakeMessages messages;
        QueryRunner runner(clock, messages, work.path(), folder.path());
        // No output file name exists before the first run.
        QVERIFY(runner.QryOutFil.isEmpty());
        runner.QryText = QStringLiteral(".schema");
        runner.RunQry(m_shop);

        // "x371405.sem" is markerName for 14:05:37, as markerName_data shows, so that is the time
        // the clock gives here.
        QCOMPARE(runner.QryOutFil, QStringLiteral("ZQMrun.txt"));
        QCOMPARE(runner.SemFil, QStringLiteral("x371405.sem"));
        // The query file and the script end their lines in CRLF. The script has the shell line,
        // the echo line and a blank line.
        QCOMPARE(readBytes(work.filePath("ZQMqry.sql")), QByteArray(".schema\r\n"));
        QCOMPARE(readBytes(work.filePath("ZQMrun.cmd")),
                 "sqlite3 " + m_shop.toUtf8() + " <ZQMqry.sql >ZQMrun.txt\r\n"
                 "echo x371405.sem >x371405.sem\r\n\r\n");
        // The shell's own output keeps its LF line ends.
        QCOMPARE(readBytes(work.filePath("ZQMrun.txt")),
                 QByteArray("CREATE TABLE sales ( id INTEGER, item TEXT, qty INTEGER );\n"));
        // The marker holds exactly what the script's echo line wrote, including the blank before
        // the CRLF.
        QCOMPARE(readBytes(work.filePath("x371405.sem")), QByteArray("x371405.sem \r\n"));
        QVERIFY(messages.shown.isEmpty());
    }

    void emptyQueryTextGivesBareLineEnd()
    {
        QTemporaryDir work;
        FakeClock clock;
        FakeMessages messages;
        // No program folder is given here. The empty QryText leaves a query file of a bare CRLF
        // and gives empty output.
        QueryRunner runner(clock, messages, work.path());
        runner.RunQry(m_shop);
        QCOMPARE(readBytes(work.filePath("ZQMqry.sql")), QByteArray("\r\n"));
        QCOMPARE(runner.ReadWrkFil(runner.QryOutFil), QString());
    }

    void markerName_data()
    {
        QTest::addColumn<QTime>("time");
        QTest::addColumn<QString>("name");
        // The name is x followed by seconds, minutes and hours, two digits each: 14:05:37 gives
        // 37, 05, 14, so x371405.sem.
        QTest::newRow("14:05:37") << QTime(14, 5, 37) << "x371405.sem";
        QTest::newRow("09:05:07") << QTime(9, 5, 7) << "x070905.sem";
        QTest::newRow("midnight") << QTime(0, 0, 0) << "x000000.sem";
        QTest::newRow("23:59:58") << QTime(23, 59, 58) << "x582359.sem";
    }
    void markerName()
    {
        QFETCH(QTime, time);
        QFETCH(QString, name);
        QCOMPARE(QueryRunner::markerName(time), name);
    }

    void shellPathChoice_data()
    {
        QTest::addColumn<bool>("inWorkDir");
        QTest::addColumn<bool>("inProgramFolder");
        QTest::addColumn<QString>("ran"); // which stand-in answered
        // The name in "ran" is the word each sqlite3 echoes; the real shell prints it from the
        // query.
        QTest::newRow("both: work folder wins") << true << true << "work";
        QTest::newRow("program folder only") << false << true << "program";
        QTest::newRow("neither: search path") << false << false << "real";
    }
    void shellPathChoice()
    {
        QFETCH(bool, inWorkDir);
        QFETCH(bool, inProgramFolder);
        QFETCH(QString, ran);
        QTemporaryDir work, folder;
        if (inWorkDir)
            writeScript(work.filePath("sqlite3"), "echo work\n");
        if (inProgramFolder)
            writeScript(folder.filePath("sqlite3"), "echo program\n");
        FakeClock clock;
        FakeMessages messages;
        QueryRunner runner(clock, messages, work.path(), folder.path());
        runner.QryText = QStringLiteral("select 'real';");
        runner.RunQry(m_shop);

        const QByteArray script = readBytes(work.filePath("ZQMrun.cmd"));
        // A program-folder sqlite3 is named by its full path. Otherwise the script says bare
        // "sqlite3", and only the output tells the work-folder copy from the one on the search
        // path.
        const QByteArray expectedStart = ran == QLatin1String("program")
                                             ? folder.filePath("sqlite3").toUtf8() + ' '
                                             : QByteArray("sqlite3 ");
        QVERIFY2(script.startsWith(expectedStart), script.constData());
        // Each answer ends in one newline.
        QCOMPARE(runner.ReadWrkFil(runner.QryOutFil), ran + u'\n');
    }

    void dataSetPathIsOneArgument_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("blanks") << "my shop.db3";
        // These names hold quotes, a semicolon, redirection and command substitution; others start
        // with a dash or a colon.
        QTest::newRow("quotes and semicolon") << "a \"b\" 'c'; touch pwned; .db3";
        QTest::newRow("redirection and substitution") << "x >pwned $(touch pwned) `touch pwned`.db3";
        QTest::newRow("leading dash") << "-init pwned.db3";
        QTest::newRow("leading colon") << ":shop.db3";
    }
    void dataSetPathIsOneArgument()
    {
        QFETCH(QString, name);
        QTemporaryDir work;
        // The database is copied under the odd name, so a query that reaches the right file prints
        // qty 3.
        const QString path = work.path() + u'/' + name;
        QVERIFY(QFile::copy(m_shop, path));
        FakeClock clock;
        FakeMessages messages;
        QueryRunner runner(clock, messages, work.path());
        runner.QryText = QStringLiteral("select qty from sales;");
        // A relative name too, so that a leading dash reaches the shell as written.
        for (const QString &dataSet : {path, name}) {
            runner.RunQry(dataSet);
            QCOMPARE(runner.ReadWrkFil(runner.QryOutFil), QStringLiteral("3\n"));
        }
        // Had any part of a name been run as shell syntax, a file named pwned would now exist in
        // the work folder.
        QVERIFY(!QFile::exists(work.filePath("pwned")));
        // After the relative run, the script starts with the name exactly as given, without
        // quotes.
        QVERIFY(readBytes(work.filePath("ZQMrun.cmd")).startsWith("sqlite3 " + name.toUtf8() + " <ZQMqry.sql"));
        QVERIFY(messages.shown.isEmpty());
    }

    void fileThatIsNotADatabaseGivesEmptyOutput()
    {
        QTemporaryDir work;
        const QString path = work.filePath("notes.db3");
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // 4096 bytes of 'z' are not a SQLite file. In Safe mode that gives empty output and no
        // message.
        f.write(QByteArray(4096, 'z'));
        f.close();
        FakeClock clock;
        FakeMessages messages;
        QueryRunner runner(clock, messages, work.path());
        runner.QryText = QStringLiteral(".schema");
        runner.RunQry(path, QueryRunner::Mode::Safe);
        QCOMPARE(runner.ReadWrkFil(runner.QryOutFil), QString());
        QVERIFY(messages.shown.isEmpty());
    }

    // The shell would create an empty database at a path that does not exist.
    void missingDataSetCreatesNothing_data()
    {
        QTest::addColumn<QString>("dataSet");
        QTest::addColumn<bool>("safe");
        // FULL is replaced by the work folder at run time, making the path absolute. Bare names
        // are taken relative to the work folder, as the check below shows.
        QTest::newRow("full path, safe") << "FULL/gone.db3" << true;
        QTest::newRow("full path, as typed") << "FULL/gone.db3" << false;
        QTest::newRow("relative to the work folder") << "gone.db3" << true;
        QTest::newRow("missing csv") << "gone.csv" << false;
    }
    void missingDataSetCreatesNothing()
    {
        QFETCH(QString, dataSet);
        QFETCH(bool, safe);
        QTemporaryDir work;
        dataSet.replace(QStringLiteral("FULL"), work.path());
        FakeClock clock;
        FakeMessages messages;
        QueryRunner runner(clock, messages, work.path());
        // The csv row needs the runtime's converter set, so that the path goes through the CSV
        // route.
        runner.setCsvConverter(&writeCsvDatabase);
        runner.QryText = QStringLiteral("create table t(a); select 1;");
        runner.RunQry(dataSet, safe ? QueryRunner::Mode::Safe : QueryRunner::Mode::AsTyped);
        // Neither the database nor the csv file may appear. The output stays empty, yet the marker
        // is still written, so the wait ends normally.
        QVERIFY(!QFile::exists(QDir(work.path()).filePath(dataSet)));
        QCOMPARE(runner.ReadWrkFil(runner.QryOutFil), QString());
        QVERIFY(QFile::exists(work.filePath(runner.SemFil)));
        QVERIFY(messages.shown.isEmpty());
    }

    // The user's own query shows the shell's errors among its results, in the shell's order; the
    // designer's requests never see them.
    void errorTextInOutputWhenAsked_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<bool>("inOutput");
        QTest::addColumn<QStringList>("inOrder"); // parts of the output, in this order
        QTest::addColumn<QString>("absent");
        // This is the shell's error text for the unknown table.
        const QString missing = QStringLiteral("no such table: nope");
        QTest::newRow("error first") << "select * from nope;\nselect 'Zo\u00eb', 2;" << true
                                     << QStringList{missing, QStringLiteral("Zo\u00eb|2\n")} << "";
        QTest::newRow("error between results") << "select 1;\nselect * from nope;\nselect 2;" << true
                                               << QStringList{"1\n", missing, "\n2\n"} << "";
        QTest::newRow("dropped") << "select * from nope;\nselect 2;" << false << QStringList{"2\n"} << missing;
        // "rror" matches both "Error" and "error".
        QTest::newRow("no error") << "select 3;" << true << QStringList{"3\n"} << "rror";
    }
    void errorTextInOutputWhenAsked()
    {
        QFETCH(QString, query);
        QFETCH(bool, inOutput);
        QFETCH(QStringList, inOrder);
        QFETCH(QString, absent);
        QTemporaryDir work;
        FakeClock clock;
        FakeMessages messages;
        QueryRunner runner(clock, messages, work.path());
        runner.QryText = query;
        runner.RunQry(m_shop, QueryRunner::Mode::AsTyped,
                      inOutput ? QueryRunner::ErrorText::InOutput : QueryRunner::ErrorText::Dropped);
        const QString output = runner.ReadWrkFil(runner.QryOutFil);
        // Each part is searched for from the end of the one before, which enforces the order.
        qsizetype from = 0;
        for (const QString &part : inOrder) {
            const qsizetype at = output.indexOf(part, from);
            QVERIFY2(at >= 0, qPrintable(part + QStringLiteral(" not after ") + QString::number(from) + u':' + output));
            from = at + part.size();
        }
        if (!absent.isEmpty())
            QVERIFY2(!output.contains(absent), qPrintable(output));
        // InOutput adds 2>&1 to the shell line, so errors go to ZQMrun.txt in the order the shell
        // writes them.
        QCOMPARE(readBytes(work.filePath("ZQMrun.cmd")).contains(" >ZQMrun.txt 2>&1\r\n"), inOutput);
        QVERIFY(messages.shown.isEmpty());
    }

    void missingDataSetNamedInOutputWhenAsked()
    {
        QTemporaryDir work;
        FakeClock clock;
        FakeMessages messages;
        QueryRunner runner(clock, messages, work.path());
        runner.QryText = QStringLiteral("select 1;");
        runner.RunQry(QStringLiteral("gone.db3"), QueryRunner::Mode::AsTyped, QueryRunner::ErrorText::InOutput);
        // With InOutput, a missing data set puts one line naming its full path into the output and
        // creates no file.
        QCOMPARE(runner.ReadWrkFil(runner.QryOutFil),
                 QStringLiteral("Error: the data set %1 was not found.\n").arg(work.filePath(QStringLiteral("gone.db3"))));
        QVERIFY(!QFile::exists(work.filePath(QStringLiteral("gone.db3"))));
        QVERIFY(QFile::exists(work.filePath(runner.SemFil)));
        QVERIFY(messages.shown.isEmpty());
    }

    void csvDataSetIsQueriedAsTheRuntimeReadsIt()
    {
        QTemporaryDir work;
        // The file name has a blank in it and an upper-case .CSV extension.
        const QString csv = work.filePath(QStringLiteral("Sales 2024.CSV"));
        QFile f(csv);
        QVERIFY(f.open(QIODevice::WriteOnly));
        const QByteArray content = "region,qty\nnorth,3\nsouth,12\n";
        f.write(content);
        f.close();
        FakeClock clock;
        FakeMessages messages;
        QueryRunner runner(clock, messages, work.path());

        // Without a converter the file goes to the shell as it stands, which reads nothing from it.
        runner.QryText = QStringLiteral(".schema");
        // With no converter, .schema of a CSV file prints nothing.
        runner.RunQry(csv, QueryRunner::Mode::Safe);
        QCOMPARE(runner.ReadWrkFil(runner.QryOutFil), QString());

        // The converter makes a table named after the file's base name, with untyped columns from
        // the header line.
        runner.setCsvConverter(&writeCsvDatabase);
        runner.RunQry(csv, QueryRunner::Mode::Safe);
        QCOMPARE(runner.ReadWrkFil(runner.QryOutFil),
                 QStringLiteral("CREATE TABLE IF NOT EXISTS \"Sales 2024\" ( \"region\", \"qty\" );\n"));
        // Numbers compare as numbers, as in a report (as text, "12" would come before "5").
        runner.QryText = QStringLiteral("select region from \"Sales 2024\" where qty > 5;");
        // A bare name is found in the work folder.
        runner.RunQry(QStringLiteral("Sales 2024.CSV"));
        QCOMPARE(runner.ReadWrkFil(runner.QryOutFil), QStringLiteral("south\n"));
        // A query that changes the data works on a copy: the file itself is never touched.
        runner.QryText = QStringLiteral("delete from \"Sales 2024\";");
        runner.RunQry(csv);
        // After the delete, the file's bytes are unchanged.
        QCOMPARE(readBytes(csv), content);
        // The command script names the data set as the caller gave it.
        QVERIFY(readBytes(work.filePath("ZQMrun.cmd")).startsWith("sqlite3 " + csv.toUtf8() + " <ZQMqry.sql"));
        QVERIFY(messages.shown.isEmpty());
    }

    void staleMarkerDoesNotEndTheWait()
    {
        QTemporaryDir work;
        // This sqlite3 takes 0.4 seconds before it answers.
        writeScript(work.filePath("sqlite3"), "sleep 0.4\necho finished\n");
        FakeClock clock;
        // A marker with the clock's name already exists before the run. If its presence alone
        // ended the wait, the output would be read before "finished" was written.
        QFile stale(work.filePath(QueryRunner::markerName(clock.now().time())));
        QVERIFY(stale.open(QIODevice::WriteOnly));
        stale.close();
        FakeMessages messages;
        QueryRunner runner(clock, messages, work.path());
        runner.RunQry(m_shop);
        QCOMPARE(runner.ReadWrkFil(runner.QryOutFil), QStringLiteral("finished\n"));
        QVERIFY(QFile::exists(work.filePath(runner.SemFil)));
    }

    void safeModeRefusesShellEscapes()
    {
        QTemporaryDir work;
        FakeClock clock;
        FakeMessages messages;
        QueryRunner runner(clock, messages, work.path());
        // .shell and .system are sqlite3 dot-commands that run host commands; Safe mode must stop
        // both.
        runner.QryText = QStringLiteral(".shell touch pwned\n.system touch pwned2");
        runner.RunQry(m_shop, QueryRunner::Mode::Safe);
        QVERIFY(!QFile::exists(work.filePath("pwned")));
        QVERIFY(!QFile::exists(work.filePath("pwned2")));
    }

    void timeLimitStopsTheShell()
    {
        QTemporaryDir work;
        // exec turns the script's process into sleep, so "partial" is written and then the run
        // hangs.
        writeScript(work.filePath("sqlite3"), "echo partial\nexec sleep 30\n");
        FakeClock clock;
        FakeMessages messages;
        QueryRunner runner(clock, messages, work.path());
        // The limit is 300 ms; the wait hook is counted each time it is called.
        runner.setTimeLimitMs(300);
        int waits = 0;
        runner.setWaitHook([&waits] { ++waits; });
        runner.RunQry(m_shop);
        // The message text is compared exactly, including the trailing blank.
        QCOMPARE(messages.shown, QStringList{QStringLiteral("over limit on finish cmd ")});
        // The partial output is not returned. The marker is absent because the script never
        // reached its echo line.
        QCOMPARE(runner.ReadWrkFil(runner.QryOutFil), QString());
        QVERIFY(waits > 0);
        QVERIFY(!QFile::exists(work.filePath(runner.SemFil)));
    }

    void missingShellIsReported()
    {
        QTemporaryDir work, folder, emptyPath;
        const QByteArray oldPath = qgetenv("PATH");
        // With PATH set to an empty folder and nothing in the program folder, bare sqlite3 cannot
        // be found. PATH is restored right after the run, before any check could return early.
        qputenv("PATH", emptyPath.path().toUtf8());
        FakeClock clock;
        FakeMessages messages;
        QueryRunner runner(clock, messages, work.path(), folder.path());
        runner.QryText = QStringLiteral(".schema");
        runner.RunQry(m_shop);
        qputenv("PATH", oldPath);
        // A missing shell is reported with code 3.
        QCOMPARE(messages.shown, QStringList{QStringLiteral("in getzqm err, err  3 0")});
        QCOMPARE(runner.ReadWrkFil(runner.QryOutFil), QString());
        // The script is still written before the shell fails.
        QVERIFY(QFile::exists(work.filePath("ZQMrun.cmd")));
    }

    void unwritableWorkFilesAreReportedAndRunGoesOn()
    {
        QTemporaryDir work;
        // A folder where the query file should be: it cannot be written, the later steps still run.
        QVERIFY(QDir(work.path()).mkdir(QStringLiteral("ZQMqry.sql")));
        FakeClock clock;
        FakeMessages messages;
        QueryRunner runner(clock, messages, work.path());
        runner.QryText = QStringLiteral(".schema");
        runner.RunQry(m_shop);
        QVERIFY(!messages.shown.isEmpty());
        // Code 1 is reported for the query file, yet the script is still written.
        QCOMPARE(messages.shown.first(), QStringLiteral("in getzqm err, err  1 0"));
        QVERIFY(QFile::exists(work.filePath("ZQMrun.cmd")));
    }

    void readWrkFil()
    {
        QTemporaryDir work;
        FakeClock clock;
        FakeMessages messages;
        QueryRunner runner(clock, messages, work.path());
        // A missing file and an empty name both give an empty string.
        QCOMPARE(runner.ReadWrkFil(QStringLiteral("missing.txt")), QString());
        QCOMPARE(runner.ReadWrkFil(QString()), QString());
        QFile empty(work.filePath("empty.txt"));
        QVERIFY(empty.open(QIODevice::WriteOnly));
        empty.close();
        QCOMPARE(runner.ReadWrkFil(QStringLiteral("empty.txt")), QString());
        QFile full(work.filePath("full.txt"));
        QVERIFY(full.open(QIODevice::WriteOnly));
        // The lone byte 0xE9 is not valid UTF-8 and comes back as the character 0xDCE9. CRLF is
        // kept, and a full path works as well as a name in the work folder.
        full.write("one\r\ntwo \xe9\r\n");
        full.close();
        QCOMPARE(runner.ReadWrkFil(work.filePath("full.txt")), QStringLiteral("one\r\ntwo ") + QChar(0xDCE9) + QStringLiteral("\r\n"));
    }

    void killWorkDeletesOutputAndOwnMarkersOnly()
    {
        QTemporaryDir work;
        FakeClock clock;
        FakeMessages messages;
        QueryRunner runner(clock, messages, work.path());
        // Only x followed by six characters and .sem counts as a marker: "x1.sem", the other text
        // file and the .bak copy must stay.
        const QStringList files{"x123456.sem", "x1.sem", "xabcdef.sem", "notes.txt", "x123456.sem.bak"};
        for (const QString &name : files) {
            QFile f(work.filePath(name));
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        // Before any run, KillWork removes only x123456.sem.
        runner.KillWork(); // before any query: no output file name yet
        QVERIFY(!QFile::exists(work.filePath("x123456.sem")));
        for (const QString &name : files.mid(1))
            QVERIFY2(QFile::exists(work.filePath(name)), qPrintable(name));

        runner.QryText = QStringLiteral(".schema");
        runner.RunQry(m_shop);
        // The second run, one second later, writes x381405.sem. KillWork then removes both markers
        // and the output but keeps the query and script files.
        clock.time = clock.time.addSecs(1);
        runner.RunQry(m_shop);
        runner.KillWork();
        QVERIFY(!QFile::exists(work.filePath("ZQMrun.txt")));
        QVERIFY(!QFile::exists(work.filePath("x371405.sem")));
        QVERIFY(!QFile::exists(work.filePath("x381405.sem")));
        QVERIFY(QFile::exists(work.filePath("ZQMqry.sql")));
        QVERIFY(QFile::exists(work.filePath("ZQMrun.cmd")));
    }
};

QTEST_GUILESS_MAIN(TestQueryRunner)
#include "tst_queryrunner.moc"
