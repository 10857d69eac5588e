/*
 * Tests a built plug-in library first inside this process and then in the real IDE program.
 * initTestCase() loads the library through PluginManager and keeps its PluginSpec in m_pSpec,
 * which the functions up to shutdown() read for metadata, MIME document, instance and file path.
 * After shutdown() the remaining functions start the IDE as a child process and judge it by its
 * exit code, its error output and the files it leaves behind. main() prepares the environment that
 * both halves depend on, since child processes inherit it. Qt Test runs the slots in declaration
 * order, so moving one across shutdown() breaks it.
 */
#include "ShippedKit.h"
#include "TestSupport.h"
#include "resources/ResourceTable.h"

#include "coreplugin/HelpManager.h"
#include "coreplugin/IMode.h"
#include "coreplugin/ModeManager.h"
#include "extensionsystem/PluginManager.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLibrary>
#include <QMimeDatabase>
#include <QPluginLoader>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QtTest>

using ExtensionSystem::PluginDependency;
using ExtensionSystem::PluginManager;
using ExtensionSystem::PluginSpec;

namespace {

// Folder of the test program's data files (XDG_DATA_DIRS), where the MIME document is put.
QString g_cDataFolder;

// One type as read from the document. A missing attribute or element leaves its string empty,
// which is what the data rows of mimeTypes() expect for an absent weight, glob or sub-class.
// Comments are collected in a list, while a repeated glob or sub-class would overwrite the earlier
// one.
struct MimeType
{
    QString name;
    QString subClassOf;
    QStringList comments;
    QString glob;
    QString weight;
    QStringList children; // element names in document order
};

// The mime-type elements of a shared-mime-info document; empty when the document is not one.
QVector<MimeType> readMimeTypes(const QString& in_cDocument)
{
    const QString cNamespace = QStringLiteral("http://www.freedesktop.org/standards/shared-mime-info");
    QVector<MimeType> cTypes;
    QXmlStreamReader cReader(in_cDocument);
    // The reader strips any prefix from name(), so the namespace has to be compared separately. A
    // document with another root or namespace gives an empty list, not an error.
    if (!cReader.readNextStartElement() || cReader.name() != QLatin1String("mime-info")
        || cReader.namespaceUri() != cNamespace)
        return {};
    // Each child of the root gives one entry whatever its element name, so a stray element shows
    // up as a wrong count in mimeTypes().
    while (cReader.readNextStartElement()) {
        MimeType cType;
        cType.name = cReader.attributes().value(QLatin1String("type")).toString();
        while (cReader.readNextStartElement()) {
            const QString cElement = cReader.name().toString();
            // Recorded before the element is examined, so elements that are otherwise ignored
            // still appear in the order list.
            cType.children << cElement;
            if (cElement == QLatin1String("sub-class-of")) {
                cType.subClassOf = cReader.attributes().value(QLatin1String("type")).toString();
            } else if (cElement == QLatin1String("glob")) {
                cType.glob = cReader.attributes().value(QLatin1String("pattern")).toString();
                cType.weight = cReader.attributes().value(QLatin1String("weight")).toString();
            } else if (cElement == QLatin1String("comment")) {
                cType.comments << cReader.readElementText();
                // readElementText() has already consumed the end tag. Falling through to
                // skipCurrentElement() would then skip the rest of the enclosing type and lose its
                // later children.
                continue;
            }
            // Attributes are read before this call because it moves the reader to the element's
            // end tag. It is needed even for empty elements, or the inner loop would take that end
            // tag for the end of the type.
            cReader.skipCurrentElement();
        }
        cTypes << cType;
    }
    // Malformed XML ends the loops just as a proper end tag does. Only hasError() tells the two
    // apart, and a partly read list is dropped so that it cannot pass for a complete one.
    return cReader.hasError() ? QVector<MimeType>() : cTypes;
}

} // namespace

// The plug-in library as the IDE loads it. The functions run in order: loading once, shut-down last.
class TestPluginLoad : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void metadata();
    void dependencies();
    void mimeTypes_data();
    void mimeTypes();
    void mimeDatabase();
    void pluginInstance();
    void resources_data();
    void resources();
    void helpFile();
    void shutdown();
    void ideLoadsPlugin();
    void ideReopensSessionWorkspace_data();
    void ideReopensSessionWorkspace();

private:
    // Set once by initTestCase() and not deleted here. The spec stays readable after shutdown(),
    // but its plugin() is null from then on.
    PluginSpec* m_pSpec = nullptr;
};

// Qt Test runs this before the other functions and skips them all if it fails, so they use m_pSpec
// without a null check.
void TestPluginLoad::initTestCase()
{
    // These are the four names that dependencies() expects the plug-in to require. They are
    // announced as built in before loadPlugins() runs, as no libraries for them are looked up
    // here.
    for (const char* pName : {"Core", "ProjectExplorer", "CppTools", "TextEditor"})
        PluginManager::addBuiltIn(QLatin1String(pName));
    PluginManager::setPluginPaths({QStringLiteral(ZELK_IDE_PLUGIN_DIR)});
    PluginManager::loadPlugins();
    for (PluginSpec* pSpec : PluginManager::plugins()) {
        if (pSpec->name() == QLatin1String("Zelk"))
            m_pSpec = pSpec;
    }
    QVERIFY(m_pSpec);
    // The error text is passed as the failure message, so a load problem is reported with the
    // host's own reason instead of a bare false.
    QVERIFY2(!m_pSpec->hasError(), qPrintable(m_pSpec->errorString()));
    QCOMPARE(m_pSpec->state(), PluginSpec::Running);
    QCOMPARE(QFileInfo(m_pSpec->filePath()).fileName(), QStringLiteral("libZelk4.so"));
}

// The metadata holds exactly these keys; the texts of the rights notice and licence are free.
void TestPluginLoad::metadata()
{
    // Reads the raw JSON embedded in the library file, independently of what the host parsed. The
    // second half of the function checks the host's view of the same data through m_pSpec.
    const QJsonObject cData = QPluginLoader(m_pSpec->filePath()).metaData();
    QCOMPARE(cData.value("IID").toString(), QStringLiteral("org.qt-project.Qt.QtCreatorPlugin"));
    QCOMPARE(cData.value("className").toString(), QStringLiteral("Plugin"));
    const QJsonObject cMeta = cData.value("MetaData").toObject();
    QStringList cKeys = cMeta.keys();
    cKeys.sort();
    // The expected list is in alphabetical order to match the sorted keys. An added key fails as
    // surely as a missing one.
    QCOMPARE(cKeys, QStringList({"Category", "CompatVersion", "Copyright", "Dependencies", "Description",
                                 "Experimental", "License", "Mimetypes", "Name", "Vendor", "Version"}));
    // Compared as a JSON value, so a missing key (undefined) or the string "false" fails, where
    // toBool() would have returned false for both.
    QCOMPARE(cMeta.value("Experimental"), QJsonValue(false));
    QVERIFY(!cMeta.value("Copyright").toString().isEmpty());
    const QJsonArray cLicense = cMeta.value("License").toArray();
    QCOMPARE(cLicense.size(), 1);
    QVERIFY(!cLicense[0].toString().isEmpty());

    QCOMPARE(m_pSpec->name(), QStringLiteral("Zelk"));
    QCOMPARE(m_pSpec->version(), QStringLiteral("2.5.0"));
    QCOMPARE(m_pSpec->compatVersion(), QStringLiteral("4.9.0"));
    QCOMPARE(m_pSpec->vendor(), QStringLiteral("Tarnwick"));
    QCOMPARE(m_pSpec->category(), QStringLiteral("Device Support"));
    QCOMPARE(m_pSpec->description(), QStringLiteral("Zelk Extension Plugin for Tarnwick Avt."));
}

// Exactly four dependencies, all required, all on version 4.9.2.
void TestPluginLoad::dependencies()
{
    const QVector<PluginDependency> cDependencies = m_pSpec->dependencies();
    const QStringList cNames{"Core", "ProjectExplorer", "CppTools", "TextEditor"};
    // The size is checked first because QCOMPARE leaves the function on a mismatch, which keeps
    // the indexing below in range. The order of the dependencies is checked too.
    QCOMPARE(cDependencies.size(), cNames.size());
    for (int i = 0; i < cNames.size(); ++i) {
        QCOMPARE(cDependencies[i].name, cNames[i]);
        QCOMPARE(cDependencies[i].version, QStringLiteral("4.9.2"));
        QCOMPARE(cDependencies[i].type, PluginDependency::Required);
    }
}

void TestPluginLoad::mimeTypes_data()
{
    // Index of the type in the document, from 0 to 6. It makes the order of the types part of the
    // test.
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("subClassOf");
    QTest::addColumn<QStringList>("comments");
    QTest::addColumn<QString>("glob");
    QTest::addColumn<QString>("weight"); // empty: the default
    QTest::newRow("workspace") << 0 << "text/x-zelk-workspace" << "text/plain"
                               << QStringList{"Avt Workspace", "Zelk Workspace File"} << "*.x2w" << "20";
    QTest::newRow("project") << 1 << "text/x-zelk-project" << "text/plain"
                             << QStringList{"Avt Project", "Zelk Project File"} << "*.x2p" << "20";
    QTest::newRow("html") << 2 << "text/x-zelk-html" << "text/plain" << QStringList{"Zelk HTML Viewer"} << "*.html"
                          << "";
    QTest::newRow("props") << 3 << "text/x-zelk-props" << "text/plain" << QStringList{"Zelk Property Editor"}
                           << "*.props" << "";
    QTest::newRow("asm") << 4 << "text/x-zelk-asm" << "text/x-qtcreator-generic-asm"
                         << QStringList{"Zelk ASM Editor"} << "*.asm" << "";
    // This type has neither a parent nor a file pattern, so no file name leads to it;
    // mimeDatabase() therefore looks it up by name.
    QTest::newRow("disasm") << 5 << "text/x-zelk-disasm" << "" << QStringList{"Zelk Disassembler Editor"} << ""
                            << "";
    QTest::newRow("htf") << 6 << "text/x-zelk-htf" << "text/plain" << QStringList{"Zelk HTF Editor"} << "*.htf"
                         << "";
}

// The MIME document declares the seven types in this order; of two comments, the first precedes the
// sub-class and the second follows it.
void TestPluginLoad::mimeTypes()
{
    QFETCH(int, position);
    QFETCH(QString, name);
    QFETCH(QString, subClassOf);
    QFETCH(QStringList, comments);
    QFETCH(QString, glob);
    QFETCH(QString, weight);

    const QString cDocument = m_pSpec->mimeTypes();
    // An XML declaration is only valid at the very start, so not even white space may come before
    // it.
    QVERIFY(cDocument.startsWith(QStringLiteral("<?xml version='1.0'?>\n")));
    const QVector<MimeType> cTypes = readMimeTypes(cDocument);
    // Guards the index below: a document that could not be read gives 0 types and stops here.
    QCOMPARE(cTypes.size(), 7);
    const MimeType& cType = cTypes[position];
    QCOMPARE(cType.name, name);
    QCOMPARE(cType.subClassOf, subClassOf);
    QCOMPARE(cType.comments, comments);
    QCOMPARE(cType.glob, glob);
    QCOMPARE(cType.weight, weight);
    // Applies to the workspace and project rows. The comments list alone would look the same if
    // both comments stood together; the element order shows that the sub-class lies between them.
    if (comments.size() == 2)
        QCOMPARE(cType.children.mid(0, 3), QStringList({"comment", "sub-class-of", "comment"}));
}

// A MIME database fed the document recognises the plug-in's files by their names.
void TestPluginLoad::mimeDatabase()
{
    // mime/packages below a data folder is where the shared MIME database is searched for XML
    // documents. main() has put this folder into XDG_DATA_DIRS.
    const QString cPackages = g_cDataFolder + QStringLiteral("/mime/packages");
    QVERIFY(QDir().mkpath(cPackages));
    QFile cFile(cPackages + QStringLiteral("/zelk.xml"));
    QVERIFY(cFile.open(QIODevice::WriteOnly));
    cFile.write(m_pSpec->mimeTypes().toUtf8());
    // Closing flushes the document to disk, which must happen before the first lookup makes Qt
    // read the folder.
    cFile.close();

    const QMimeDatabase cDatabase;
    // MatchExtension looks at the file name only, so a path that does not exist will do.
    const QMimeType cProject = cDatabase.mimeTypeForFile(QStringLiteral("/nowhere/demo.x2p"), QMimeDatabase::MatchExtension);
    QCOMPARE(cProject.name(), QStringLiteral("text/x-zelk-project"));
    QVERIFY(cProject.inherits(QStringLiteral("text/plain")));
    QCOMPARE(cDatabase.mimeTypeForFile(QStringLiteral("demo.x2w"), QMimeDatabase::MatchExtension).name(),
             QStringLiteral("text/x-zelk-workspace"));
    QCOMPARE(cDatabase.mimeTypeForFile(QStringLiteral("demo.htf"), QMimeDatabase::MatchExtension).name(),
             QStringLiteral("text/x-zelk-htf"));
    QVERIFY(cDatabase.mimeTypeForName(QStringLiteral("text/x-zelk-disasm")).isValid());
}

// The library's entry point gives the host's plug-in object on every call.
void TestPluginLoad::pluginInstance()
{
    using Entry = QObject* (*)();
    // Refers to the library the host has already loaded. Destroying a QLibrary does not unload it,
    // so the plug-in object remains usable for the functions that follow.
    QLibrary cLibrary(m_pSpec->filePath());
    const auto pInstance = reinterpret_cast<Entry>(cLibrary.resolve("qt_plugin_instance"));
    QVERIFY(pInstance);
    QVERIFY(cLibrary.resolve("qt_plugin_query_metadata"));
    QObject* pFirst = pInstance();
    QVERIFY(pFirst);
    // Qt keeps one root object per plug-in library, so the exported function has to return the
    // very object the host holds, not a second one.
    QCOMPARE(pFirst, static_cast<QObject*>(m_pSpec->plugin()));
    QCOMPARE(pInstance(), pFirst);
    // The meta object gives the class name with its namespaces, whereas the className in the
    // metadata is the bare "Plugin".
    QCOMPARE(pFirst->metaObject()->className(), "Morvanth::Vrn::Plugin::Plugin");
}

// One row per bundled file, named by its full resource path (prefix plus file), so a failure names
// the missing resource.
void TestPluginLoad::resources_data()
{
    QTest::addColumn<QString>("path");
    for (const ResourceTable::Bundle& cBundle : ResourceTable::bundles()) {
        for (const QString& cFile : cBundle.m_cFiles) {
            const QString cPath = cBundle.m_pPrefix + cFile;
            QTest::newRow(qPrintable(cPath)) << cPath;
        }
    }
}

// Loading the library registered its resources; this program has none of its own.
void TestPluginLoad::resources()
{
    QFETCH(QString, path);
    QVERIFY(QFile::exists(path));
}

// The registered help file is built with the product: a help database that holds our pages.
void TestPluginLoad::helpFile()
{
    const QString cFile = QCoreApplication::applicationDirPath() + QStringLiteral("/ide.qch");
    QCOMPARE(Core::HelpManager::registeredDocumentation(), QStringList(cFile));
    QFile cHelp(cFile);
    QVERIFY(cHelp.open(QIODevice::ReadOnly));
    const QByteArray cBytes = cHelp.readAll();
    // The header is 16 bytes long: 15 visible characters and the terminating zero. The explicit
    // length keeps that zero, which a plain string conversion would drop.
    QVERIFY(cBytes.startsWith(QByteArray("SQLite format 3", 16)));
    for (const char* pPage : {"devicesdks.html", "enumerator.html", "demokit.html", "org.zelk.ide"})
        QVERIFY2(cBytes.contains(pPage), pPage);
    // F1 on the home page opens the contents page of the help.
    Core::ModeManager::activateMode(Core::Id("Welcome"));
    Core::IMode* pHome = Core::ModeManager::currentMode();
    QVERIFY(pHome && pHome->widget());
    QCOMPARE(Core::HelpManager::urlForItem(Core::HelpManager::contextHelpFor(pHome->widget())),
             QUrl("qthelp://org.zelk.ide/doc/index.html"));
}

// Last use of the plug-in in this process. The spec must outlive the plug-in object: its state
// reads Deleted while plugin() gives null.
void TestPluginLoad::shutdown()
{
    PluginManager::shutdown();
    QCOMPARE(m_pSpec->state(), PluginSpec::Deleted);
    QVERIFY(!m_pSpec->plugin());
}

// The IDE program loads the plug-in from its plug-in folder; the help file lies beside the program. The
// window is painted before the host announces its kits, which waits for the kit load.
void TestPluginLoad::ideLoadsPlugin()
{
    QTemporaryDir cConfig;
    QProcess cProcess;
    // Copies the current environment, so the child also gets the temporary registry and
    // configuration paths set in main().
    QProcessEnvironment cEnvironment = QProcessEnvironment::systemEnvironment();
    cEnvironment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    cEnvironment.insert(QStringLiteral("Avt_DEBUG_LOG"), QStringLiteral("1"));
    cProcess.setProcessEnvironment(cEnvironment);
    cProcess.start(QStringLiteral(IDE_PROGRAM), {"--plugin-path", ZELK_IDE_PLUGIN_DIR, "--settings-path",
                                                 cConfig.path(), "--quit-after-start"});
    QVERIFY(cProcess.waitForFinished(TestSupport::scaledTime(60000)));
    QCOMPARE(cProcess.exitStatus(), QProcess::NormalExit);
    QCOMPARE(cProcess.exitCode(), 0);
    const QString cErr = QString::fromLocal8Bit(cProcess.readAllStandardError());
    QVERIFY2(cErr.contains(QStringLiteral("ide: loaded plug-in Zelk 2.5.0 (" ZELK_IDE_PLUGIN_DIR "/libZelk4.so)")),
             qPrintable(cErr));
    const int nPaint = cErr.indexOf(QStringLiteral("ide: first paint in"));
    // indexOf() gives -1 for a missing text. If the kit message never appears, the second
    // comparison is false for any valid nPaint, so its absence fails the test as well.
    QVERIFY2(nPaint >= 0 && nPaint < cErr.indexOf(QStringLiteral("Plugin::onKitsLoaded()")), qPrintable(cErr));
    // Read only after the child has ended, when its settings are on disk. The expected path is
    // built from the IDE program's folder, not from this test program's.
    const QSettings cSettings(cConfig.filePath(QStringLiteral("ide.ini")), QSettings::IniFormat);
    QCOMPARE(cSettings.value(QStringLiteral("Help/RegisteredDocumentation")).toStringList(),
             QStringList(QFileInfo(QStringLiteral(IDE_PROGRAM)).absolutePath() + QStringLiteral("/ide.qch")));
}

void TestPluginLoad::ideReopensSessionWorkspace_data()
{
    QTest::addColumn<bool>("throughLink");
    QTest::newRow("as saved") << false;
    QTest::newRow("through a link, its project naming the real path") << true;
}

// A session saved with a workspace reopens as that workspace at start-up, also when the IDE ended before its
// projects' own settings were written: no kit is asked for (a question would hold the IDE), and the start-up
// project's settings name the workspace at the end. A workspace opened through a symbolic link stays under the
// path the user opened, though its start-up project names the same file by its real path.
void TestPluginLoad::ideReopensSessionWorkspace()
{
    QFETCH(bool, throughLink);
    QTemporaryDir cFolder;
    const QDir cReal(cFolder.filePath(QStringLiteral("ws")));
    for (const char* pFile : {"demo.x2w", "app/app.x2p", "app/app.c", "lib/lib.x2p", "lib/lib.c", "probe/probe.x2p",
                              "probe/probe_cpu1.asm"}) {
        // Creates the sub-folder first, for example ws/app for app/app.x2p, since QFile::copy()
        // does not create folders.
        QVERIFY(QDir().mkpath(QFileInfo(cReal.filePath(pFile)).absolutePath()));
        QVERIFY(QFile::copy(QStringLiteral(ZELK_DEMO_WORKSPACE "/") + pFile, cReal.filePath(pFile)));
    }
    // All paths written to the session derive from this folder. In the link row they run through
    // "link", while the files themselves lie in "ws"; in the other row both folders are the same.
    const QDir cWorkspace(throughLink ? cFolder.filePath(QStringLiteral("link")) : cReal.path());
    if (throughLink) {
        QVERIFY(QFile::link(cReal.path(), cWorkspace.path()));
        // Only the link row starts with a settings file, which names the workspace by its real
        // path. The other row has none, which stands for an IDE that ended before writing it. The
        // file is closed at the end of this block, before the IDE starts.
        QFile cUser(cReal.filePath(QStringLiteral("app/app.x2p.user")));
        QVERIFY(cUser.open(QIODevice::WriteOnly));
        cUser.write(QJsonDocument(QJsonObject{{"Zelk.Project.SessionWorkspace", cReal.filePath("demo.x2w")}}).toJson());
    }
    // The tool inherits ZELK_REGISTRY_FILE, so it changes the temporary registry. Both rows share
    // that registry, so adding the same kit a second time must also return 0.
    QCOMPARE(QProcess::execute(QStringLiteral(KITREG_PROGRAM), {"add", TestSupport::shippedKit(ZELK_DEMO_KIT)}), 0);
    QVERIFY(QDir().mkpath(cFolder.filePath(QStringLiteral("config"))));
    QFile cSession(cFolder.filePath(QStringLiteral("config/default.qws")));
    QVERIFY(cSession.open(QIODevice::WriteOnly));
    const QString cApp = cWorkspace.filePath(QStringLiteral("app/app.x2p"));
    const QJsonObject cData{
        {"ProjectList", QJsonArray{cApp, QString(TestSupport::shippedKit(ZELK_DEMO_KIT)) + "/demo/demo.x2p", cWorkspace.filePath(QStringLiteral("lib/lib.x2p")),
                                   cWorkspace.filePath(QStringLiteral("probe/probe.x2p"))}},
        {"StartupProject", cApp},
        {"SessionValues", QJsonObject{{"Zelk.Workspace", cWorkspace.filePath(QStringLiteral("demo.x2w"))}}}};
    cSession.write(QJsonDocument(cData).toJson());
    cSession.close();
    // The temporary QSettings object writes the file when it is destroyed at the end of this
    // statement, so the setting is on disk before the IDE starts. The name "default" matches the
    // default.qws written above.
    QSettings(cFolder.filePath(QStringLiteral("config/ide.ini")), QSettings::IniFormat)
        .setValue(QStringLiteral("ProjectExplorer/StartupSession"), QStringLiteral("default"));

    QProcess cProcess;
    QProcessEnvironment cEnvironment = QProcessEnvironment::systemEnvironment();
    cEnvironment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    cProcess.setProcessEnvironment(cEnvironment);
    cProcess.start(QStringLiteral(IDE_PROGRAM), {"--plugin-path", ZELK_IDE_PLUGIN_DIR, "--settings-path",
                                                 cFolder.filePath(QStringLiteral("config")), "--quit-after-start"});
    const bool bFinished = cProcess.waitForFinished(TestSupport::scaledTime(60000));
    // Must come before the check, because QVERIFY leaves the function on failure. An IDE held up
    // by a question would otherwise not be ended here.
    if (!bFinished)
        cProcess.kill();
    QVERIFY(bFinished);
    QCOMPARE(cProcess.exitCode(), 0);
    QFile cSettings(cApp + QStringLiteral(".user"));
    QVERIFY(cSettings.open(QIODevice::ReadOnly));
    const QString cNamed =
        QJsonDocument::fromJson(cSettings.readAll()).object().value("Zelk.Project.SessionWorkspace").toString();
    const QString cRealWorkspace = QFileInfo(cReal.filePath(QStringLiteral("demo.x2w"))).canonicalFilePath();
    // Compared by canonical path, because the project's settings may name the workspace through
    // the link or by its real path.
    QCOMPARE(QFileInfo(cNamed).canonicalFilePath(), cRealWorkspace);
    QVERIFY(cSession.open(QIODevice::ReadOnly));
    const QJsonObject cSaved = QJsonDocument::fromJson(cSession.readAll()).object();
    // Compared as plain text on purpose: in the link row the saved path must still contain "link".
    // A canonical comparison would also accept the real path.
    QCOMPARE(cSaved.value("SessionValues").toObject().value("Zelk.Workspace").toString(),
             cWorkspace.filePath(QStringLiteral("demo.x2w")));
    QCOMPARE(cSaved.value("StartupProject").toString(), cApp);
}

// The configuration folder, the registry and a data folder for MIME documents are fresh temporary folders.
int main(int argc, char** argv)
{
    // The variables are set before QApplication exists, because the platform is chosen in its
    // constructor. The temporary folders are declared before it too, so they are removed only
    // after the test object and the application are gone.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir cConfig;
    qputenv("ZELK_IDE_CONFIG_DIR", QFile::encodeName(cConfig.path()));
    QTemporaryDir cRegistry;
    qputenv("ZELK_REGISTRY_FILE", QFile::encodeName(cRegistry.filePath(QStringLiteral("registry.json"))));
    QTemporaryDir cData;
    g_cDataFolder = cData.path();
    QByteArray cDataDirs = qgetenv("XDG_DATA_DIRS");
    // Setting the variable switches off the built-in fallback, so the standard folders are added
    // by hand when it was empty. Without them the system's MIME definitions would not be found
    // next to the test's own.
    if (cDataDirs.isEmpty())
        cDataDirs = "/usr/local/share:/usr/share";
    qputenv("XDG_DATA_DIRS", QFile::encodeName(g_cDataFolder) + ':' + cDataDirs);
    QApplication cApplication(argc, argv);
    TestPluginLoad cTest;
    return QTest::qExec(&cTest, argc, argv);
}

#include "tst_pluginload.moc"
