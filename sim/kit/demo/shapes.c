/* Data of every kind the debugger shows: the demo program's types and variables besides its call chain.
   Nothing executes here; variables.s describes these declarations to the debugger. */

struct point { int x; int y; };
enum color { RED = 2, GREEN = 5, BLUE = -1 };
struct flags {
    unsigned int ready : 1;
    unsigned int mode : 3;
    unsigned int : 4;
    unsigned char level;
    unsigned int : 2;
};
struct node { int value; struct node* next; };
union word { unsigned int whole; unsigned char bytes[4]; };
typedef unsigned int counter_t;
struct shape {
    struct point origin;
    struct { int w; int h; };  /* struct inner */
    enum color color;
    struct flags flags;
};
struct journal { int count; struct point entries[120]; };

struct point origin = { 3, -4 };
struct shape shape = { { 1, 2 }, { 10, 20 }, GREEN, { 1, 5, 0, 7 } };
enum color palette = BLUE;
int samples[100];
struct node head = { 1, &head };
int* cursor = &samples[3];
void* nothing;
union word word = { 0x11223344 };
counter_t ticks = 42;
volatile unsigned char status = 0x80;
const int limit = 1000;
float scale = 1.5f;
long long big = -2;
short small = -3;
unsigned short wide = 65535;
char letter = 'z';
int readings[60];
int history[1000];
struct journal journal = { 2, { { 1, 2 }, { 3, 4 } } };
char label[8] = "<b>hi";
unsigned int counter = 7;
