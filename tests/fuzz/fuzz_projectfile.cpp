// Feeds arbitrary bytes to the project file reader as a ".x2p" file on disk and saves what it read.
#include "vrn/projects/ProjectFile.h"

#include "utils/MimeDatabase.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <memory>

namespace {

const char g_cMimeXml[] = "<?xml version='1.0'?>\n"
                          "<mime-info xmlns='http://www.freedesktop.org/standards/shared-mime-info'>\n"
                          "  <mime-type type='text/x-zelk-project'><glob pattern='*.x2p' weight='20'/></mime-type>\n"
                          "</mime-info>\n";

// Declines every modal question the reader asks (kit choice, kit folder registration).
class Decliner : public QObject
{
public:
    bool eventFilter(QObject* in_pObject, QEvent* in_pEvent) override
    {
        if (in_pEvent->type() == QEvent::Show)
            if (auto* pDialog = qobject_cast<QDialog*>(in_pObject))
                QMetaObject::invokeMethod(pDialog, "reject", Qt::QueuedConnection);
        return false;
    }
};

// The files live in memory where it can (/dev/shm): the writer syncs every file it replaces, and a busy disk
// would otherwise stall single runs for seconds. The kit registry is an empty one of the folder.
struct Environment
{
    Environment()
        : folder((QDir("/dev/shm").exists() ? QStringLiteral("/dev/shm") : QDir::tempPath()) + "/fuzz_projectfile-XXXXXX")
    {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        qputenv("ZELK_REGISTRY_FILE", QFile::encodeName(folder.filePath("registry.json")));
        static int s_nArgc = 1;
        static char s_cName[] = "fuzz_projectfile";
        static char* s_pArgv[] = {s_cName, nullptr};
        application = std::make_unique<QApplication>(s_nArgc, s_pArgv);
        application->installEventFilter(&decliner);
        Utils::MimeDatabase::addMimeTypes(QLatin1String(g_cMimeXml));
        path = folder.filePath("fuzz.x2p");
    }

    QTemporaryDir folder;
    std::unique_ptr<QApplication> application;
    Decliner decliner;
    QString path;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* in_pData, std::size_t in_nSize)
{
    static Environment s_cEnvironment;
    QFile cFile(s_cEnvironment.path);
    if (!cFile.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 0;
    cFile.write(reinterpret_cast<const char*>(in_pData), qint64(in_nSize));
    cFile.close();
    QFile::remove(s_cEnvironment.path + ".bak");
    QFile::remove(s_cEnvironment.path + ".original");
    {
        Morvanth::Vrn::Projects::ProjectFile cFile(nullptr, s_cEnvironment.path);
        if (cFile.load()) {
            QString cError;
            cFile.save(&cError, s_cEnvironment.path);
            cFile.load();
        }
    }
    return 0;
}
