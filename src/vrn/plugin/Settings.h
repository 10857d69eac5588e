#pragma once

#include "common/UserSettings.h"

#include <QString>

#include <functional>

namespace ProjectExplorer {
class BuildConfiguration;
class Project;
class Target;
} // namespace ProjectExplorer

namespace Morvanth {
namespace Vrn {

// Text values of one project as built with one kit, one build configuration and one session: the file
// beside the project file, the group "<kit group>/<build configuration>/<session>". Without a project of
// the plug-in's kits: "default.settings" in the configuration folder, group "default". Written when destroyed,
// with the values that wait to be written (see writePendingFirst).
// A file that cannot be read is left as it is and named once in General Messages with the reason; so is a
// file that cannot be written, again after it was written once more. The changes of a file that could not be
// written are kept until a save of it succeeds; closing the IDE asks what becomes of them.
class Settings : public Common::File::UserSettings
{
public:
    explicit Settings(ProjectExplorer::Project* in_pProject);
    explicit Settings(ProjectExplorer::Target* in_pTarget);
    ~Settings() override;

    QString value(const QString& in_cKey) const;
    bool setValue(const QString& in_cKey, const QString& in_cValue);
    bool remove(const QString& in_cKey);

    // The value the key has for the project's active kit group and build configuration in a session other than
    // the active one: the session "default" first, then the others by name. Empty when none has one; makes
    // nothing.
    static QString otherSessionValue(ProjectExplorer::Project* in_pProject, const QString& in_cKey,
                                     QString& out_cSession);

    // The name of a project file's store, without ".settings": its absolute path without its suffix.
    static QString storeName(const QString& in_cProjectFile);

    // Closing the IDE calls in_cSave (the last writes of settings) before it asks about the files whose changes
    // could not be written. Replaces the function given before.
    static void saveBeforeClose(const std::function<void()>& in_cSave);
    // Before a store is written, in_cWrite puts the values that wait to be written (the debugger's breakpoints and
    // watches) into their store, so that no write of a file carries older ones. Replaces the function given before.
    static void writePendingFirst(const std::function<void()>& in_cWrite);

private:
    void open(ProjectExplorer::BuildConfiguration* in_pConfiguration);
    void reportProblem() const;
    void reportSaveProblem() const;
    // Keeps the file's tree, and so its unsaved changes, after this object is gone.
    void keepUnsaved() const;
    static void listenBeforeClose();
    // The pre-close question about the files whose changes could not be written: Try Again, Close Anyway (the
    // changes are lost once the window closes) or Cancel. True when the IDE may close.
    static bool confirmClose();
    static void writePending();

    std::string m_cName;
    std::string m_cGroup;
};

} // namespace Vrn
} // namespace Morvanth
