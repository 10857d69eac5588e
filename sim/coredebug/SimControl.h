#pragma once

// Test-only exports of the simulated core-debug library.

#define SIM_CONTROL_EXPORT extern "C" __attribute__((visibility("default")))

// The next count calls of function answer code (count below 1: every call until cleared; code 0
// clears). Returns 0.
SIM_CONTROL_EXPORT int sim_inject(const char* in_pFunction, int in_nCode, int in_nCount);
SIM_CONTROL_EXPORT void sim_clear_faults();
SIM_CONTROL_EXPORT long sim_call_count(const char* in_pFunction);
// Objects handed out and not yet given back, of one kind ("session") or of all kinds for null.
SIM_CONTROL_EXPORT long sim_outstanding(const char* in_pKind);
// How often this library was loaded into the process.
SIM_CONTROL_EXPORT long sim_load_count();
// The access mode cd_access_set gave a session: 0, 1, or -1 (not set or no such session).
SIM_CONTROL_EXPORT int sim_session_access(void* in_pHandle);
