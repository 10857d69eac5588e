#pragma once

#include <QString>
#include <QStringList>

#include <vector>

namespace Platform {

// Makes a library loadable by its absolute path when it needs sibling libraries from its own folder, without
// changing the process's current folder. The loaded siblings stay loaded while the loader lives.
// Windows finds such siblings through the library's folder.
// Linux: the library's ELF DT_NEEDED entries are read and each one that exists as a file in the library's own
// folder is loaded first (its own siblings before it, recursively) with RTLD_GLOBAL, so that the dynamic
// linker finds it by its soname when the library itself is loaded.
class LibraryLoader
{
public:
    LibraryLoader() = default;
    ~LibraryLoader();
    LibraryLoader(const LibraryLoader&) = delete;
    LibraryLoader& operator=(const LibraryLoader&) = delete;

    // Loads the siblings that in_cLibraryPath needs. Siblings that fail to load are skipped: loading the
    // library itself then reports what is missing.
    void loadSiblingsOf(const QString& in_cLibraryPath);
    // Releases the siblings, last loaded first.
    void release();
    int loadedCount() const;

    // The DT_NEEDED names of an ELF file in their order; empty when the file is not a readable ELF
    // shared object or executable of this machine's byte order.
    static QStringList neededLibraries(const QString& in_cPath);

private:
    void loadNeededOf(const QString& in_cPath, QStringList& io_cVisited);

    std::vector<void*> m_cHandles;
};

} // namespace Platform
