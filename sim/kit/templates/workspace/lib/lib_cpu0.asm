; Lib on core cpu0: counts rounds of a loop into lib_count, then sleeps until it runs again.
        .text
        .global main, lib_count
        .entry main

main:   ldi r4, 0
round:  addi r4, r4, 1
        ldi r2, lo(lib_count)
        ldhi r2, hi(lib_count)
        stw r4, [r2]
        cmpi r4, 100
        blt round
        sleep
        b main

        .data
lib_count:
        .word 0
