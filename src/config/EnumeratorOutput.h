#pragma once

#include "device/DeviceEntry.h"

#include <QByteArray>

#include <vector>

namespace Morvanth::Config {

// What the enumerator program prints for one kit: "items:N" on the first line, then N device lines
// "kitres://{...},device://...,description:"...",default:N,supported:N,options:N" (or discovered:true|false
// in place of options). The output is UTF-8 throughout.
namespace EnumeratorOutput {

// Appends the devices of the lines 1 to N that exist and are device lines. Lines that are not, or hold a
// number that does not fit into 32 bits, are skipped. Texts longer than their fields are cut at a character
// boundary.
void read(const QByteArray& in_cOutput, std::vector<Device::DeviceEntry>& out_cDevices);

} // namespace EnumeratorOutput

} // namespace Morvanth::Config
