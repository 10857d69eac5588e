#pragma once

// Process-wide counters of the simulated libraries. They live in a library of their own that stays
// loaded once loaded, so that they outlast the unloading of the libraries that count.

extern "C" {
__attribute__((visibility("default"))) long sim_counter_add(const char* in_pName, long in_nDelta);
__attribute__((visibility("default"))) long sim_counter_get(const char* in_pName);
}
