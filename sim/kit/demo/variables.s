; The demo program's types and variables for the debugger: those of demo.c (its globals, parameters and
; locals, with their places along the code) and the data of shapes.c.

        .type basic, "char", 1
        .type basic, "unsigned char", 1
        .type basic, "short", 2
        .type basic, "unsigned short", 2
        .type basic, int, 4
        .type basic, "unsigned int", 4
        .type basic, "long long", 8
        .type basic, float, 4
        .type basic, void, 0
        .type enum, "enum color", 4, RED=2, GREEN=5, BLUE=-1
        .type struct, "struct point", x:int, y:int
        .type struct, "struct inner", w:int, h:int
        .type struct, "struct flags", ready:unsigned int:1, mode:unsigned int:3, :unsigned int:4, level:unsigned char, :unsigned int:2
        .type struct, "struct node", value:int, next:struct node*
        .type pointer, "struct node*", "struct node"
        .type union, "union word", whole:unsigned int, bytes:unsigned char[4]
        .type array, "unsigned char[4]", unsigned char, 4
        .type typedef, counter_t, unsigned int
        .type struct, "struct shape", origin:struct point, :struct inner, color:enum color, flags:struct flags
        .type array, "int[100]", int, 100
        .type pointer, "int*", int
        .type pointer, "void*", void
        .type volatile, "volatile unsigned char", unsigned char
        .type const, "const int", int
        .type array, "int[60]", int, 60
        .type array, "int[1000]", int, 1000
        .type array, "struct point[120]", struct point, 120
        .type struct, "struct journal", count:int, entries:struct point[120]
        .type array, "char[8]", char, 8

        .compdir "/src/demo"
        .unit "/src/demo/demo.c"

        .variable global, rounds, int, addr(rounds)
        .variable global, last, int, addr(last)
        .variable global, fault_request, int, addr(fault_request)
        .variable param, outer, n, int, reg(r1), range(outer + 4, outer + 16, frame(-4))
        .variable param, middle, n, int, reg(r1), range(middle + 4, middle + 20, frame(-4))
        .variable param, inner, m, int, reg(r2), range(inner, inner + 8, reg(r1))
        .variable local, inner, twice, int, none, range(inner + 8, inner + 12, reg(r1))
        .variable local, outer, twice, long long, none, range(outer + 4, outer + 16, frame(-4))
        .variable local, main, round, int, reg(r4)
        .variable local, main, result, int, none, range(main + 12, main + 28, reg(r1))

        .unit "/src/demo/shapes.c"

        .data
        .align 4
origin: .word 3, -4
shape:  .word 1, 2, 10, 20, 5
        .word 1 | 5 << 1, 7
        .word 0
palette: .word -1
samples: .space 400
head:   .word 1, head
cursor: .word samples + 12
nothing: .word 0
word:   .word 0x11223344
ticks:  .word 42
status: .byte 0x80
        .align 4
limit:  .word 1000
scale:  .word 0x3fc00000
big:    .word -2, -1
small:  .half -3
wide:   .half 65535
letter: .byte 'z'
        .align 4
readings: .space 240
history: .space 4000
journal: .word 2, 1, 2, 3, 4
        .space 944
label:  .asciz "<b>hi"
        .space 2
counter: .word 7

        .variable global, origin, struct point, addr(origin)
        .variable global, shape, struct shape, addr(shape)
        .variable global, palette, enum color, addr(palette)
        .variable global, samples, int[100], addr(samples)
        .variable global, head, struct node, addr(head)
        .variable global, cursor, int*, addr(cursor)
        .variable global, nothing, void*, addr(nothing)
        .variable global, word, union word, addr(word)
        .variable global, ticks, counter_t, addr(ticks)
        .variable global, status, volatile unsigned char, addr(status)
        .variable static, limit, const int, addr(limit)
        .variable global, scale, float, addr(scale)
        .variable global, big, long long, addr(big)
        .variable global, small, short, addr(small)
        .variable global, wide, unsigned short, addr(wide)
        .variable global, letter, char, addr(letter)
        .variable global, readings, int[60], addr(readings)
        .variable global, history, int[1000], addr(history)
        .variable global, journal, struct journal, addr(journal)
        .variable global, label, char[8], addr(label)
        .variable global, counter, unsigned int, addr(counter)
        .variable global, "", int, none
