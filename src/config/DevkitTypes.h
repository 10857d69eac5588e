/* Records, handles and result codes of the kit functions. Plain C layout. */
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Open kit: the document holding the kit's merged tree; DK_INVALID_HANDLE when nothing was opened. */
typedef void* DK_HANDLE;
#define DK_INVALID_HANDLE ((DK_HANDLE)(intptr_t)-1)

typedef enum _DK_RESULT {
    DK_OK = 0,
    DK_FAILED = 1,
    DK_NULL_HANDLE = 2,
    DK_NOT_FOUND = 4,
    DK_CORRUPTED = 5,
    DK_INCOMPATIBLE = 7,
    DK_CHECKSUM = 9,
    DK_EMPTY = 10
} DK_RESULT;

/* One block: the two fields, then 2 x count text pointers (key, value per entry), then the texts. */
typedef struct _DK_LIST {
    uint64_t count;
    char** items;
} DK_LIST;

enum {
    DK_FLAG_VALID = 0x001,
    DK_FLAG_CHANGED = 0x002,
    DK_FLAG_CUSTOM = 0x004,
    DK_FLAG_NOT_AMD64 = 0x008,
    DK_FLAG_NO_DEFINITION = 0x010,
    DK_FLAG_ID_MISSING = 0x020,
    DK_FLAG_INCOMPATIBLE = 0x040,
    DK_FLAG_DUPLICATE = 0x080,
    DK_FLAG_DEPRECATED_REDEFINED = 0x100
};

typedef struct _DK_INFO {
    char uri[128];
    char group[128];
    char name[256];
    char description[256];
    char file[256];
    char target[16];
    char fsprefix[16];
    char filter[16];
    uint32_t build_time;
    uint16_t flags;
    uint32_t version;
    uint32_t build;
    char build_text[256];
    struct _DK_INFO* next;
} DK_INFO;

typedef struct _DK_KIT {
    char path[256];
    DK_INFO info;
    struct _DK_KIT* next;
} DK_KIT;

#ifdef __cplusplus
}
#endif
