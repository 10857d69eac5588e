#include "vrn/debugger/DebugActions.h"
#include "vrn/debugger/LazyIconEngine.h"
#include "vrn/plugin/PictureReadAhead.h"

#include "IconComparison.h"

#include "resources/Resources.h"

#include <QAction>
#include <QApplication>
#include <QIcon>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QtTest>

using Morvanth::Vrn::Debugger::DebugActions;
using Morvanth::Vrn::Debugger::LazyIconEngine;

namespace {

const QIcon::Mode g_aModes[] = {QIcon::Normal, QIcon::Disabled, QIcon::Active, QIcon::Selected};
const QIcon::State g_aStates[] = {QIcon::Off, QIcon::On};

QImage painted(const QIcon& in_cIcon, const QRect& in_cRect, Qt::Alignment in_nAlign, QIcon::Mode in_nMode)
{
    return IconComparison::painted(in_cIcon, in_cRect, in_nAlign, in_nMode, QSize(40, 30));
}

} // namespace

class TestLazyIconEngine : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void sameAsPlain_data();
    void sameAsPlain();
    void readOnFirstNeed();
    void changedCopy();
    void diskFileReadAtOnce();
};

void TestLazyIconEngine::initTestCase()
{
    Morvanth::Vrn::Plugin::registerResources();
}

// Every icon of the debugger's table, a missing resource and no name at all.
void TestLazyIconEngine::sameAsPlain_data()
{
    QTest::addColumn<QString>("path");
    for (int i = 0; i < DebugActions::iconCount; ++i)
        QTest::newRow(DebugActions::icons()[i].path) << QString::fromLatin1(DebugActions::icons()[i].path);
    QTest::newRow("missing") << QStringLiteral(":/morvanth/vrn/debugger/res/no_such_icon.png");
    QTest::newRow("does not decode") << QStringLiteral(":/test/broken.png");
    QTest::newRow("empty") << QString();
}

void TestLazyIconEngine::sameAsPlain()
{
    QFETCH(QString, path);
    const QIcon cPlain(path);
    const QIcon cLazy = LazyIconEngine::icon(path);
    QCOMPARE(cLazy.isNull(), cPlain.isNull());
    QCOMPARE(cLazy.name(), cPlain.name());
    for (QIcon::Mode nMode : g_aModes) {
        for (QIcon::State nState : g_aStates) {
            QCOMPARE(cLazy.availableSizes(nMode, nState), cPlain.availableSizes(nMode, nState));
            for (int nSize : {8, 16, 24, 31, 64}) {
                QCOMPARE(cLazy.actualSize(QSize(nSize, nSize), nMode, nState),
                         cPlain.actualSize(QSize(nSize, nSize), nMode, nState));
                QCOMPARE(cLazy.pixmap(nSize, nMode, nState).toImage(), cPlain.pixmap(nSize, nMode, nState).toImage());
            }
        }
        for (const Qt::Alignment nAlign : {Qt::Alignment(Qt::AlignCenter), Qt::AlignLeft | Qt::AlignBottom})
            QCOMPARE(painted(cLazy, QRect(3, 2, 30, 20), nAlign, nMode), painted(cPlain, QRect(3, 2, 30, 20), nAlign, nMode));
    }
    // The same when the picture was read ahead.
    Morvanth::Vrn::Plugin::PictureReadAhead cReadAhead;
    cReadAhead.start({path});
    IconComparison::compare(LazyIconEngine::icon(path), QIcon(path));
}

// Copies and an action share the one engine; the image is read when first asked about, but for the null
// test (a tool button asks it while it is hidden).
void TestLazyIconEngine::readOnFirstNeed()
{
    auto* pEngine = new LazyIconEngine(QString::fromLatin1(DebugActions::icons()[0].path));
    const QIcon cIcon(pEngine);
    QAction cAction;
    cAction.setIcon(cIcon);
    const QIcon cCopy = cAction.icon();
    QVERIFY(!pEngine->isLoaded());
    QVERIFY(!cCopy.isNull());
    QVERIFY(!pEngine->isLoaded());
    QCOMPARE(cCopy.availableSizes().size(), 1);
    QVERIFY(pEngine->isLoaded());
    QCOMPARE(cCopy.pixmap(16).toImage(), QIcon(QString::fromLatin1(DebugActions::icons()[0].path)).pixmap(16).toImage());
}

// A copy that gets another image detaches from the shared icon, loaded or not, as a plain icon's copy does.
void TestLazyIconEngine::changedCopy()
{
    QPixmap cRed(24, 24);
    cRed.fill(Qt::red);
    for (bool bLoadFirst : {false, true}) {
        const QString cPath = QString::fromLatin1(DebugActions::icons()[3].path);
        const QIcon cLazy = LazyIconEngine::icon(cPath);
        const QIcon cPlain(cPath);
        if (bLoadFirst)
            QVERIFY(!cLazy.isNull());
        QIcon cLazyCopy = cLazy;
        QIcon cPlainCopy = cPlain;
        cLazyCopy.addPixmap(cRed, QIcon::Active);
        cPlainCopy.addPixmap(cRed, QIcon::Active);
        QCOMPARE(cLazyCopy.pixmap(24, QIcon::Active).toImage(), cPlainCopy.pixmap(24, QIcon::Active).toImage());
        QCOMPARE(cLazy.pixmap(24, QIcon::Active).toImage(), cPlain.pixmap(24, QIcon::Active).toImage());
        QVERIFY(cLazy.pixmap(24, QIcon::Active).toImage() != cLazyCopy.pixmap(24, QIcon::Active).toImage());
    }
}

// A file on disk may change after the icon is made: it is read at once, as the plain icon reads it.
void TestLazyIconEngine::diskFileReadAtOnce()
{
    QTemporaryDir cFolder;
    const QString cPath = cFolder.filePath(QStringLiteral("icon.png"));
    IconComparison::writePicture(cPath, Qt::red);
    const QIcon cLazy = LazyIconEngine::icon(cPath);
    const QIcon cPlain(cPath);
    IconComparison::writePicture(cPath, Qt::blue);
    QCOMPARE(cLazy.pixmap(16).toImage().pixelColor(8, 8), QColor(Qt::red));
    QCOMPARE(cLazy.pixmap(16).toImage(), cPlain.pixmap(16).toImage());
}

QTEST_MAIN(TestLazyIconEngine)
#include "tst_lazyiconengine.moc"
