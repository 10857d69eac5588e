; The demo program of the simulated cores: main counts rounds of a three-deep call chain
; (main -> outer -> middle -> inner), then sleeps until it is run again. When the debugger
; sets fault_request to a non-zero value, the next round takes the fault path.

        .text
        .global main
        .entry main

main:   ldi r4, 0               ; the round
round:  mov r1, r4
        call outer              ; r1 = 2 * r4 + 1
        ldi r2, lo(rounds)
        ldhi r2, hi(rounds)
        stw r4, [r2]
        stw r1, [r2, last - rounds]
        addi r4, r4, 1
        cmpi r4, 5
        blt round               ; the loop
        sleep                   ; waits for the next run
        ldi r2, lo(fault_request)
        ldhi r2, hi(fault_request)
        ldw r3, [r2]
        cmpi r3, 0
        bne fault
        b main

fault:  ldi r2, -4              ; outside every memory region
        ldw r3, [r2]            ; faults: the core stops in its exception state
        halt

        .data
rounds: .word 0
last:   .word 0
fault_request:
        .word 0
