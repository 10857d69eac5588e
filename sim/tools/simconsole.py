#!/usr/bin/env python3
# The kit's console tool: an interactive interpreter on standard input and output, prompting ">>> " and,
# inside an unfinished statement, "... ". A line "print X" (the statement form) runs as print(X); errors go
# to standard error. Besides Python it knows:
#   arguments()  prints each argument the tool was started with, one line "argument: TEXT" each
#   formfeed()   prints a form feed and the line "cleared"
#   zerobyte()   prints "before", a zero byte and "after" in one write
#   poke(address, value[, core[, size]])
#                writes value (size bytes, 4 by default, little-endian) at address of the data space of
#                the core ("cpu0" by default) on the device the console was started for (--device): the
#                core's debug session makes the write and answers; prints "written", or raises an error
#                when no session made it
# It ends cleanly at the end of its input or when the input waiting to be read is the single byte "q"
# (no line end).

import builtins
import code
import os
import re
import sys
import time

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


def _option(in_name):
    arguments = sys.argv[1:]
    for index, argument in enumerate(arguments[:-1]):
        if argument == in_name:
            return arguments[index + 1]
    return None


# The tool's folder (<kit>/bin), taken while the working folder is still the one it was started in.
_FOLDER = os.path.dirname(os.path.realpath(__file__))


# As the core-debug library finds it: ZELK_SIM_BOARDS, else the kit's "boards" (the kit's SIM_BOARDS that the
# IDE hands its commands is the device-control library's setting).
def _boards_folder():
    if os.environ.get("ZELK_SIM_BOARDS"):
        return os.environ["ZELK_SIM_BOARDS"]
    return os.path.join(os.path.dirname(_FOLDER), "boards")


def poke(in_address, in_value, in_core="cpu0", in_size=4):
    device = _option("--device") or ""
    if not device.startswith("device://sim/"):
        raise RuntimeError("no simulated device to write to")
    folder = os.path.join(_boards_folder(), device[len("device://sim/"):].split("/")[0])
    data = int(in_value).to_bytes(in_size, "little", signed=int(in_value) < 0).hex()
    request = os.path.join(folder, in_core + ".write")
    answer = os.path.join(folder, in_core + ".done")
    if os.path.exists(answer):
        os.remove(answer)
    with open(request + ".tmp", "w") as file:
        file.write("1 0x%x %s\n" % (in_address, data))
    os.replace(request + ".tmp", request)
    deadline = time.monotonic() + 5
    while not os.path.exists(answer):
        if time.monotonic() > deadline:
            if os.path.exists(request):
                os.remove(request)
            raise RuntimeError("no debug session of %s/%s made the write" % (device, in_core))
        time.sleep(0.01)
    with open(answer) as file:
        result = file.read().strip()
    os.remove(answer)
    if result != "ok":
        raise RuntimeError("the write at 0x%x failed" % in_address)
    _write("written\n")


def _statement(in_line):
    match = _PRINT_STATEMENT.match(in_line)
    if not match:
        return in_line
    return "%sprint(%s)" % (match.group(1), match.group(2))


class Console:
    def __init__(self):
        names = {"__name__": "__console__", "__builtins__": builtins, "arguments": arguments,
                 "formfeed": formfeed, "zerobyte": zerobyte, "poke": poke}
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
