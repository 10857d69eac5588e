/*
 * Builds and splits the simulator's device URIs; core() extends what device() builds, and parse()
 * accepts both forms when validName() passes each name.
 */
#include "DeviceUri.h"

namespace Sim {

namespace {
const std::string s_cPrefix = "device://sim/";
}

std::string DeviceUri::device(const std::string& in_cBoard)
{
    return s_cPrefix + in_cBoard;
}

std::string DeviceUri::core(const std::string& in_cBoard, const std::string& in_cCore)
{
    return device(in_cBoard) + "/" + in_cCore;
}

bool DeviceUri::parse(const std::string& in_cUri, std::string& in_cBoard, std::string& in_cCore)
{
    if (in_cUri.compare(0, s_cPrefix.size(), s_cPrefix) != 0)
        return false;
    const std::string cRest = in_cUri.substr(s_cPrefix.size());
    const size_t nSlash = cRest.find('/');
    in_cBoard = cRest.substr(0, nSlash);
    in_cCore = nSlash == std::string::npos ? std::string() : cRest.substr(nSlash + 1);
    return validName(in_cBoard) && (nSlash == std::string::npos || validName(in_cCore));
}

bool DeviceUri::validName(const std::string& in_cName)
{
    if (in_cName.empty())
        return false;
    for (char c : in_cName)
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_'))
            return false;
    return true;
}

} // namespace Sim
