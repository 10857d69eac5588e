#pragma once

// Test-only exports of the simulated device-control library.

#define SIM_CONTROL_EXPORT extern "C" __attribute__((visibility("default")))

// The next count calls of function answer code (count below 1: every call until cleared; code 0
// clears). Returns 0.
SIM_CONTROL_EXPORT int sim_inject(const char* in_pFunction, int in_nCode, int in_nCount);
SIM_CONTROL_EXPORT void sim_clear_faults();
SIM_CONTROL_EXPORT long sim_call_count(const char* in_pFunction);
// Objects handed out and not yet given back, of one kind ("connection", "device_list",
// "device_id") or of all kinds for null.
SIM_CONTROL_EXPORT long sim_outstanding(const char* in_pKind);
// How often this library was loaded into the process.
SIM_CONTROL_EXPORT long sim_load_count();
// The value of the default in_pName that dc_set_global_defaults gave this load: its length, with up to
// in_nSize - 1 bytes and a NUL copied to out_pValue (may be null); -1 when no such default was given.
SIM_CONTROL_EXPORT int sim_global_default(const char* in_pName, char* out_pValue, int in_nSize);
// Queues a core event on every connection to the URI's board; returns the number of connections.
SIM_CONTROL_EXPORT int sim_raise_event(const char* in_pUri, int in_nEvent);
// Ends the transport of every connection to the board (event 5); returns the number of connections in this
// process, or -1 (last error 5) when the board's state could not be changed: not a device URI, no boards
// folder known to this process, no such board.
SIM_CONTROL_EXPORT int sim_drop_connection(const char* in_pDeviceUri);
// Up 0: the link goes down as with sim_drop_connection and stays down, dc_connect answering 4, until
// it is brought up (1). Returns 0, or 5 for an unknown device.
SIM_CONTROL_EXPORT int sim_set_link_up(const char* in_pDeviceUri, int in_nUp);
// Board state changes, seen by every process (and raised as events by the monitors). power: 0 off,
// 1 on, 2 asleep. Return 0, or 6 for an unknown core, 5 for an unknown device.
SIM_CONTROL_EXPORT int sim_set_core_power(const char* in_pCoreUri, int in_nPower);
SIM_CONTROL_EXPORT int sim_set_core_suspended(const char* in_pCoreUri, int in_nSuspended);
SIM_CONTROL_EXPORT int sim_set_core_control(const char* in_pCoreUri, int in_nControl);
SIM_CONTROL_EXPORT int sim_set_board_locked(const char* in_pDeviceUri, int in_nLocked);
