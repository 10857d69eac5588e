; App on core cpu1 (the kit's demo program, a dependency of App, runs on cpu0): main counts rounds, each through
; app_run and the library's lib_scale, into app_count and app_last, then sleeps until it runs again. app.c is its
; source and lib.c that of the library code linked into it: the .line directives map the instructions to their
; lines, the .variable directives describe its data.

        .compdir "/src/app"
        .unit "/src/app/app.c"

        .text
        .global main, app_count, app_last
        .entry main

main:   .func main, 15
        .line 17                ; for (;;) and the inner for start at one address
        .line 18
        ldi r4, 0               ; the round
again:  .line 19
        mov r1, r4
        call app_run            ; r1 = 3 * (r4 + 14)
        ldi r2, lo(app_last)
        ldhi r2, hi(app_last)
        stw r1, [r2]
        .line 20
        addi r3, r4, 1
        stw r3, [r2, app_count - app_last]
        .line 18                ; round++ and the loop test: a second address of line 18
        addi r4, r4, 1
        cmpi r4, 100
        blt again
        .line 22
        sleep                   ; waits for the next run
        .line 17
        b main
        .endfunc

app_run: .func app_run, 9
        .line 11
        addi r1, r1, 14
        .line 12
        call lib_scale
        ret
        .endfunc

        .data
        .align 4
app_count:
        .word 0
app_last:
        .word 0

        .type basic, int, 4
        .variable global, app_count, int, addr(app_count)
        .variable global, app_last, int, addr(app_last)
        .variable local, main, round, int, reg(r4)
        .variable param, app_run, round, int, none, range(app_run, app_run + 4, reg(r1))
        .variable local, app_run, value, int, none, range(app_run + 4, app_run + 8, reg(r1))

; The library Lib's lib_scale, linked into App: compiled in App's folder.
        .unit "../lib/lib.c"

        .text
lib_scale: .func lib_scale, 3
        .line 5
        mov r2, r1
        add r1, r1, r2
        add r1, r1, r2
        ret
        .endfunc

        .variable param, lib_scale, value, int, none, range(lib_scale, lib_scale + 4, reg(r1))
