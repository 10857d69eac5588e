#pragma once

#include <string>

namespace Sim {

// "device://sim/<board>" and "device://sim/<board>/<core>".
class DeviceUri
{
public:
    static std::string device(const std::string& in_cBoard);
    static std::string core(const std::string& in_cBoard, const std::string& in_cCore);
    // The board (and core, empty for a device URI) of a simulator URI; false for any other text.
    static bool parse(const std::string& in_cUri, std::string& in_cBoard, std::string& in_cCore);
    // Lower-case letters, digits, '-' and '_' only (device lists lower-case their URIs).
    static bool validName(const std::string& in_cName);
};

} // namespace Sim
