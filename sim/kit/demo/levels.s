; The three levels of the demo's call chain; each keeps its argument on its own frame.

        .text
        .global outer, middle, inner

outer:  push r1
        call middle
        pop r2
        ret

middle: push r1
        addi r1, r1, 1
        call inner
        pop r2
        ret

inner:  mov r2, r1
        add r1, r1, r2          ; r1 = 2 * (n + 1)
        addi r1, r1, -1         ; r1 = 2n + 1
        ret
