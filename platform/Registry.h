#pragma once

#include <QString>

namespace Platform {

// The registry: keys under two roots, holding string and number values. HKEY_LOCAL_MACHINE has a 32-bit and a
// 64-bit view; HKEY_CURRENT_USER is one tree seen the same in both views (as on 64-bit Windows, where only
// HKEY_LOCAL_MACHINE\SOFTWARE is split between the views). Keys are reached with RegistryKey, changes of a
// key's subtree with RegistryWatch or RegistryWatcher.
//
// Linux: one JSON file holds the whole registry. The file is $ZELK_REGISTRY_FILE when that variable is set and
// not empty (read at every open; a relative path is taken from the current folder), else
// <GenericConfigLocation>/zelk/registry.json. Its form:
//
//   { "format": "zelk-registry", "version": 2,
//     "HKEY_CURRENT_USER": KEY,
//     "views": { "32": { "HKEY_LOCAL_MACHINE": KEY }, "64": { "HKEY_LOCAL_MACHINE": KEY } } }
//   KEY   = { "name": TEXT, "values": [ VALUE, ... ], "keys": [ KEY, ... ], "serial": NUMBER }
//           (no "name" on the three roots; "values", "keys" and "serial" may be left out)
//   VALUE = { "name": TEXT, "string": TEXT }  or  { "name": TEXT, "number": NUMBER }
//   NUMBER = "<unsigned decimal, 64 bits>"
//
// "serial" (0 when left out) changes whenever a key is created or deleted in the key's subtree, the key's own
// creation included; it is what RegistryWatch compares. Every such write gives the keys on the path to the
// created or deleted key one more than the highest serial in the file, so serials never repeat for a key path
// while the file lives. Writers that drop it (older ones) leave only the key names for watches to compare.
//
// Version 1 files (each view with both roots, "views": { "32": { "HKEY_CURRENT_USER": KEY,
// "HKEY_LOCAL_MACHINE": KEY }, "64": { ... } }) are read too: HKEY_CURRENT_USER is then the 64-bit view's tree
// with the keys and values added that only the 32-bit view's tree has. The next write stores version 2.
//
// Key names are not empty and hold no '\'; names of the sub-keys of a key, and of its values, differ without
// regard to ASCII case. Members not listed here are ignored (and dropped on the next write). A file that breaks
// any of these rules is corrupt (damaged): it reads as an empty store and every write to it fails, leaving it
// as it is, until the user moves it aside (damagedStoreMessage says how). A missing file reads as an empty
// store. Reading never writes anything.
// Writers hold an exclusive flock on <file>.lock around read-modify-write and replace the file by renaming a
// finished temporary file over it, so readers (who take no lock) always see a whole file.
class Registry
{
public:
    enum Root { CurrentUser, LocalMachine };
    enum View { View32, View64 };
    enum StoreStatus { StoreMissing, StoreOk, StoreCorrupt, StoreUnreadable };

    // The store file that keys opened now use (absolute path).
    static QString storeFile();
    static QString defaultStoreFile();
    static StoreStatus storeStatus(const QString& in_cFile);
    // For a damaged store: a name beside it that no file has yet ("<file>.corrupt", "<file>.corrupt.2", ...).
    static QString damagedStoreCopy(const QString& in_cFile);
    // What to tell the user about a damaged store: it is kept as it is, and how to move it aside.
    static QString damagedStoreMessage(const QString& in_cFile);

    // "HKEY_CURRENT_USER", "HKEY_LOCAL_MACHINE".
    static QString rootName(Root in_nRoot);
    // "32", "64".
    static QString viewName(View in_nView);
};

} // namespace Platform
