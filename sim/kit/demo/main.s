; The demo program of the simulated cores: main counts rounds of a three-deep call chain
; (main -> outer -> middle -> inner), then sleeps until it is run again. When the debugger
; sets fault_request to a non-zero value, the next round takes the fault path.
; demo.c is its source: the .line directives map the instructions to its lines.

        .compdir "/src/demo"
        .unit "/src/demo/demo.c"
        .include "/src/demo/demo.h"

        .text
        .global main, rounds, last, fault_request
        .entry main

main:   .func main, 25
        .line 27                ; for (;;) and the inner for start at one address
        .line 28
        ldi r4, 0               ; the round
round:  .line 29
        mov r1, r4
        call outer              ; r1 = 2 * r4 + 1
        .line 30
        ldi r2, lo(rounds)
        ldhi r2, hi(rounds)
        stw r4, [r2]
        .line 31
        stw r1, [r2, last - rounds]
        .line 28                ; round++ and the loop test: a second address of line 28
        addi r4, r4, 1
        cmpi r4, 5
        blt round               ; the loop
        .line 33
        sleep                   ; waits for the next run
        .line 34
        ldi r2, lo(fault_request)
        ldhi r2, hi(fault_request)
        ldw r3, [r2]
        cmpi r3, 0
        bne fault
        .line 36
        b main

fault:  .line 6, "/src/demo/demo.h"
        ldi r2, -4              ; outside every memory region
        ldw r3, [r2]            ; faults: the core stops in its exception state
        .line 35
        halt
        .endfunc

        .data
rounds: .word 0
last:   .word 0
fault_request:
        .word 0
