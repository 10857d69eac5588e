#pragma once

#include "common/ThreadHandOver.h"

#include <QObject>

#include <utility>

namespace Morvanth::Debugger {

// The receiver of the libraries' reports for one engine; it lives in the engine's thread. The reports of a
// closed connection that are still queued are removed from its queue alone, so calls queued to the engine
// itself stay.
class ReportInbox : public QObject
{
    Q_OBJECT

public:
    // Runs the report in the inbox's thread: at once when called there, else queued (library threads).
    template <typename Report>
    void post(Report&& in_cReport)
    {
        Common::HandOver::post(this, std::forward<Report>(in_cReport));
    }

    // Drops every report still queued (GUI thread).
    void dropQueued();

protected:
    bool event(QEvent* in_pEvent) override;
};

} // namespace Morvanth::Debugger
