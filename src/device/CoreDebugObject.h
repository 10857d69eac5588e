#pragma once

#include "common/ToolPlugin.h"
#include "device/CoreDebug.h"

#include <string>

namespace Morvanth {
namespace Device {

// One loaded core-debug library bound by name into its CORE_DEBUG table. The type-qualifier entry
// takes cd_get_type_qualifiers, else cd_get_type_cv_qualifiers. A library that lacks a required
// function is refused: it is unloaded again and its table stays empty.
class CoreDebugObject : public Common::File::ToolPlugin, public CORE_DEBUG
{
public:
    explicit CoreDebugObject(const std::string& in_cPath);

    // Loaded and every required function bound: only then may the table be used.
    bool isBound() const;
    // The loader's error text, or the names of the required functions the library lacks.
    std::string errorString() const;

private:
    void bindTable();
    void clearTable();

    std::string m_cRefusal;
};

} // namespace Device
} // namespace Morvanth
