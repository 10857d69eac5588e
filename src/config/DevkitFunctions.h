/* The kit functions: open kits and look up kit:// values in them, read kit records, list, register and watch
 * the installed kits. Every result stays owned by the process's kit manager until it is handed to the matching
 * dk_free_ function, which clears the caller's pointer. Texts are zero-terminated UTF-8. A roots argument is
 * a list of (alias, folder) pairs for extension paths, or null. */
#pragma once

#include "config/DevkitTypes.h"

#include <stdbool.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Watch of the installed kits; DK_INVALID_WATCH when none was made. */
typedef intptr_t DK_WATCH;
#define DK_INVALID_WATCH ((DK_WATCH)-1)

/* The kit's merged description; DK_INVALID_HANDLE when folder is null or nothing loadable is there. */
DK_HANDLE dk_open(const DK_LIST* roots, const char* folder);
/* DK_FAILED for DK_INVALID_HANDLE, DK_NULL_HANDLE for null, else closes the handle: DK_OK. */
int dk_close(DK_HANDLE handle);
/* (URI, value) pairs of the children of the element a URI addresses ("*" as value for an element without text);
 * a pattern ending in '*' lists every value below it. DK_EMPTY when nothing is listed. */
int dk_find(DK_HANDLE handle, const char* pattern, DK_LIST** list);
/* The text of the element a URI addresses; DK_NOT_FOUND when there is none. */
int dk_get_value(DK_HANDLE handle, const char* uri, char** value);
/* The information record of an open kit (without extension records). */
int dk_get_info(DK_HANDLE handle, DK_INFO* info);
/* The record of the kit in a folder with its extension records. *kit is set even when the call fails and
 * must be freed with dk_free_kit. */
int dk_get_kit(const DK_LIST* roots, const char* folder, DK_KIT** kit);
/* The readable installed kits; DK_EMPTY (and *kits untouched) when there is none. */
int dk_list_kits(const DK_LIST* roots, DK_KIT** kits);
/* DK_OK, DK_FAILED, DK_INCOMPATIBLE (no compatibility uuid matches) or, with verify, DK_CHECKSUM. */
int dk_check_compatibility(const DK_LIST* roots, const char* folder, const char* uuid, bool verify);
/* (registry key name, install folder) pairs of both registry views; DK_EMPTY when neither can be read. */
int dk_list_installed(DK_LIST** list);
/* DK_OK when the kit's registry entry was written (removed); DK_NOT_FOUND when not. */
int dk_add_kit(const char* folder);
int dk_remove_kit(const char* folder);
DK_WATCH dk_watch_kits(void);
/* 1 once after kits were added to or removed from the registry or registered from another folder, else 0. */
int dk_kits_changed(DK_WATCH watch);
/* DK_OK, or DK_NOT_FOUND for a watch that is not open. */
int dk_unwatch_kits(DK_WATCH watch);

/* DK_OK when the block was released and the pointer cleared; DK_FAILED for a null argument or a block that
 * is not a held result of that kind (then nothing is released and the pointer is left as it was). */
int dk_free_kit(DK_KIT** kit);
int dk_free_kit_list(DK_KIT** kits);
int dk_free_value(char** value);
int dk_free_list(DK_LIST** list);

#ifdef __cplusplus
}
#endif
