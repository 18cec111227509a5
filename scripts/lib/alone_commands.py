"""Commands that compile each file of a unity build on its own, syntax only (check-alone.sh).

Usage: alone_commands.py <source folder> <compile_commands.json> <pch folder> <clang++ or ""> [file...]
Prints tab-separated records:
  pch  <folder> <command>                  a precompiled header for clang++ to build first
  file <folder> <file> <files before it> <command> <the build's own command>
one per file that has an earlier file in its unit (or only the files named, paths from the source
folder). With clang++ the command is clang's (its precompiled headers load lazily, which makes a
file's check several times cheaper than with the build's compiler); the build's own command then
confirms a failure, so that nothing the build's compiler accepts is reported.
"""
import json
import os
import re
import shlex
import sys

UNIT = re.compile(r"/Unity/unity_\d+_cxx\.cxx$")
MEMBER = re.compile(r'^\s*#\s*include\s+"([^"]+\.cpp)"', re.M)
COMPILER = re.compile(r"(.*-)?(c\+\+|g\+\+|clang\+\+)(-[\d.]+)?$")


def arguments(command):
    """The compiler and its arguments, without the launcher (ccache, an environment wrapper) and
    without what writes files: nothing is written, nothing is cached."""
    args = shlex.split(command)
    while args and not COMPILER.match(os.path.basename(args[0])):
        args.pop(0)
    out, skip = [], False
    for arg in args:
        if skip:
            skip = False
        elif arg in ("-o", "-MF", "-MT", "-MQ"):
            skip = True
        elif arg not in ("-c", "-MD", "-MMD"):
            out.append(arg)
    return out


def pch_header(args):
    """The precompiled header a command loads (gcc finds it beside the header it includes)."""
    for i, arg in enumerate(args[:-1]):
        if arg == "-include" and args[i + 1].endswith("cmake_pch.hxx"):
            return i, args[i + 1]
    return None, None


def main():
    root, database, pch_dir, clang = sys.argv[1:5]
    wanted = set(sys.argv[5:])
    entries = json.load(open(database))
    clang_pch = {}
    if clang:
        # Each precompiled header again for clang, with the flags its own target was built with:
        # the files that load it are compiled alike, or the build would refuse it.
        for entry in entries:
            if entry["file"].endswith("cmake_pch.hxx.cxx"):
                args = arguments(entry["command"])
                i, header = pch_header(args)
                if header is None:
                    continue
                out = os.path.join(pch_dir, "%d.pch" % len(clang_pch))
                flags = [a for a in args[1:i] if a not in ("-x", "c++-header")]
                clang_pch[header] = out
                print("pch", entry["directory"],
                      shlex.join([clang, *flags, "-Wno-pragma-system-header-outside-header",
                                 "-Wno-unknown-warning-option",
                                 "-x", "c++-header", header, "-o", out]),
                      sep="\t")
    for entry in entries:
        unit = entry["file"]
        if not UNIT.search(unit):
            continue
        members = MEMBER.findall(open(unit).read())
        args = [a for a in arguments(entry["command"]) if a != unit]
        native = args + ["-fsyntax-only"]
        fast = native
        i, header = pch_header(args)
        if header in clang_pch:
            fast = [clang, *args[1:i], "-include-pch", clang_pch[header], *args[i + 2:],
                    "-Wno-unknown-warning-option", "-Wno-error",
                    "-fsyntax-only"]
        for position, source in enumerate(members):
            name = os.path.relpath(source, root)
            if position == 0 or (wanted and name not in wanted):
                continue
            before = ", ".join(os.path.relpath(m, root) for m in members[:position])
            print("file", entry["directory"], name, before, shlex.join(fast + [source]),
                  shlex.join(native + [source]), sep="\t")


if __name__ == "__main__":
    main()
