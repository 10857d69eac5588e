#pragma once

#include <QObject>

namespace ProjectExplorer {

class RunControl;

// Does the work of a run control: started once, stopped once; it reports each with a signal, or a failure.
class RunWorker : public QObject
{
    Q_OBJECT

public:
    explicit RunWorker(RunControl* in_pRunControl);

    RunControl* runControl() const;

    virtual void start();
    virtual void stop();

    void reportStarted();
    void reportStopped();
    void reportFailure(const QString& in_cMessage);
    // Asks the run control to stop its run soon; the worker's stop follows from the event loop.
    void initiateStop();

signals:
    void started();
    void stopped();
    void failed(const QString& in_cMessage);

private:
    RunControl* m_pRunControl;
};

} // namespace ProjectExplorer
