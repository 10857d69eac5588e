#pragma once

#include "config/KitRecordCache.h"

#include <QMetaObject>

#include <memory>

namespace Morvanth {
namespace Vrn {

// The kept kit records, checked at once when the host begins to restore its saved tool chains (each one asks
// for its kit's record). The check holds until the host has restored them or the GUI thread's event loop runs
// again, whichever comes first: a kit changed after it is seen by the kit folder watch, as one changed after
// the restore.
class KitRecordPass
{
public:
    // The pass's check, begun now if none is running; null off the GUI thread or while the host is not restoring.
    static std::shared_ptr<const Config::KitRecordCache::Check> check();
    static void end();

    KitRecordPass(const KitRecordPass&) = delete;
    KitRecordPass& operator=(const KitRecordPass&) = delete;
    ~KitRecordPass();

private:
    KitRecordPass();

    // Shared with the uses open on the stack: a pass ended inside one closes the check, the use frees it.
    const std::shared_ptr<Config::KitRecordCache::Check> m_pCheck;
    QMetaObject::Connection m_cRestored;
    QMetaObject::Connection m_cAwake;
    QMetaObject::Connection m_cBlocking;
};

} // namespace Vrn
} // namespace Morvanth
