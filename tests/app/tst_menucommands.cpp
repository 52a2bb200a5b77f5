/*
 * Tests the menu commands against recording fakes: where the help document is looked for, how
 * ShowHelp hands it to the pagevue viewer or the desktop, how RunReport starts the kelvo runtime,
 * and the text of the About message. Each case builds its folders under a temporary directory with
 * empty files, since the lookup depends only on whether a file is there. The launcher fake keeps
 * started programs with their arguments apart from documents opened by the desktop. The message
 * fake keeps every message shown.
 */
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "app/menucommands.h"
#include "fakes/fakeports.h"
#include "fakes/fakewindowports.h"

namespace {

/// Makes an empty file (and its folders) under root.
void touch(const QString &root, const QString &relative)
{
    // Parent folders are made first so that a relative path with folders can be opened; opening
    // for writing creates the file empty.
    const QString path = root + u'/' + relative;
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    f.open(QIODevice::WriteOnly);
}

} // namespace

class TestMenuCommands : public QObject
{
    Q_OBJECT

private slots:
    // The help document is the first place that holds a file, in the order: PDF beside the
    // program, PDF in docs/, HTML beside, HTML in docs/, then an installed program's share folder.
    void helpLookupOrder_data()
    {
        // The prefix is the parent of bin, so an installed program's documents sit under
        // share/doc/orlo beside bin.
        QTest::addColumn<QStringList>("files");    // relative to the prefix; the program is in bin/
        QTest::addColumn<QString>("expected");      // relative to the prefix; empty: none found
        QTest::newRow("nothing") << QStringList{} << "";
        QTest::newRow("all four: the PDF beside")
            << QStringList{"bin/Helvarn.pdf", "bin/docs/Helvarn.pdf", "bin/Helvarn.htm", "bin/docs/Helvarn.htm"}
            << "bin/Helvarn.pdf";
        QTest::newRow("a PDF in docs beats HTML beside")
            << QStringList{"bin/docs/Helvarn.pdf", "bin/Helvarn.htm", "bin/docs/Helvarn.htm"} << "bin/docs/Helvarn.pdf";
        QTest::newRow("HTML beside beats HTML in docs") << QStringList{"bin/Helvarn.htm", "bin/docs/Helvarn.htm"}
                                                       << "bin/Helvarn.htm";
        QTest::newRow("only HTML in docs") << QStringList{"bin/docs/Helvarn.htm"} << "bin/docs/Helvarn.htm";
        // A folder named Helvarn.pdf exists but is passed over because it is not a file.
        QTest::newRow("a folder of that name is no document")
            << QStringList{"bin/Helvarn.pdf/x", "bin/docs/Helvarn.htm"} << "bin/docs/Helvarn.htm";
        QTest::newRow("installed: the shared PDF")
            << QStringList{"share/doc/orlo/Helvarn.htm", "share/doc/orlo/Helvarn.pdf"} << "share/doc/orlo/Helvarn.pdf";
        QTest::newRow("installed: the shared HTML") << QStringList{"share/doc/orlo/Helvarn.htm"}
                                                    << "share/doc/orlo/Helvarn.htm";
        // Even the last place beside the program wins over the shared folder.
        QTest::newRow("beside the program beats the shared folder")
            << QStringList{"share/doc/orlo/Helvarn.pdf", "bin/docs/Helvarn.htm"} << "bin/docs/Helvarn.htm";
        // Names must match in letter case and extension exactly: helvarn.pdf and Helvarn.html are
        // not taken.
        QTest::newRow("other names are not taken") << QStringList{"bin/helvarn.pdf", "bin/Helvarn.html"} << "";
    }
    void helpLookupOrder()
    {
        QFETCH(QStringList, files);
        QFETCH(QString, expected);
        QTemporaryDir prefix;
        QDir().mkpath(prefix.filePath(QStringLiteral("bin")));
        for (const QString &f : files)
            touch(prefix.path(), f);
        // The program folder handed in is the bin folder itself, not a program file.
        const QString program = prefix.filePath(QStringLiteral("bin"));
        QCOMPARE(findHelpDocument(program), expected.isEmpty() ? QString() : prefix.filePath(expected));

        FakeLauncher launcher;
        FakeMessages messages;
        // No pagevue lies in bin, so ShowHelp asks the desktop to open what was found, and does
        // nothing when nothing was found.
        MenuCommands(launcher, messages, program).ShowHelp();
        QCOMPARE(launcher.opened, expected.isEmpty() ? QStringList{} : QStringList{prefix.filePath(expected)});
        QVERIFY(launcher.starts.isEmpty());
        QVERIFY(messages.shown.isEmpty()); // nothing found: no message either
    }

    void sharedFolderOnlyForAnInstalledProgram()
    {
        // A program folder not named bin has no prefix to look under.
        QTemporaryDir prefix;
        // Only a folder named bin has its parent taken as the prefix. A folder named build leaves
        // four places: the two beside it and the two in docs.
        QDir().mkpath(prefix.filePath(QStringLiteral("build")));
        touch(prefix.path(), QStringLiteral("share/doc/orlo/Helvarn.htm"));
        QCOMPARE(findHelpDocument(prefix.filePath(QStringLiteral("build"))), QString());
        QCOMPARE(helpDocumentPlaces(prefix.filePath(QStringLiteral("build"))).size(), 4);
    }

    void viewerGetsWhateverDocumentWasFound_data()
    {
        QTest::addColumn<QString>("document");
        QTest::addColumn<bool>("viewerStarts");
        QTest::newRow("PDF to the viewer") << "Helvarn.pdf" << true;
        QTest::newRow("HTML to the viewer") << "docs/Helvarn.htm" << true;
        QTest::newRow("a viewer that fails: the desktop opens it") << "Helvarn.pdf" << false;
    }
    void viewerGetsWhateverDocumentWasFound()
    {
        QFETCH(QString, document);
        QFETCH(bool, viewerStarts);
        QTemporaryDir program;
        touch(program.path(), document);
        // An empty file named pagevue in the program folder is enough for ShowHelp to start it as
        // the viewer.
        touch(program.path(), QStringLiteral("pagevue"));
        FakeLauncher launcher;
        launcher.startSucceeds = viewerStarts;
        FakeMessages messages;
        MenuCommands(launcher, messages, program.path()).ShowHelp();
        const QString doc = program.filePath(document);
        // The viewer is started once, with the document's full path as its only argument,
        // whichever kind of document was found.
        QCOMPARE(launcher.starts, (QList<QStringList>{{program.filePath(QStringLiteral("pagevue")), doc}}));
        // When the viewer fails to start, the same document goes to the desktop, and still no
        // message is shown.
        QCOMPARE(launcher.opened, viewerStarts ? QStringList{} : QStringList{doc});
        QVERIFY(messages.shown.isEmpty());
    }

    void runtimeStartKeepsThePathWhole_data()
    {
        QTest::addColumn<QString>("rptPath");
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("plain") << "/r/sales.rpt" << QStringList{"/r/sales.rpt"};
        // The path is handed over as one argument, so its blanks never split it.
        QTest::newRow("blanks stay in one argument") << "/my reports/q 1.rpt" << QStringList{"/my reports/q 1.rpt"};
        // An empty path starts kelvo with no argument at all, rather than with an empty one.
        QTest::newRow("nothing saved yet: no argument") << "" << QStringList{};
    }
    void runtimeStartKeepsThePathWhole()
    {
        QFETCH(QString, rptPath);
        QFETCH(QStringList, arguments);
        FakeLauncher launcher;
        FakeMessages messages;
        MenuCommands(launcher, messages, QStringLiteral("/opt/orlo/bin")).RunReport(rptPath);
        // kelvo is looked for in the program folder given to MenuCommands.
        QCOMPARE(launcher.starts, (QList<QStringList>{QStringList{QStringLiteral("/opt/orlo/bin/kelvo")} + arguments}));
        QVERIFY(messages.shown.isEmpty());
    }

    void runtimeThatWillNotStartIsNamed()
    {
        FakeLauncher launcher;
        launcher.startSucceeds = false;
        FakeMessages messages;
        MenuCommands(launcher, messages, QStringLiteral("/opt/orlo/bin")).RunReport(QStringLiteral("/r/a.rpt"));
        // A failed start shows one message that names the full runtime path.
        QCOMPARE(messages.shown,
                 QStringList{QStringLiteral("Cannot find the report generator runtime /opt/orlo/bin/kelvo")});
    }

    void aboutLines()
    {
        FakeLauncher launcher;
        FakeMessages messages;
        MenuCommands(launcher, messages, QString()).ShowAbout();
        QCOMPARE(messages.shown.size(), 1);
        const QString text = messages.shown.first();
        QVERIFY(!text.endsWith(u'\n'));
        const QStringList lines = text.split(u'\n');
        // The About text is one message of 16 lines joined by LF, with no LF at the end.
        QCOMPARE(lines.size(), 16);
        QCOMPARE(lines[0], QStringLiteral("           Orlo Columnar Report Generator Beta V6.04.16 041911"));
        // The second and third lines are indented by exactly 8 and 2 blanks; their words are not
        // fixed here.
        QVERIFY(lines[1].startsWith(QString(8, u' ')) && lines[1].at(8) != u' ');
        QVERIFY(lines[2].startsWith(QString(2, u' ')) && lines[2].at(2) != u' ');
        QCOMPARE(lines[3], QString());
        QCOMPARE(lines[4], QStringLiteral("Columnar report generator Orlo SQLite data base systems."));
        QCOMPARE(lines[5], QStringLiteral("Creates reports from database tables or from comma separated files(.csv)."));
        QCOMPARE(lines[6], QStringLiteral("Feedback, critique and investment is eagerly sought"));
        QCOMPARE(lines[7], QString());
        QCOMPARE(lines[8], QStringLiteral("Works with Win95-32, Windows 98, Windows XP, Windows Vista, Win7."));
        QCOMPARE(lines[9], QString());
        // The last six lines only have to hold some text; the failure message gives the line's
        // number counted from 1.
        for (int i = 10; i < 16; ++i)
            QVERIFY2(!lines[i].trimmed().isEmpty(), qPrintable(QString::number(i + 1)));
        QVERIFY(text.contains(QStringLiteral("README")));
    }
};

QTEST_GUILESS_MAIN(TestMenuCommands)
#include "tst_menucommands.moc"
