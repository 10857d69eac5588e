; @@@project@@@ on core cpu0: counts rounds of a loop into @@@project^l@@@_count, then sleeps until it runs again.
        .text
        .global main, @@@project^l@@@_count
        .entry main

main:   ldi r4, 0
round:  addi r4, r4, 1
        ldi r2, lo(@@@project^l@@@_count)
        ldhi r2, hi(@@@project^l@@@_count)
        stw r4, [r2]
        cmpi r4, 100
        blt round
        sleep
        b main

        .data
@@@project^l@@@_count:
        .word 0
