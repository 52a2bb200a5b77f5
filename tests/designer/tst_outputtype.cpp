/*
 * Drives the designer's output type button through a KelvoRig and checks what each mode shows.
 * Each test starts a rig, clicks TypeOut to switch between text and HTML output, and then reads
 * the widgets, the fake dialog and launcher records, and the window's outputType and def.
 * checkMode is the shared check after every switch: the page size fields show only for text
 * output, and the decoration fields only for HTML.
 */
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "designer/kelvorig.h"
#include "designer/outputtype.h"
#include "designer/qtports.h"

namespace {

// Fields that must show in text mode and hide in HTML mode.
const QStringList PageSize{"LblRecSet_11", "LblRecSet_14", "LblRecSet_15", "TxtPgLen", "TxtLinPg", "TxtLinWid"};
// The opposite group: the logo and background boxes, their labels and their choosers, shown only
// in HTML mode.
const QStringList Decorations{"LblRecSet_13", "LblRecSet_39", "txtLogo", "txtBackGrnd", "GetFile_2", "GetFile_3"};

/// Checks the look of one mode: which group shows, the caption, the tooltip and the flag.
void checkMode(const KelvoRig &rig, bool html)
{
    for (const QString &name : PageSize)
        QVERIFY2(rig.shown(name) == !html, qPrintable(name));
    for (const QString &name : Decorations)
        QVERIFY2(rig.shown(name) == html, qPrintable(name));
    auto *button = rig.find<QPushButton>(QStringLiteral("TypeOut"));
    QCOMPARE(button->text(), html ? QStringLiteral("Creating Html Output") : QStringLiteral("Creating Text Output"));
    QCOMPARE(button->toolTip(),
             html ? QStringLiteral("Click to change to text output.") : QStringLiteral("Click to change to HTML output."));
    // The stored flag is compared as well, so the widgets and the output type model must agree
    // after each click.
    QCOMPARE(rig.window->outputType().HtmlOut(), html);
}

} // namespace

class TestOutputType : public QObject
{
    Q_OBJECT

private slots:
    void twoClicksReturnToTheStart()
    {
        KelvoRig rig;
        rig.start();
        // A value typed before any switch, so that the end of the test can show that hiding the
        // field keeps it.
        rig.enter(QStringLiteral("TxtLinPg"), QStringLiteral("40"));
        // A fresh rig starts in text mode; each click on TypeOut flips the mode once.
        checkMode(rig, false);
        auto *button = rig.find<QPushButton>(QStringLiteral("TypeOut"));
        QTest::mouseClick(button, Qt::LeftButton);
        checkMode(rig, true);
        QTest::mouseClick(button, Qt::LeftButton);
        checkMode(rig, false);
        // Hiding the page size fields changes no value.
        QCOMPARE(rig.find(QStringLiteral("TxtLinPg"))->text(), QStringLiteral("40"));
        QCOMPARE(rig.window->def().LinPg, QStringLiteral("40"));
    }

    void choosersKeepTheirPaths_data()
    {
        QTest::addColumn<QString>("chooser");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("filters");
        // Each row pairs a chooser label with the box it fills and the filter text its open dialog
        // must receive.
        QTest::newRow("logo") << "GetFile_2" << "txtLogo"
                              << "Logo Grafic Files (*.ico *.gif *.jpg *.bmp *.wmf);;All files (*)";
        QTest::newRow("background") << "GetFile_3" << "txtBackGrnd"
                                    << "Background Grafic Files (*.bmp *.gif *.jpg *.wmf);;All files (*)";
    }
    void choosersKeepTheirPaths()
    {
        QFETCH(QString, chooser);
        QFETCH(QString, box);
        QFETCH(QString, filters);
        KelvoRig rig;
        rig.start();
        auto *button = rig.find<QPushButton>(QStringLiteral("TypeOut"));
        QTest::mouseClick(button, Qt::LeftButton);
        const QString path = rig.work.filePath(QStringLiteral("logo.gif"));
        // The fake open dialog answers with queued paths in order; only one is queued, so only the
        // first chooser click returns a path.
        rig.dialogs.openAnswers << path;
        QTest::mouseClick(rig.find<QLabel>(chooser), Qt::LeftButton);
        QCOMPARE(qtFilterText(rig.dialogs.lastFilters), filters);
        QCOMPARE(rig.find(box)->text(), path);

        // Two clicks hide the decoration fields and then show them again; the chosen path must
        // survive both.
        QTest::mouseClick(button, Qt::LeftButton);
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(rig.find(box)->text(), path);

        // The queue is now empty, so the dialog acts as cancelled: it still counts as opened, and
        // the box keeps its earlier path.
        QTest::mouseClick(rig.find<QLabel>(chooser), Qt::LeftButton); // cancelled
        QCOMPARE(rig.dialogs.opened, 2);
        QCOMPARE(rig.find(box)->text(), path);
    }

    void labelDoubleClicksOpenThePicture_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("logo");
        QTest::addColumn<QStringList>("opened");
        // An empty logo path is still handed to the launcher, as an empty string, rather than
        // being skipped.
        QTest::newRow("logo, empty path") << "LblRecSet_13" << "" << QStringList{""};
        QTest::newRow("logo") << "LblRecSet_13" << "/pics/logo.gif" << QStringList{"/pics/logo.gif"};
        // The background label opens the background box's path, whatever the logo box holds.
        QTest::newRow("background") << "LblRecSet_39" << "/pics/logo.gif" << QStringList{"/pics/back.jpg"};
        // A label outside the two decorations launches nothing.
        QTest::newRow("any other label") << "LblRecSet_36" << "/pics/logo.gif" << QStringList{};
    }
    void labelDoubleClicksOpenThePicture()
    {
        QFETCH(QString, label);
        QFETCH(QString, logo);
        QFETCH(QStringList, opened);
        KelvoRig rig;
        rig.start();
        QTest::mouseClick(rig.find<QPushButton>(QStringLiteral("TypeOut")), Qt::LeftButton);
        rig.find(QStringLiteral("txtLogo"))->setText(logo);
        rig.find(QStringLiteral("txtBackGrnd"))->setText(QStringLiteral("/pics/back.jpg"));
        QTest::mouseDClick(rig.find<QLabel>(label), Qt::LeftButton);
        QCOMPARE(rig.launcher.opened, opened);
        // In no row, the empty path included, may a message box show.
        QVERIFY(rig.messages.shown.isEmpty());
    }
};

QTEST_MAIN(TestOutputType)
#include "tst_outputtype.moc"
