#pragma once

#include <QObject>
#include <QStringList>

namespace ExtensionSystem {

// Base of every plug-in object. The host calls initialize on all plug-ins in dependency order, then
// extensionsInitialized in reverse order, later delayedInitialize in that order, and at shut-down aboutToShutdown in reverse order before it
// deletes them.
class IPlugin : public QObject
{
    Q_OBJECT

public:
    enum ShutdownFlag { SynchronousShutdown, AsynchronousShutdown };

    IPlugin();
    ~IPlugin() override;

    // Returns false, with a reason in *in_pErrorString, when the plug-in cannot work.
    virtual bool initialize(const QStringList& in_cArguments, QString* in_pErrorString) = 0;
    virtual void extensionsInitialized() = 0;
    // Called after every plug-in's extensionsInitialized, one plug-in per turn of the event loop, in the
    // same order; work that can wait until the IDE is up goes here. True when the plug-in did something.
    virtual bool delayedInitialize();
    // A plug-in that answers AsynchronousShutdown emits asynchronousShutdownFinished when it is done;
    // the host waits for that before it deletes any plug-in.
    virtual ShutdownFlag aboutToShutdown();

signals:
    void asynchronousShutdownFinished();
};

} // namespace ExtensionSystem
