/*
 * Tests the command-line splitter SplitTokens and parseStartupArgs, which turns a startup line
 * into a picture path and an optional label colour. The splitter cases check three things: the
 * text is trimmed in place, entries are filled from index 1, and index 0 and every unused entry
 * stay empty. Quotes give no protection from a comma. The startup cases build a scratch program
 * folder holding three picture files, so a relative name becomes a picture only when that file
 * exists there.
 */
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "app/cmdline.h"

class TestCmdLine : public QObject
{
    Q_OBJECT

private slots:
    void splitTokens_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("count");
        QTest::addColumn<QStringList>("tokens");
        QTest::newRow("empty") << "" << 0 << QStringList{};
        QTest::newRow("blanks") << "   " << 0 << QStringList{};
        QTest::newRow("one") << "pic.bmp" << 1 << QStringList{"pic.bmp"};
        QTest::newRow("two") << "pic.bmp,255" << 2 << QStringList{"pic.bmp", "255"};
        QTest::newRow("leading comma") << ",255" << 2 << QStringList{"", "255"};
        QTest::newRow("double comma") << "a,,b" << 3 << QStringList{"a", "", "b"};
        QTest::newRow("trailing comma") << "a," << 2 << QStringList{"a", ""};
        // Only the whole text is trimmed, so " a , b " keeps the blank after a and the one before
        // b.
        QTest::newRow("blanks kept near comma") << " a , b " << 2 << QStringList{"a ", " b"};
        QTest::newRow("quotes do not protect") << "\"a,b\"" << 2 << QStringList{"\"a", "b\""};
    }
    void splitTokens()
    {
        QFETCH(QString, text);
        QFETCH(int, count);
        QFETCH(QStringList, tokens);
        CmdArgs args;
        const QString original = text;
        QCOMPARE(SplitTokens(text, args, QStringLiteral(",")), count);
        // The text argument is changed in place to its trimmed form.
        QCOMPARE(text, original.trimmed());
        QVERIFY(args[0].isEmpty());
        for (int i = 0; i < tokens.size(); ++i)
            QCOMPARE(args[size_t(i + 1)], tokens.at(i));
        for (size_t i = size_t(tokens.size()) + 1; i < args.size(); ++i)
            QVERIFY(args[i].isEmpty());
    }

    // A token is appended to what its entry already holds, so the pre-set x becomes xy; a comma
    // still splits when the separator set is ",;".
    void splitTokensAppendsAndKeepsWithinRoom()
    {
        CmdArgs args;
        args[1] = QStringLiteral("x");
        QString text = QStringLiteral("y,z");
        QCOMPARE(SplitTokens(text, args, QStringLiteral(",;")), 2);
        QCOMPARE(args[1], QStringLiteral("xy"));

        CmdArgs many;
        QString commas(150, u',');
        commas.prepend(u'a');
        commas.append(u'b');
        // 150 commas between a and b make 151 tokens, which is the count returned; the first token
        // is a.
        QCOMPARE(SplitTokens(commas, many, QStringLiteral(",")), 151);
        QCOMPARE(many[1], QStringLiteral("a"));
    }

    void startupArgs_data()
    {
        QTest::addColumn<QString>("commandLine");
        QTest::addColumn<QString>("picture"); // relative to the program folder; empty: none
        QTest::addColumn<bool>("hasColour");
        QTest::addColumn<int>("colour");
        QTest::newRow("nothing") << "" << "" << false << 0;
        QTest::newRow("colour only") << ",255" << "" << true << 255;
        QTest::newRow("bare name under program folder") << "back.bmp" << "back.bmp" << false << 0;
        QTest::newRow("quoted with blanks") << "\"my pics/back drop.bmp\",65280" << "my pics/back drop.bmp" << true << 65280;
        QTest::newRow("only colon first is relative") << ":back.bmp" << ":back.bmp" << false << 0;
        QTest::newRow("missing file") << "nothere.bmp,16711680" << "" << true << 16711680;
        // The comma ends the first token at my, which names no file, so there is no picture;
        // pics/back.bmp is then read as the colour, giving 0.
        QTest::newRow("comma in path cuts it") << "my,pics/back.bmp" << "" << true << 0;
        QTest::newRow("blank first token") << "   ,12" << "" << true << 12;
        QTest::newRow("blank colour reads 0") << "back.bmp,   ,x" << "back.bmp" << true << 0;
        QTest::newRow("word colour reads 0") << ",red" << "" << true << 0;
        // 2.5 rounds to its even neighbour 2, not up to 3.
        QTest::newRow("half to even") << ",2.5" << "" << true << 2;
        QTest::newRow("third token ignored") << "back.bmp,1,2,3" << "back.bmp" << true << 1;
        // A number too large for a colour gives no colour at all, unlike a word, which reads 0.
        QTest::newRow("out of range colour") << ",99999999999" << "" << false << 0;
        QTest::newRow("negative colour") << ",-1" << "" << true << -1;
    }
    void startupArgs()
    {
        QFETCH(QString, commandLine);
        QFETCH(QString, picture);
        QFETCH(bool, hasColour);
        QFETCH(int, colour);
        QTemporaryDir folder;
        // The files hold only BM, since the cases need them only to exist. One name begins with a
        // colon and one lies under a folder whose name has a blank.
        QDir(folder.path()).mkpath(QStringLiteral("my pics"));
        for (const QString &name :
             {QStringLiteral("back.bmp"), QStringLiteral(":back.bmp"), QStringLiteral("my pics/back drop.bmp")}) {
            QFile f(folder.path() + u'/' + name);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("BM");
        }
        const StartupArgs args = parseStartupArgs(commandLine, folder.path());
        // A found picture comes back as the program folder, a slash and the relative name; when
        // nothing is found, the path is a null string.
        QCOMPARE(args.picturePath, picture.isEmpty() ? QString() : folder.path() + u'/' + picture);
        QCOMPARE(args.labelColour.has_value(), hasColour);
        if (hasColour)
            QCOMPARE(*args.labelColour, colour);
    }

    void absolutePictureIsTakenAsIs()
    {
        QTemporaryDir elsewhere;
        const QString path = elsewhere.filePath(QStringLiteral("logo.png"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        // A quoted absolute path is kept as it is, even when the program folder given does not
        // exist.
        QCOMPARE(parseStartupArgs(u'"' + path + u'"', QStringLiteral("/nonexistent")).picturePath, path);
    }
};

QTEST_GUILESS_MAIN(TestCmdLine)
#include "tst_cmdline.moc"
