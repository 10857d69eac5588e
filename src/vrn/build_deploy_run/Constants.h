#pragma once

namespace Morvanth {
namespace Vrn {
namespace Constants {

// The plug-in's project type, its project file's MIME type and the device type of its kits.
const char PROJECT_TYPE[] = "Zelk.Projects.Project";
const char PROJECT_MIME_TYPE[] = "text/x-zelk-project";
const char DEVICE_TYPE[] = "Zelk.Device.Type";

} // namespace Constants
} // namespace Vrn
} // namespace Morvanth
