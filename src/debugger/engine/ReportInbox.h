#pragma once

#include <QObject>

namespace Morvanth::Debugger {

// The receiver of the libraries' queued reports for one engine: the reports of a closed connection that are
// still queued are removed from its queue alone, so calls queued to the engine itself stay.
class ReportInbox : public QObject
{
    Q_OBJECT

public:
    // The engine whose reports it receives; it lives in the engine's thread.
    explicit ReportInbox(QObject* in_pEngine);

    // Drops every report still queued (GUI thread).
    void dropQueued();

protected:
    bool event(QEvent* in_pEvent) override;
};

} // namespace Morvanth::Debugger
