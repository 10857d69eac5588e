#pragma once

// Test-only exports of the simulated core-debug library.

#include <cstdint>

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
// The next count step operations of a connected session time out (status 3, last error 50) instead of
// executing. -1 without a connection.
SIM_CONTROL_EXPORT int sim_fail_steps(void* in_pHandle, int in_nCount);
// The session's core connection is lost: run control reports kind 1, state 7, and later calls answer 16.
SIM_CONTROL_EXPORT int sim_lose_connection(void* in_pHandle);
// Moves the device-to-file mapping of a loaded symbol file's program section to another address.
// -1 for an unknown symbol file.
SIM_CONTROL_EXPORT int sim_move_file_mapping(uint64_t in_nSymbolHandle, uint32_t in_nAddress);
// The next count program breakpoint settings (cd_set_program_bp) of a connected session answer code
// and place nothing: 55 a breakpoint not settable yet, 12 or 88 a refusal (count below 1: every one;
// code 0 clears). -1 without a connection.
SIM_CONTROL_EXPORT int sim_refuse_breakpoints(void* in_pHandle, int in_nCode, int in_nCount);
// How often the read-sensitive register "status" of a connected session's core was read. -1 without a
// connection.
SIM_CONTROL_EXPORT long sim_status_reads(void* in_pHandle);
