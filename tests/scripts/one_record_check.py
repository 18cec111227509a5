#!/usr/bin/env python3
"""Lists the UPDATE and DELETE texts of the program that name one record by its key
(WHERE k = ?, [k]=?, id = ?, linkk = ?) and are not run through Db::updateRecord (or its named
variants reviveRecord and updateStampedRecord), which refuse a write that changes no live row or
several. Each one must be on the short list of deliberate exceptions
(one_record_exceptions.txt beside this script); the check fails on any other, and on an exception
that no longer matches anything.

    one_record_check.py <source root>     check the program's sources
    one_record_check.py --self-test       check the check on a planted tree
"""

import os
import re
import sys
import tempfile

CHECKED_CALLS = {"updateRecord", "reviveRecord", "updateStampedRecord"}
SKIPPED_DIRS = {"tests", "bench", "docs", "cmake", "scripts", ".git"}
SOURCE_ENDINGS = (".cpp", ".h")

# A statement that writes by a key: UPDATE or DELETE first, and the key as one condition of its
# WHERE (first, or joined by AND), bound to a parameter.
STATEMENT = re.compile(r"^\s*(update|delete)\b", re.I)
ONE_KEY = re.compile(
    r"\b(where|and)\s+(\[?\w+\]?\.)?\[?(k|id|linkk)\]?\s*=\s*\?\d*", re.I)
# The name of a call: the identifier before its open parenthesis.
IDENTIFIER = re.compile(r"([A-Za-z_]\w*)\s*$")
# A raw string's prefix just before its quote: R, u8R, uR, UR, LR.
RAW_PREFIX = re.compile(r"(?<![\w])(?:u8|u|U|L)?R$")
TOKEN = re.compile(r"""(?P<blank>\s+)|(?P<comment>//[^\n]*|/\*.*?(?:\*/|\Z))|(?P<quote>")|"""
                   r"""(?P<tick>')|(?P<open>[(\[{])|(?P<close>[)\]}])|(?P<other>[^\s"'/()\[\]{}]+|/)""",
                   re.S)


def literal_end(text, i):
    """The index after the string or character literal opening at i."""
    quote = text[i]
    j = i + 1
    while j < len(text) and text[j] != quote:
        j += 2 if text[j] == "\\" else 1
    return j + 1


def raw_literal(text, i):
    """(contents, end) of a raw string literal R"delim(...)delim" whose quote is at i."""
    open_paren = text.index("(", i)
    delim = text[i + 1:open_paren]
    close = text.index(")" + delim + '"', open_paren)
    return text[open_paren + 1:close], close + len(delim) + 2


def literals(text):
    """(start, contents, enclosing calls) of every string literal outside comments; adjacent
    literals are one (a statement written over several lines). The enclosing calls are the
    names before the open parentheses around the literal."""
    found = []
    stack = []  # (opener, name of the call for '(')
    i = 0
    n = len(text)
    last = None  # the literal being joined: [start, contents, calls]
    joinable = False  # only blanks and comments since the last literal
    while i < n:
        token = TOKEN.match(text, i)
        kind = token.lastgroup
        if kind in ("blank", "comment"):
            i = token.end()
            continue
        if kind == "quote":
            if RAW_PREFIX.search(text, max(0, i - 4), i):
                contents, end = raw_literal(text, i)
            else:
                end = literal_end(text, i)
                contents = text[i + 1:end - 1]
            if joinable:
                last[1] += contents
            else:
                last = [i, contents, [name for opener, name in stack if opener == "("]]
                found.append(last)
            joinable = True
            i = end
            continue
        joinable = False
        if kind == "tick":
            # A digit separator (1'000) is no character literal.
            if i > 0 and text[i - 1].isalnum() and i + 1 < n and text[i + 1].isalnum():
                i += 1
            else:
                i = literal_end(text, i)
            continue
        if kind == "open":
            name = ""
            if token.group() == "(":
                match = IDENTIFIER.search(text, max(0, i - 80), i)
                name = match.group(1) if match else ""
            stack.append((token.group(), name))
        elif kind == "close" and stack:
            stack.pop()
        i = token.end()
    return found


def normalised(statement):
    """The statement's words with single blanks between them; escaped line breaks and tabs are
    blanks too."""
    return " ".join(re.sub(r"\\[ntr]", " ", statement).split())


def findings(root):
    """(path, line, statement) of every one-key write outside the checked call."""
    found = []
    for folder, dirs, files in os.walk(root):
        if folder == root:
            dirs[:] = [d for d in dirs if d not in SKIPPED_DIRS and not d.startswith("build")]
        dirs.sort()
        for name in sorted(files):
            if not name.endswith(SOURCE_ENDINGS):
                continue
            path = os.path.join(folder, name)
            with open(path, encoding="utf-8", errors="replace") as source:
                text = source.read()
            for start, contents, calls in literals(text):
                statement = normalised(contents)
                if not STATEMENT.match(statement) or not ONE_KEY.search(statement):
                    continue
                if CHECKED_CALLS & set(calls):
                    continue
                line = text.count("\n", 0, start) + 1
                found.append((os.path.relpath(path, root), line, statement))
    return found


def read_exceptions(path):
    """(file, statement pattern, reason) of each line "file | pattern | reason"."""
    exceptions = []
    with open(path, encoding="utf-8") as listed:
        for number, line in enumerate(listed, 1):
            line = line.strip()
            if not line or line.startswith("#"):
                continue
            parts = [part.strip() for part in line.split("|")]
            if len(parts) != 3 or not all(parts):
                raise SystemExit(f"{path}:{number}: not 'file | statement pattern | reason'")
            exceptions.append((parts[0], normalised(parts[1]).lower(), parts[2]))
    return exceptions


def check(root, exceptions):
    """The complaints: one-key writes outside the checked call and not excepted, and
    exceptions that match nothing."""
    complaints = []
    used = set()
    for path, line, statement in findings(root):
        matched = [i for i, (file, pattern, _) in enumerate(exceptions)
                   if file == path and pattern in statement.lower()]
        if matched:
            used.update(matched)
            continue
        complaints.append(f"{path}:{line}: a one-record write outside Db::updateRecord: "
                          f"{statement}")
    for i, (file, pattern, _) in enumerate(exceptions):
        if i not in used:
            complaints.append(f"exception no longer found: {file} | {pattern}")
    return complaints


def self_test():
    """The check on a planted tree: a statement over several lines with a comment between its
    parts, a raw string and a line break written as an escape are found; the same through the
    checked call, in a comment, in a test or excepted are not."""
    planted = {
        "billing/Planted.cpp": (
            '// update members set name=? where k=?\n'
            'void a(Db::Connection& conn)\n'
            '{\n'
            '    conn.execute(QStringLiteral("update [fee groups] "\n'
            '                                // the name only\n'
            '                                "set description = ? "\n'
            '                                "WHERE [k] = ?"),\n'
            '                 {name, key});\n'
            '    Db::updateRecord(conn, QStringLiteral("delete from rooms "\n'
            '                                          "where k=?"), {key}, QStringLiteral("room"));\n'
            '    Db::updateRecord(conn, done ? QStringLiteral("update todo set a=1 where k=?")\n'
            '                                : QStringLiteral("update todo set a=0 where k=?"),\n'
            '                     {key});\n'
            '    conn.execute("delete from windows where k=?", {user});\n'
            '    conn.execute(QStringLiteral("update rooms set a=? where dojang=?"), {a, b});\n'
            '}\n'),
        "stock/Planted.cpp": (
            'void b(Db::Connection& conn)\n'
            '{\n'
            '    conn.execNative(QStringLiteral("UPDATE x SET n = n + 1 WHERE sizegroup = ? AND '
            'id = ?1"), {g, id});\n'
            '    conn.execute(R"sql(delete from rooms\n'
            'where k=?)sql", {k});\n'
            '    conn.execute("update rooms set a=?\\nwhere k=?", {a, k});\n'
            '}\n'),
        "tests/Planted.cpp": 'void c() { conn.execute("delete from rooms where k=?"); }\n',
    }
    with tempfile.TemporaryDirectory() as root:
        for path, text in planted.items():
            os.makedirs(os.path.join(root, os.path.dirname(path)), exist_ok=True)
            with open(os.path.join(root, path), "w", encoding="utf-8") as out:
                out.write(text)
        exceptions = [("billing/Planted.cpp", "delete from windows where k=?", "the user's rows"),
                      ("billing/Planted.cpp", "delete from gone where k=?", "stale")]
        complaints = check(root, exceptions)
    expected = [
        "billing/Planted.cpp:4: a one-record write outside Db::updateRecord: update [fee groups] "
        "set description = ? WHERE [k] = ?",
        "stock/Planted.cpp:3: a one-record write outside Db::updateRecord: UPDATE x SET n = n + 1 "
        "WHERE sizegroup = ? AND id = ?1",
        "stock/Planted.cpp:4: a one-record write outside Db::updateRecord: delete from rooms where "
        "k=?",
        "stock/Planted.cpp:6: a one-record write outside Db::updateRecord: update rooms set a=? "
        "where k=?",
        "exception no longer found: billing/Planted.cpp | delete from gone where k=?",
    ]
    if complaints != expected:
        print("the check's own test failed; it found:", *complaints, sep="\n  ")
        return 1
    print("the check finds the planted one-record writes")
    return 0


def main(argv):
    if argv[1:] == ["--self-test"]:
        return self_test()
    if len(argv) != 2:
        print(__doc__)
        return 2
    here = os.path.dirname(os.path.abspath(__file__))
    exceptions = read_exceptions(os.path.join(here, "one_record_exceptions.txt"))
    complaints = check(os.path.abspath(argv[1]), exceptions)
    for complaint in complaints:
        print(complaint)
    if complaints:
        print(f"\n{len(complaints)} one-record write(s) to mend: run each through "
              f"Db::updateRecord, or, when it may change no row on purpose, list it with its "
              f"reason in one_record_exceptions.txt.")
        return 1
    print(f"every one-record write goes through Db::updateRecord or is a listed exception "
          f"({len(exceptions)})")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
