; Probe on core cpu1: counts down from 50 into probe_left, then sleeps until it runs again.
        .text
        .global main, probe_left
        .entry main

main:   ldi r4, 50
tick:   addi r4, r4, -1
        ldi r2, lo(probe_left)
        ldhi r2, hi(probe_left)
        stw r4, [r2]
        cmpi r4, 0
        bgt tick
        sleep
        b main

        .data
probe_left:
        .word 0
