/*
 * Checks how Platform::LibraryLoader reads the names of needed libraries from a library file and
 * loads those that lie beside it. The kit forms a chain in which main needs mid and mid needs
 * base, and the expected counts follow from that chain. isInProcess asks from outside the loader
 * whether a library is mapped, so the tests see the real effect of loading and releasing.
 */
#include "platform/LibraryLoader.h"
#include "TestSupport.h"

#include <QTemporaryDir>
#include <QtTest>

#include <dlfcn.h>

namespace {

const QString g_cKit = QStringLiteral(ZELK_TESTLIBS_DIR);

// Builds a path without checking it: "main" gives libzelk_tl_main.so in the kit folder, and
// "missing" names a file the tests expect not to exist.
QString kitLibrary(const char* in_pName)
{
    return g_cKit + QStringLiteral("/libzelk_tl_") + QLatin1String(in_pName) + QStringLiteral(".so");
}

using TestSupport::isInProcess;

} // namespace

class TestLibraryLoader : public QObject
{
    Q_OBJECT

private slots:
    void neededLibraries_data();
    void neededLibraries();
    void loadsSiblingsUntilReleased();
    void skipsMissingAndLoadedSiblings();
};

void TestLibraryLoader::neededLibraries_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("prefix");
    QTest::addColumn<QStringList>("needed");
    // Direct needs only, in the order they are listed: base is needed by mid and so does not
    // appear here.
    QTest::newRow("library") << kitLibrary("main") << QByteArray() << QStringList{"libzelk_tl_mid.so", "libc.so.6"};
    QTest::newRow("one") << kitLibrary("mid") << QByteArray() << QStringList{"libzelk_tl_base.so"};
    QTest::newRow("none") << kitLibrary("base") << QByteArray() << QStringList{};
    QTest::newRow("missing") << kitLibrary("missing") << QByteArray() << QStringList{};
    QTest::newRow("text") << QStringLiteral(__FILE__) << QByteArray() << QStringList{};
    // 64 bytes is the size of a 64-bit ELF header, so the tables it points to lie beyond the end
    // of the copy.
    QTest::newRow("header only") << kitLibrary("main") << QByteArray::number(64) << QStringList{};
    QTest::newRow("cut after program headers") << kitLibrary("main") << QByteArray::number(1024) << QStringList{};
}

// "prefix" copies only that many bytes of the file, as a damaged library would have.
void TestLibraryLoader::neededLibraries()
{
    QFETCH(QString, path);
    QFETCH(QByteArray, prefix);
    QFETCH(QStringList, needed);
    // Declared outside the block below, because the cut copy must still exist when neededLibraries
    // reads it.
    QTemporaryDir cTemp;
    if (!prefix.isEmpty()) {
        QFile cSource(path);
        QVERIFY(cSource.open(QIODevice::ReadOnly));
        path = cTemp.filePath(QStringLiteral("cut.so"));
        QFile cCut(path);
        QVERIFY(cCut.open(QIODevice::WriteOnly));
        // The file object is closed at the end of this block, which flushes the bytes before the
        // copy is read.
        cCut.write(cSource.read(prefix.toInt()));
    }
    QCOMPARE(Platform::LibraryLoader::neededLibraries(path), needed);
}

void TestLibraryLoader::loadsSiblingsUntilReleased()
{
    QVERIFY(!isInProcess(kitLibrary("base")));
    {
        Platform::LibraryLoader cLoader;
        // Loads mid and, through it, base, which makes 2. The libc.so.6 that main also needs is
        // not counted, and main itself is not loaded.
        cLoader.loadSiblingsOf(kitLibrary("main"));
        QCOMPARE(cLoader.loadedCount(), 2);
        QVERIFY(isInProcess(kitLibrary("mid")));
        QVERIFY(isInProcess(kitLibrary("base")));
        QVERIFY(!isInProcess(kitLibrary("main")));

        void* pMain = dlopen(QFile::encodeName(kitLibrary("main")).constData(), RTLD_NOW);
        QVERIFY2(pMain, dlerror());
        // An open main would hold references to mid and base, so it has to be closed before
        // release() can take base out of the process.
        dlclose(pMain);
        cLoader.release();
        QCOMPARE(cLoader.loadedCount(), 0);
        QVERIFY(!isInProcess(kitLibrary("base")));
        // A released loader can be used again. From mid only base is needed, hence a count of 1.
        cLoader.loadSiblingsOf(kitLibrary("mid"));
        QCOMPARE(cLoader.loadedCount(), 1);
    }
    // The second load was not released by hand, so the loader's destructor must have done it.
    QVERIFY(!isInProcess(kitLibrary("base")));
}

void TestLibraryLoader::skipsMissingAndLoadedSiblings()
{
    Platform::LibraryLoader cLoader;
    cLoader.loadSiblingsOf(kitLibrary("orphan"));
    QCOMPARE(cLoader.loadedCount(), 0);

    // A copy of the kit in another folder: base is in the process already (same soname), so only mid loads.
    QTemporaryDir cTemp;
    for (const char* pName : {"main", "mid", "base"})
        QVERIFY(QFile::copy(kitLibrary(pName), cTemp.filePath(QFileInfo(kitLibrary(pName)).fileName())));
    void* pBase = dlopen(QFile::encodeName(kitLibrary("base")).constData(), RTLD_NOW);
    QVERIFY(pBase);
    cLoader.loadSiblingsOf(cTemp.filePath(QStringLiteral("libzelk_tl_main.so")));
    QCOMPARE(cLoader.loadedCount(), 1);
    QVERIFY(!isInProcess(cTemp.filePath(QStringLiteral("libzelk_tl_base.so"))));
    cLoader.release();
    dlclose(pBase);
}

QTEST_APPLESS_MAIN(TestLibraryLoader)
#include "tst_libraryloader.moc"
