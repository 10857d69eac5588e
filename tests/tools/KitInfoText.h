/*
 * Turns a kit's information record into label and value texts for printing. fields() is the entry
 * point and uses the two helpers for the packed version and the flag bits.
 */
#pragma once

#include "config/DevkitTypes.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace KitInfoText {

// Joins the names of the set bits with '|', in table order: VALID and CUSTOM give "VALID|CUSTOM".
// No set bit gives an empty text, and a bit missing from the table is dropped silently, so a new
// flag needs a row here.
inline std::string flagNames(std::uint16_t in_nFlags)
{
    static const std::pair<std::uint16_t, const char*> names[] = {
        {DK_FLAG_VALID, "VALID"},
        {DK_FLAG_CHANGED, "CHANGED"},
        {DK_FLAG_CUSTOM, "CUSTOM"},
        {DK_FLAG_NOT_AMD64, "NOT_AMD64"},
        {DK_FLAG_NO_DEFINITION, "NO_DEFINITION"},
        {DK_FLAG_ID_MISSING, "ID_MISSING"},
        {DK_FLAG_INCOMPATIBLE, "INCOMPATIBLE"},
        {DK_FLAG_DUPLICATE, "DUPLICATE"},
        {DK_FLAG_DEPRECATED_REDEFINED, "DEPRECATED_REDEFINED"},
    };
    std::string text;
    for (const auto& flag : names)
        if (in_nFlags & flag.first)
            text += (text.empty() ? "" : "|") + std::string(flag.second);
    return text;
}

inline std::string versionText(std::uint32_t in_nVersion)
{
    return std::to_string(in_nVersion >> 24) + "." + std::to_string((in_nVersion >> 16) & 0xff) + "."
           + std::to_string((in_nVersion >> 8) & 0xff) + "." + std::to_string(in_nVersion & 0xff);
}

// (field, value) pairs of a record in a fixed order.
inline std::vector<std::pair<std::string, std::string>> fields(const DK_INFO& in_cInfo)
{
    // The texts are copied, so the pairs may outlive the record. The link to the next record is
    // left out; callers follow it themselves.
    return {{"uri", in_cInfo.uri},
            {"group", in_cInfo.group},
            {"name", in_cInfo.name},
            {"description", in_cInfo.description},
            {"file", in_cInfo.file},
            {"target", in_cInfo.target},
            {"fsprefix", in_cInfo.fsprefix},
            {"filter", in_cInfo.filter},
            {"version", versionText(in_cInfo.version)},
            {"build", std::to_string(in_cInfo.build)},
            {"build_time", std::to_string(in_cInfo.build_time)},
            {"build_text", in_cInfo.build_text},
            {"flags", flagNames(in_cInfo.flags)}};
}

} // namespace KitInfoText
