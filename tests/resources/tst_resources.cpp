#include "resources/Resources.h"

#include <QDirIterator>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QImage>
#include <QResource>
#include <QtTest/QtTest>

using namespace Morvanth::Vrn::Plugin;

namespace {

struct Bundle
{
    const char* m_pPrefix;
    QStringList m_cFiles;
};

QStringList pngs(const QString& in_cNames, const QString& in_cFolder = QString())
{
    QStringList cFiles;
    for (const QString& cName : in_cNames.split(' ', Qt::SkipEmptyParts))
        cFiles << in_cFolder + cName + ".png";
    return cFiles;
}

const QVector<Bundle>& bundles()
{
    static const QVector<Bundle> s_cBundles = {
        {":/morvanth/debugger/res/",
         pngs("stop_session unlock lock start_log remove down background clear_log add up edit settings stop_log "
              "size_log refresh open_log start_session")},
        {":/memory/res/", pngs("close split-horizontal refresh split-vertical")},
        {":/morvanth/res/",
         QStringList{"fonts/TarnwickNext-Italic.ttf", "fonts/TarnwickNext-Medium.ttf",
                     "fonts/TarnwickNext-MediumItalic.ttf", "fonts/TarnwickNext-Regular.ttf",
                     "fonts/TarnwickNext-ThinItalic.ttf", "fonts/TarnwickFleem-Thin.ttf", "morvanth.bmp"}
             + pngs("warning question tbanner logo tick")},
        {":/morvanth/vrn/debugger/res/",
         pngs("debugger_stop_x2 tracepoint_in_address_24 instruction_pointer_disabled tracepoint_in_address_16 "
              "tracepoint watchpoint debugger_deploy location_24 debugger_continue_small_outline_alt location_16 "
              "debugger_stop debugger_breakpoints debugger_variable debugger_stepoverproc_small "
              "debugger_snapshot_small debug_mode debugger_singleinstructionmode debugger_continue_small_alt "
              "tracepoint_in_24 tracepoint_in_16 breakpoint_error_16 breakpoint_error_24 "
              "debugger_steponeproc_small debugger_continue_small breakpoint_disabled_address_16 "
              "breakpoint_disabled_address_24 breakpoint_disabled_24 breakpoint_disabled_16 symbol_ok "
              "instruction_pointer_rsl debugger_stop_32 reload tracepoint_in_pending_24 tracepoint_in_pending_16 "
              "debugger_panic debugger_attach breakpoint_part_16 breakpoint_part_24 debugger_reversemode_16 "
              "debugger_stop_small breakpoint_16 breakpoint_24 debugger_disassembler instruction_pointer_csl "
              "debugger_start_small debugger_pause_small_outline tracepoint_out_24 tracepoint_out_16 "
              "debugger_pause_32 debugger_attach_x2 debugger_clean_x2 breakpoint_insufficent_24 search "
              "breakpoint_insufficent_16 debugger_stepout_small tracepoint_out_source_16 tracepoint_out_source_24 "
              "location_disabled_24 location_disabled_16 debugger_start debugger_clean tracepoint_out_address_24 "
              "tracepoint_out_address_16 debugger_source debugger_stepover_small breakpoint_address_24 "
              "breakpoint_address_16 debugger_cancel_x2 symbol_error debugger_restart_x2 debugger_cancel "
              "debugger_continue debugger_stepinto_small debugger_deploy_x2 debugger_restart_small "
              "debugger_pause_x2 debugger_sleeping_small_outline debugger_start_x2 debugger_pause "
              "breakpoint_disabled_source_24 debug_mode_x2 breakpoint_disabled_source_16 tracepoint_in_source_16 "
              "tracepoint_in_source_24 debugger_restart disconnected connected breakpoint_pending_24 "
              "breakpoint_pending_16 debugger_pause_small breakpoint_source_24 breakpoint_source_16 "
              "tracepoint_out_pending_24 tracepoint_out_pending_16 debugger_continue_x2 "
              "debugger_continue_small_outline")},
        {":/morvanth/images/", pngs("c h warning info network_folder error cpp workspace project properties")},
        {":/morvanth/vrn/splash/res/", pngs("bkg")},
        {":/morvanth/vrn/welcome/",
         pngs("session welcome64 blog welcome32 community new rank1 rank2 rank3 clone cloud open background rename "
              "rankBad project welcome128 help account delete",
              "res/")
             + QStringList{"tile.html", "styles.css"}},
        {":/settings/", QStringList{"settingswidget.ui"}},
        {":/morvanth/build_deploy_run/res/", pngs("shrink expand")},
    };
    return s_cBundles;
}

// The side length that a name like "x_16", "x_24", "x_32", "x_x2" or "welcome64" asks for; 0 when it asks none.
int sideFromName(const QString& in_cPath)
{
    const QString cBase = QFileInfo(in_cPath).completeBaseName();
    if (cBase.endsWith("_x2"))
        return 32;
    const QRegularExpressionMatch cMatch = QRegularExpression("(16|24|32|64|128)$").match(cBase);
    return cMatch.hasMatch() ? cMatch.captured(1).toInt() : 0;
}

bool isPlain(const QImage& in_cImage)
{
    const QRgb nFirst = in_cImage.pixel(0, 0);
    for (int y = 0; y < in_cImage.height(); ++y) {
        for (int x = 0; x < in_cImage.width(); ++x) {
            if (in_cImage.pixel(x, y) != nFirst)
                return false;
        }
    }
    return true;
}

} // namespace

class TestResources : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void entry_data();
    void entry();
    void bundleContents_data();
    void bundleContents();
    void unregisterAndRegisterAgain();
};

void TestResources::initTestCase()
{
    registerResources();
}

void TestResources::entry_data()
{
    QTest::addColumn<QString>("path");
    for (const Bundle& cBundle : bundles()) {
        for (const QString& cFile : cBundle.m_cFiles) {
            const QString cPath = cBundle.m_pPrefix + cFile;
            QTest::newRow(qPrintable(cPath)) << cPath;
        }
    }
}

// Each file exists and is usable as what its name says; only the bitmap and the form are stored compressed.
void TestResources::entry()
{
    QFETCH(QString, path);
    QVERIFY(QFile::exists(path));
    const QResource cResource(path);
    QVERIFY(cResource.isValid());
    QCOMPARE(cResource.compressionAlgorithm() != QResource::NoCompression,
             path.endsWith(".bmp") || path.endsWith(".ui"));

    if (path.endsWith(".png") || path.endsWith(".bmp")) {
        const QImage cImage(path);
        QVERIFY(!cImage.isNull());
        const int nSide = sideFromName(path);
        if (nSide > 0) {
            QCOMPARE(cImage.size(), QSize(nSide, nSide));
        } else {
            QVERIFY2(cImage.width() >= 16 && cImage.width() <= 1024, qPrintable(QString::number(cImage.width())));
            QVERIFY2(cImage.height() >= 16 && cImage.height() <= 1024, qPrintable(QString::number(cImage.height())));
        }
        QVERIFY2(!isPlain(cImage), "nothing drawn");
    } else if (path.endsWith(".ttf")) {
        const int nId = QFontDatabase::addApplicationFont(path);
        QVERIFY(nId >= 0);
        QVERIFY(!QFontDatabase::applicationFontFamilies(nId).isEmpty());
    } else {
        QFile cFile(path);
        QVERIFY(cFile.open(QIODevice::ReadOnly));
        const QByteArray cText = cFile.readAll();
        QVERIFY(!cText.trimmed().isEmpty());
        if (path.endsWith(".ui"))
            QVERIFY(cText.contains("<widget class=\"QWidget\" name=\"Morvanth__Config__SettingsWidget\">"));
    }
}

void TestResources::bundleContents_data()
{
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QStringList>("files");
    for (const Bundle& cBundle : bundles())
        QTest::newRow(cBundle.m_pPrefix) << QString(cBundle.m_pPrefix) << cBundle.m_cFiles;
}

// A bundle holds exactly its files, nothing more.
void TestResources::bundleContents()
{
    QFETCH(QString, prefix);
    QFETCH(QStringList, files);
    QStringList cFound;
    QDirIterator it(prefix, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        cFound << it.next().mid(prefix.size());
    cFound.sort();
    files.sort();
    QCOMPARE(cFound, files);
}

void TestResources::unregisterAndRegisterAgain()
{
    const QString cLogo = ":/morvanth/res/logo.png";
    const QString cExpand = ":/morvanth/build_deploy_run/res/expand.png";
    unregisterResources();
    QVERIFY(!QFile::exists(cLogo));
    QVERIFY(!QFile::exists(cExpand));
    registerResources();
    QVERIFY(QFile::exists(cLogo));
    QVERIFY(QFile::exists(cExpand));
}

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication cApp(argc, argv);
    TestResources cTest;
    return QTest::qExec(&cTest, argc, argv);
}

#include "tst_resources.moc"
