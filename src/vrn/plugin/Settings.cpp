/*
 * Binds a settings store to a project's active build configuration, writes it when the object
 * goes, and holds on to changes that could not be written. Construction chooses a file and a group
 * and opens them; destruction runs the pending write, saves, and then reports the outcome. A
 * failed save leaves an entry in a static map, and the pre-close listener turns what is left there
 * into a question with a retry. The maps, flags and callbacks are statics shared by all instances
 * and have no lock, so use them from the GUI thread.
 */
#include "vrn/plugin/Settings.h"

#include "vrn/toolchain/ToolChain.h"

#include "coreplugin/ICore.h"
#include "coreplugin/IDocument.h"
#include "coreplugin/MessageManager.h"
#include "projectexplorer/BuildConfiguration.h"
#include "projectexplorer/Project.h"
#include "projectexplorer/SessionManager.h"
#include "projectexplorer/Target.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMainWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QSet>
#include <QStandardPaths>

#include <map>
#include <memory>
#include <utility>

namespace Morvanth {
namespace Vrn {

namespace {

// Null for a null target, so a missing project, target or configuration passes through both
// constructors and ends in the default store.
ProjectExplorer::BuildConfiguration* activeConfiguration(ProjectExplorer::Target* in_pTarget)
{
    return in_pTarget ? in_pTarget->activeBuildConfiguration() : nullptr;
}

// A file whose last save failed: a store that keeps its tree, and why it failed.
struct Unsaved
{
    // Opened with the name and group of the Settings object whose save failed; Try Again saves
    // this store.
    std::unique_ptr<Common::File::UserSettings> store;
    std::string reason;
};

// By path: GUI thread only.
std::map<QString, Unsaved>& unsavedStores()
{
    static std::map<QString, Unsaved> s_cStores;
    return s_cStores;
}

// The files whose last save failed, named once in General Messages.
QSet<QString>& failingFiles()
{
    static QSet<QString> s_cFailing;
    return s_cFailing;
}

// True while the question's exec runs its nested event loop, so a second close request in that
// time is refused instead of opening another box.
bool g_bQuestionOpen = false;
// Close Anyway was answered: the unsaved changes go once the window really closes.
bool g_bDropAtClose = false;
bool g_bWritingPending = false;

std::function<void()>& closeSave()
{
    static std::function<void()> s_cSave;
    return s_cSave;
}

std::function<void()>& pendingWrite()
{
    static std::function<void()> s_cWrite;
    return s_cWrite;
}

} // namespace

Settings::Settings(ProjectExplorer::Project* in_pProject)
{
    open(activeConfiguration(in_pProject ? in_pProject->activeTarget() : nullptr));
}

Settings::Settings(ProjectExplorer::Target* in_pTarget)
{
    open(activeConfiguration(in_pTarget));
}

// The order matters: waiting values enter their stores before this file is written, and the report
// reads the result that save() leaves in saveProblem().
Settings::~Settings()
{
    writePending();
    save();
    reportSaveProblem();
}

void Settings::writePendingFirst(const std::function<void()>& in_cWrite)
{
    pendingWrite() = in_cWrite;
}

// Not again from the stores the pending write opens.
void Settings::writePending()
{
    // Calling an empty std::function throws std::bad_function_call, hence the test for a function
    // that was never set.
    if (g_bWritingPending || !pendingWrite())
        return;
    g_bWritingPending = true;
    // A copy: the function may replace itself.
    const std::function<void()> cWrite = pendingWrite();
    cWrite();
    g_bWritingPending = false;
}

void Settings::open(ProjectExplorer::BuildConfiguration* in_pConfiguration)
{
    Core::IDocument* pDocument = nullptr;
    std::string cGroup;
    if (in_pConfiguration) {
        ProjectExplorer::Project* pProject = in_pConfiguration->project();
        pDocument = pProject ? pProject->document() : nullptr;
        // A kit without the plug-in's tool chain leaves cGroup empty, which selects the default
        // store below even when the project has a document.
        if (const ToolChain* pToolChain = ToolChain::ofKit(in_pConfiguration->target()->kit()))
            cGroup = pToolChain->devkitGroup();
    }
    QString cFile;
    QString cScope;
    if (pDocument && !cGroup.empty()) {
        cFile = storeName(pDocument->filePath().toString());
        // For a kit group "K1", the configuration "Debug" and the session "work" the group is
        // "K1/Debug/work". otherSessionValue builds the same layout and SettingsRenames takes it
        // apart, so the three must change together.
        cScope = QString::fromStdString(cGroup) + '/' + in_pConfiguration->displayName() + '/' +
                 ProjectExplorer::SessionManager::activeSession();
    } else {
        // A new home lacks the configuration folder: the store's changes are saved all the same.
        const QString cFolder = QStandardPaths::writableLocation(QStandardPaths::ConfigLocation);
        QDir().mkpath(cFolder);
        cFile = cFolder + QStringLiteral("/default");
        cScope = QStringLiteral("default");
    }
    // Kept as members because keepUnsaved opens a second store with the same name and group while
    // this object is being destroyed.
    m_cName = cFile.toStdString();
    m_cGroup = cScope.toStdString();
    // The base's open is hidden by the one declared in this class, so it has to be named in full.
    UserSettings::open(m_cName.c_str(), m_cGroup.c_str());
    if (!problem().empty())
        reportProblem();
}

QString Settings::otherSessionValue(ProjectExplorer::Project* in_pProject, const QString& in_cKey,
                                   QString& out_cSession)
{
    ProjectExplorer::BuildConfiguration* pConfiguration =
        activeConfiguration(in_pProject ? in_pProject->activeTarget() : nullptr);
    const ToolChain* pToolChain = pConfiguration ? ToolChain::ofKit(pConfiguration->target()->kit()) : nullptr;
    // A tool chain implies a configuration, and that implies a project, so in_pProject can be
    // dereferenced here without a null check of its own.
    if (!pToolChain || !in_pProject->document())
        return QString();
    const std::string cName = storeName(in_pProject->document()->filePath().toString()).toStdString();
    const QString cScope = QString::fromStdString(pToolChain->devkitGroup()) + '/' + pConfiguration->displayName() + '/';
    for (const QString& cSession : ProjectExplorer::SessionManager::sessions()) {
        if (cSession == ProjectExplorer::SessionManager::activeSession())
            continue;
        Common::File::UserSettings cStore;
        std::string cValue;
        // A stored empty text counts as no value and the search goes on. out_cSession is written
        // only on a hit, so callers must not read it after an empty result.
        if (cStore.openExisting(cName.c_str(), (cScope + cSession).toUtf8().constData())
            && cStore.getString(in_cKey.toStdString(), cValue) && !cValue.empty()) {
            out_cSession = cSession;
            return QString::fromStdString(cValue);
        }
    }
    return QString();
}

// Only a dot after the last slash starts a suffix. "/work/app.pro" has its dot at 9 and its slash
// at 5 and gives "/work/app"; "/work/v1.2/app" has its dot at 8 and its slash at 10 and stays
// whole. Without a dot the index is -1, which also keeps the path.
QString Settings::storeName(const QString& in_cProjectFile)
{
    const QString cPath = QFileInfo(in_cProjectFile).absoluteFilePath();
    const int nDot = cPath.lastIndexOf('.');
    return nDot > cPath.lastIndexOf('/') ? cPath.left(nDot) : cPath;
}

// Once per file while the IDE runs.
void Settings::reportProblem() const
{
    static QSet<QString> s_cReported;
    const QString cPath = QDir::toNativeSeparators(QString::fromStdString(path()));
    if (s_cReported.contains(cPath))
        return;
    s_cReported.insert(cPath);
    Core::MessageManager::write(
        QCoreApplication::translate("Morvanth::Vrn::Settings",
                                    "WARNING: the settings file '%1' cannot be read (%2). It is left as it is: the "
                                    "breakpoints, watches and other settings it holds are not used, and changes to "
                                    "them are not saved, until it is repaired or moved aside.")
            .arg(cPath, QString::fromStdString(problem())),
        Core::MessageManager::ModeSwitch);
}

// Once per file until a save of it succeeds.
void Settings::reportSaveProblem() const
{
    QSet<QString>& cFailing = failingFiles();
    const QString cPath = QDir::toNativeSeparators(QString::fromStdString(path()));
    // A good save ends the failure: the kept store is dropped, and a later failure of the same
    // file is reported again.
    if (saveProblem().empty()) {
        cFailing.remove(cPath);
        unsavedStores().erase(cPath);
        return;
    }
    // Comes before the test for a repeated failure, so the reason shown at closing is the latest
    // one even when no new message is written.
    keepUnsaved();
    if (cFailing.contains(cPath))
        return;
    cFailing.insert(cPath);
    Core::MessageManager::write(
        QCoreApplication::translate("Morvanth::Vrn::Settings",
                                    "WARNING: the settings file '%1' could not be saved (%2). The breakpoints, "
                                    "watches and other settings changed since it was last saved are not stored.")
            .arg(cPath, QString::fromStdString(saveProblem())),
        Core::MessageManager::ModeSwitch);
}

void Settings::keepUnsaved() const
{
    listenBeforeClose();
    // The key must have the same form as in reportSaveProblem, native separators included, or a
    // later good save would not find the entry to erase.
    const QString cPath = QDir::toNativeSeparators(QString::fromStdString(path()));
    Unsaved& cUnsaved = unsavedStores()[cPath];
    cUnsaved.reason = saveProblem();
    // An entry that has a store already keeps it and only gets the new reason.
    if (cUnsaved.store)
        return;
    cUnsaved.store = std::make_unique<Common::File::UserSettings>();
    cUnsaved.store->open(m_cName.c_str(), m_cGroup.c_str());
}

void Settings::saveBeforeClose(const std::function<void()>& in_cSave)
{
    closeSave() = in_cSave;
    listenBeforeClose();
}

// One listener, whoever needs it first.
void Settings::listenBeforeClose()
{
    static bool s_bListening = false;
    if (s_bListening)
        return;
    s_bListening = true;
    Core::ICore::addPreCloseListener([] {
        // Runs first because the saves it makes can add entries to the unsaved files or remove
        // them, and confirmClose asks about what is left.
        if (closeSave())
            closeSave()();
        return confirmClose();
    });
    // Another question after this one (the modified documents) may still keep the IDE open.
    QObject::connect(Core::ICore::instance(), &Core::ICore::windowAboutToClose, [] {
        // Reads and resets the flag in one step. Dropping the stores here and not at the answer
        // leaves them in place when the close is called off afterwards.
        if (std::exchange(g_bDropAtClose, false))
            unsavedStores().clear();
    });
}

// Returns true at once when nothing is unsaved. Otherwise each Try Again saves the kept stores and
// the loop asks again about those that still fail: with two files of which one can now be written,
// the next box lists one.
bool Settings::confirmClose()
{
    if (g_bQuestionOpen)
        return false;
    // Close Anyway from an earlier attempt that did not go through must not count for this one.
    g_bDropAtClose = false;
    while (!unsavedStores().empty()) {
        QStringList cFiles;
        for (const auto& cStore : unsavedStores()) {
            cFiles.append(QCoreApplication::translate("Morvanth::Vrn::Settings", "%1 (%2)")
                              .arg(cStore.first, QString::fromStdString(cStore.second.reason)));
        }
        QMessageBox cBox(QMessageBox::Warning,
                         QCoreApplication::translate("Morvanth::Vrn::Settings", "Settings Not Saved"),
                         QCoreApplication::translate("Morvanth::Vrn::Settings",
                                                     "The breakpoints, watches and other settings changed in these "
                                                     "files could not be saved:\n\n%1\n\nThey are lost if the "
                                                     "IDE closes now.")
                             .arg(cFiles.join(QLatin1Char('\n'))),
                         QMessageBox::Cancel, Core::ICore::mainWindow());
        // Paths and reasons are arbitrary text; automatic detection could take one with tags for
        // rich text.
        cBox.setTextFormat(Qt::PlainText);
        QPushButton* pRetry =
            cBox.addButton(QCoreApplication::translate("Morvanth::Vrn::Settings", "Try Again"), QMessageBox::AcceptRole);
        QPushButton* pClose = cBox.addButton(QCoreApplication::translate("Morvanth::Vrn::Settings", "Close Anyway"),
                                             QMessageBox::DestructiveRole);
        cBox.setDefaultButton(pRetry);
        g_bQuestionOpen = true;
        cBox.exec();
        g_bQuestionOpen = false;
        if (cBox.clickedButton() == pClose) {
            g_bDropAtClose = true;
            return true;
        }
        // Cancel, which Escape and closing the box also stand for, keeps the IDE open and the
        // entries in place.
        if (cBox.clickedButton() != pRetry)
            return false;
        // The iterator is advanced by hand, because erase invalidates the one it is given and
        // returns the next.
        for (auto it = unsavedStores().begin(); it != unsavedStores().end();) {
            if (!it->second.store->save()) {
                it->second.reason = it->second.store->saveProblem();
                ++it;
                continue;
            }
            // Has to precede the erase, which destroys the key that it->first refers to.
            failingFiles().remove(it->first);
            it = unsavedStores().erase(it);
        }
    }
    return true;
}

// A missing key gives a null string and a stored empty text an empty one; isEmpty() is true for
// both.
QString Settings::value(const QString& in_cKey) const
{
    std::string cValue;
    if (!getString(in_cKey.toStdString(), cValue))
        return QString();
    return QString::fromStdString(cValue);
}

bool Settings::setValue(const QString& in_cKey, const QString& in_cValue)
{
    return setString(in_cKey.toStdString(), in_cValue.toStdString());
}

bool Settings::remove(const QString& in_cKey)
{
    return UserSettings::remove(in_cKey.toStdString());
}

} // namespace Vrn
} // namespace Morvanth
