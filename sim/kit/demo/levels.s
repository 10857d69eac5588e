; The three levels of the demo's call chain; each keeps its argument on its own frame.

        .compdir "/src/demo"
        .unit "/src/demo/demo.c"

        .text
        .global outer, middle, inner

outer:  .func outer, 20
        .line 22
        push r1
        call middle
        .line 23
        pop r2
        ret
        .endfunc

middle: .func middle, 15
        .line 17
        push r1
        addi r1, r1, 1
        call inner
        .line 18
        pop r2
        ret
        .endfunc

inner:  .func inner, 9
        .line 11
        mov r2, r1
        add r1, r1, r2          ; r1 = 2 * (n + 1)
        .line 12
        addi r1, r1, -1         ; r1 = 2n + 1
        .line 13
        ret
        .endfunc
