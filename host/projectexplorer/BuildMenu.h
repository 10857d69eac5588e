#pragma once

#include "coreplugin/Id.h"

#include <QList>
#include <QObject>

class QAction;

namespace ProjectExplorer {

class Project;

// The Build menu: Build, Rebuild, Clean and Deploy of the startup project with its dependencies, of the
// project alone ("ProjectOnly") and of the whole session ("Session"), and Cancel Build; the same commands for
// the project tree's project ("CM") are registered for the menus that want them.
class BuildMenu : public QObject
{
    Q_OBJECT

public:
    explicit BuildMenu(QObject* in_pParent = nullptr);

private:
    enum class Scope { Startup, ProjectOnly, Context, Session };

    void addCommand(const char* in_pId, const QString& in_cText, QList<Core::Id> in_cLists, Scope in_nScope);
    void updateActions();

    QList<QAction*> m_cBuildActions;
    QAction* m_pCancel = nullptr;
};

} // namespace ProjectExplorer
