#pragma once

#include <QProcess>

namespace Platform {

// A QProcess whose program leads a process group of its own, so that ProcessTree::terminateGroup reaches
// everything it starts and nothing else.
// Windows: a plain QProcess; the processes it starts are found through ProcessTree::snapshot alone.
// Linux: the child calls setsid() between fork and exec; the group id is the program's process id.
class GroupProcess : public QProcess
{
    Q_OBJECT

public:
    explicit GroupProcess(QObject* in_pParent = nullptr);

protected:
    void setupChildProcess() override;
};

} // namespace Platform
