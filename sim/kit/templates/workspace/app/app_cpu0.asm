; @@@project@@@ on core cpu0: main counts rounds of a call chain three deep (main -> @@@project^l@@@_round ->
; @@@project^l@@@_step) into @@@project^l@@@_count, then sleeps until it runs again. @@@project@@@.c is its
; source: the .line directives map the instructions to its lines, the .variable directives describe its data.

        .compdir "/src/@@@project@@@"
        .unit "/src/@@@project@@@/@@@project@@@.c"

        .text
        .global main, @@@project^l@@@_count, @@@project^l@@@_last
        .entry main

main:   .func main, 24
        .line 26                ; for (;;) and the inner for start at one address
        .line 27
        ldi r4, 0               ; the round
again:  .line 28
        mov r1, r4
        call @@@project^l@@@_round  ; r1 = 2 * (r4 + 1) + 1
        .line 29
        addi r3, r4, 1
        ldi r2, lo(@@@project^l@@@_count)
        ldhi r2, hi(@@@project^l@@@_count)
        stw r3, [r2]
        .line 30
        stw r1, [r2, @@@project^l@@@_last - @@@project^l@@@_count]
        .line 27                ; round++ and the loop test: a second address of line 27
        addi r4, r4, 1
        cmpi r4, 100
        blt again
        .line 32
        sleep                   ; waits for the next run
        .line 26
        b main
        .endfunc

@@@project^l@@@_round: .func @@@project^l@@@_round, 14
        .line 16
        push r1                 ; n on the frame
        addi r1, r1, 1
        call @@@project^l@@@_step
        .line 17
        pop r2
        ret
        .endfunc

@@@project^l@@@_step: .func @@@project^l@@@_step, 8
        .line 10
        mov r2, r1
        add r1, r1, r2          ; twice
        .line 11
        addi r1, r1, 1
        .line 12
        ret
        .endfunc

        .data
        .align 4
@@@project^l@@@_count:
        .word 0
@@@project^l@@@_last:
        .word 0

        .type basic, int, 4
        .variable global, @@@project^l@@@_count, int, addr(@@@project^l@@@_count)
        .variable global, @@@project^l@@@_last, int, addr(@@@project^l@@@_last)
        .variable param, @@@project^l@@@_round, n, int, reg(r1), range(@@@project^l@@@_round + 4, @@@project^l@@@_round + 20, frame(-4))
        .variable param, @@@project^l@@@_step, m, int, reg(r2), range(@@@project^l@@@_step, @@@project^l@@@_step + 4, reg(r1))
        .variable local, @@@project^l@@@_step, twice, int, none, range(@@@project^l@@@_step + 8, @@@project^l@@@_step + 12, reg(r1))
        .variable local, main, round, int, reg(r4)
        .variable local, main, result, int, none, range(main + 12, main + 32, reg(r1))
