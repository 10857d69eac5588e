#pragma once

#include <QObject>

class QAction;

namespace ProjectExplorer {

// Run and Stop in the Build menu: Run builds, deploys and runs the startup project in the debug run mode;
// Stop ends the current run.
class RunMenu : public QObject
{
    Q_OBJECT

public:
    explicit RunMenu(QObject* in_pParent = nullptr);

private:
    void updateActions();

    QAction* m_pRun = nullptr;
    QAction* m_pStop = nullptr;
};

} // namespace ProjectExplorer
