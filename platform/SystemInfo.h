#pragma once

namespace Platform {

// Whether the processor architecture of the machine (not of the running program) is 64-bit.
// Windows asks the system for its native system information (x86 is the only 32-bit answer).
// Linux: always true; the programs are built and run for 64-bit machines only, and the registry store offers
// both views on every machine.
bool isNative64Bit();

} // namespace Platform
