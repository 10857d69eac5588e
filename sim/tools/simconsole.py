#!/usr/bin/env python3
# The kit's console tool: an interactive interpreter on standard input and output, prompting ">>> " and,
# inside an unfinished statement, "... ". A line "print X" (the statement form) runs as print(X); errors go
# to standard error. Besides Python it knows:
#   arguments()  prints each argument the tool was started with, one line "argument: TEXT" each
#   formfeed()   prints a form feed and the line "cleared"
#   zerobyte()   prints "before", a zero byte and "after" in one write
# It ends cleanly at the end of its input or when the input waiting to be read is the single byte "q"
# (no line end).

import builtins
import code
import os
import re
import sys

_PRINT_STATEMENT = re.compile(r"^(\s*)print\s+(?![\s(=.,;])(.*)$")


def _write(in_text):
    sys.stdout.write(in_text)
    sys.stdout.flush()


def arguments():
    for argument in sys.argv[1:]:
        _write("argument: %s\n" % argument)


def formfeed():
    _write("\fcleared\n")


def zerobyte():
    sys.stdout.flush()
    os.write(1, b"before\0after\n")


def _statement(in_line):
    match = _PRINT_STATEMENT.match(in_line)
    if not match:
        return in_line
    return "%sprint(%s)" % (match.group(1), match.group(2))


class Console:
    def __init__(self):
        names = {"__name__": "__console__", "__builtins__": builtins, "arguments": arguments,
                 "formfeed": formfeed, "zerobyte": zerobyte}
        self.m_interpreter = code.InteractiveInterpreter(names)
        self.m_lines = []

    def run_line(self, in_line):
        self.m_lines.append(_statement(in_line))
        source = "\n".join(self.m_lines)
        more = self.m_interpreter.runsource(source, "<console>")
        if not more:
            self.m_lines = []
        sys.stdout.flush()
        sys.stderr.flush()
        _write("... " if more else ">>> ")


def main():
    console = Console()
    _write("Simulated kit console (Python %d.%d)\n>>> " % sys.version_info[:2])
    pending = b""
    while True:
        chunk = os.read(0, 4096)
        if not chunk:
            break
        pending += chunk
        while b"\n" in pending:
            line, pending = pending.split(b"\n", 1)
            console.run_line(line.rstrip(b"\r").decode("utf-8", "replace"))
        if pending == b"q":
            break
    return 0


if __name__ == "__main__":
    sys.exit(main())
