#include "IconComparison.h"

#include "resources/Resources.h"
#include "vrn/plugin/PictureReadAhead.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QtTest>

using Morvanth::Vrn::Plugin::PictureReadAhead;

namespace {

const QString g_cWelcome = QStringLiteral(":/morvanth/vrn/welcome/res/welcome%1.png");
const QString g_cNew = QStringLiteral(":/morvanth/vrn/welcome/res/new.png");
const QString g_cOpen = QStringLiteral(":/morvanth/vrn/welcome/res/open.png");
const QString g_cBanner = QStringLiteral(":/morvanth/res/tbanner.png");

QIcon plainIcon(const QStringList& in_cPaths)
{
    QIcon cIcon;
    for (const QString& cPath : in_cPaths)
        cIcon.addFile(cPath);
    return cIcon;
}

} // namespace

class TestPictureReadAhead : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void sameAsPlain_data();
    void sameAsPlain();
    void diskFileReadWhenAsked();
    void readAheadTaken();
    void plainAfterEnd();
};

void TestPictureReadAhead::initTestCase()
{
    Morvanth::Vrn::Plugin::registerResources();
}

void TestPictureReadAhead::sameAsPlain_data()
{
    QTest::addColumn<QStringList>("paths");
    QTest::newRow("three sizes") << QStringList{g_cWelcome.arg(32), g_cWelcome.arg(64), g_cWelcome.arg(128)};
    QTest::newRow("one") << QStringList{g_cNew};
    QTest::newRow("opaque") << QStringList{g_cBanner};
    QTest::newRow("logo") << QStringList{QStringLiteral(":/morvanth/res/logo.png")};
    // QIcon::addFile keeps both images of one size, in order.
    QTest::newRow("same file twice") << QStringList{g_cNew, g_cNew};
    QTest::newRow("same size") << QStringList{g_cOpen, g_cNew};
    QTest::newRow("one missing") << QStringList{g_cOpen, QStringLiteral(":/no/such/picture.png")};
    QTest::newRow("does not decode") << QStringList{QStringLiteral(":/test/broken.png")};
    QTest::newRow("not a picture") << QStringList{QStringLiteral(":/morvanth/vrn/welcome/tile.html")};
    QTest::newRow("not read ahead") << QStringList{QStringLiteral(":/morvanth/res/question.png")};
    QTest::newRow("none") << QStringList();
}

// Every path of the rows but the last two is read ahead.
void TestPictureReadAhead::sameAsPlain()
{
    QFETCH(QStringList, paths);
    PictureReadAhead cReadAhead;
    cReadAhead.start({g_cWelcome.arg(32), g_cWelcome.arg(64), g_cWelcome.arg(128), g_cNew, g_cOpen, g_cBanner,
                      QStringLiteral(":/morvanth/res/logo.png"), QStringLiteral(":/no/such/picture.png"),
                      QStringLiteral(":/test/broken.png"), QStringLiteral(":/morvanth/vrn/welcome/tile.html")});
    // Taking the icon waits for the read-ahead: the plain reading below does not run beside it.
    const QIcon cIcon = PictureReadAhead::icon(paths);
    IconComparison::compare(cIcon, plainIcon(paths));
    if (paths.size() == 1)
        IconComparison::compare(PictureReadAhead::icon(paths.first()), QIcon(paths.first()));
}

// A file on disk may change after the read-ahead started: it is read when the icon is made, as QIcon reads it.
void TestPictureReadAhead::diskFileReadWhenAsked()
{
    QTemporaryDir cFolder;
    const QString cPath = cFolder.filePath(QStringLiteral("picture.png"));
    IconComparison::writePicture(cPath, Qt::red);
    PictureReadAhead cReadAhead;
    cReadAhead.start({cPath});
    QCOMPARE(PictureReadAhead::icon(g_cNew).availableSizes().size(), 1); // the read-ahead has ended
    IconComparison::writePicture(cPath, Qt::blue);
    const QIcon cIcon = PictureReadAhead::icon(cPath);
    QCOMPARE(cIcon.pixmap(16).toImage().pixelColor(8, 8), QColor(Qt::blue));
    IconComparison::compare(cIcon, QIcon(cPath));
}

// The icon comes from what the thread read: the resource itself is not read again.
void TestPictureReadAhead::readAheadTaken()
{
    const QImage cExpected = QIcon(g_cBanner).pixmap(600, 80).toImage();
    {
        PictureReadAhead cReadAhead;
        cReadAhead.start({g_cBanner});
        QCOMPARE(PictureReadAhead::icon(g_cNew).availableSizes().size(), 1);
        Morvanth::Vrn::Plugin::unregisterResources();
        const QIcon cIcon = PictureReadAhead::icon(g_cBanner);
        Morvanth::Vrn::Plugin::registerResources();
        QCOMPARE(cIcon.pixmap(600, 80).toImage(), cExpected);
    }
    Morvanth::Vrn::Plugin::unregisterResources();
    const QIcon cAfter = PictureReadAhead::icon(g_cBanner);
    Morvanth::Vrn::Plugin::registerResources();
    QVERIFY(cAfter.availableSizes().isEmpty());
}

// Icons asked for after the read-ahead ended, or of a second one, are made as before.
void TestPictureReadAhead::plainAfterEnd()
{
    auto pFirst = std::make_unique<PictureReadAhead>();
    pFirst->start({g_cNew});
    {
        PictureReadAhead cSecond;
        cSecond.start({g_cOpen});
        IconComparison::compare(PictureReadAhead::icon(g_cNew), QIcon(g_cNew));
        IconComparison::compare(PictureReadAhead::icon(g_cOpen), QIcon(g_cOpen));
    }
    IconComparison::compare(PictureReadAhead::icon(g_cNew), QIcon(g_cNew));
    pFirst.reset();
    IconComparison::compare(PictureReadAhead::icon(g_cNew), QIcon(g_cNew));
}

QTEST_MAIN(TestPictureReadAhead)
#include "tst_picturereadahead.moc"
