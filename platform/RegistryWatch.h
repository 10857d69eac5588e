#pragma once

#include "platform/RegistryKey.h"

#include <memory>

namespace Platform {

// Watches a key's subtree for sub-keys being added or removed (changes of values count when asked for), like a
// registry change notification: once a change is seen, hasChanged() stays true until rearm().
// Every change since arm() or rearm() counts, also a sub-key added and removed again between two tests.
// hasChanged() never blocks; without a change in the store file since the last test it does not read the store.
// One watch serves one thread at a time (RegistryKey operations may run on any number of threads).
// A watched key that is deleted counts as a change; so does its coming back.
//
// Linux: an inotify watch on the store's folder; events on the store file make the next test read the store
// and compare the key's serial (see Registry.h) and its subtree's key names (and values) with those taken when
// the watch was armed.
class RegistryWatch
{
public:
    RegistryWatch();
    ~RegistryWatch();
    RegistryWatch(const RegistryWatch&) = delete;
    RegistryWatch& operator=(const RegistryWatch&) = delete;

    // Starts watching (again) the subtree of an open key, with in_bValues also the values set, changed or removed
    // in it; false when the key is not open or gone, or the store's folder cannot be watched.
    bool arm(const RegistryKey& in_cKey, bool in_bValues = false);
    void disarm();
    bool isArmed() const;

    bool hasChanged();
    // Takes the present subtree as the new state to compare with; false when not armed.
    bool rearm();

    // A descriptor that becomes readable when the store's folder changed (-1 when not armed); unique in the
    // process while armed, so it can serve as the watch's handle.
    int handle() const;

private:
    class Private;
    std::unique_ptr<Private> m_pPrivate;
};

} // namespace Platform
