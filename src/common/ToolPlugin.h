#pragma once

#include "platform/LibraryLoader.h"

#include <QLibrary>

#include <string>

namespace Morvanth {
namespace Common {
namespace File {

// Loads one library from a path at construction and unloads it at destruction. Subclasses resolve its
// functions through m_cLibrary, and only while isLoaded() is true.
// The library's sibling libraries (those it needs from its own folder) are loaded first and kept while the
// object lives; the process's current folder is never changed.
// The object belongs to no thread: it may be made on a short-lived thread and destroyed on another.
class ToolPlugin
{
public:
    // in_cPath: UTF-8, '/' separators, absolute.
    explicit ToolPlugin(const std::string& in_cPath);
    virtual ~ToolPlugin();
    ToolPlugin(const ToolPlugin&) = delete;
    ToolPlugin& operator=(const ToolPlugin&) = delete;

    bool isLoaded() const;
    // The loader's last error text (UTF-8).
    std::string errorString() const;

protected:
    QLibrary m_cLibrary;

private:
    Platform::LibraryLoader m_cSiblings;
};

} // namespace File
} // namespace Common
} // namespace Morvanth
