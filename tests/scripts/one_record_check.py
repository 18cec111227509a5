#!/usr/bin/env python3
"""Lists the UPDATE and DELETE texts of the program that name one record by a key of its table
and are not run through Db::updateRecord (or its named variants reviveRecord and
updateStampedRecord), which refuse a write that changes no live row or several. A key is what
the schema (core/schema/*.sql) makes unique: a primary key or the columns of a unique index; a
WHERE names one record when it sets every column of a key equal to something, however the
statement is spelled (a parameter of any kind, a literal, a value joined in with + or put in with
.arg, in parentheses, qualified by its table, after a comment). A column put in with .arg counts
as a key, and so does the row's own number (rowid) of any table. Each finding must be on the short list of deliberate exceptions
(one_record_exceptions.txt beside this script); the check fails on any other, and on an
exception that no longer matches anything.

    one_record_check.py <source root>     check the program's sources
    one_record_check.py --self-test       check the check on a planted tree
"""

import glob
import os
import re
import sys
import tempfile

CHECKED_CALLS = {"updateRecord", "reviveRecord", "updateStampedRecord", "updateLiveRow"}
# The row's own number names one row of any table, keyed or not.
ROWID_NAMES = {"rowid", "oid", "_rowid_"}
SKIPPED_DIRS = {"tests", "bench", "docs", "cmake", "scripts", ".git"}
SOURCE_ENDINGS = (".cpp", ".h")
# Calls that only make a string of a literal: a value joined to their result joins the literal.
STRING_WRAPPERS = {"QStringLiteral", "QString", "QLatin1String", "QLatin1StringView",
                   "QStringView", "u8", "fromLatin1", "fromUtf8"}
# What a value joined into a statement with + stands for in the joined text.
JOINED_VALUE = "\x01"

# The name of a call: the identifier before its open parenthesis.
IDENTIFIER = re.compile(r"([A-Za-z_]\w*)\s*$")
# A raw string's prefix just before its quote: R, u8R, uR, UR, LR.
RAW_PREFIX = re.compile(r"(?<![\w])(?:u8|u|U|L)?R$")
TOKEN = re.compile(r"""(?P<blank>\s+)|(?P<comment>//[^\n]*|/\*.*?(?:\*/|\Z))|(?P<quote>")|"""
                   r"""(?P<tick>')|(?P<open>[(\[{])|(?P<close>[)\]}])|(?P<plus>\+(?!\+|=))|"""
                   r"""(?P<other>[^\s"'/()\[\]{}+]+|/|\+)""",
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
    """(start, contents, enclosing calls) of every string literal outside comments. Adjacent
    literals are one (a statement written over several lines), and so are literals joined with
    + around a value, which stands in the contents as JOINED_VALUE. The enclosing calls are the
    names before the open parentheses around the first literal."""
    found = []
    stack = []  # (opener, name of the call for '(')
    i = 0
    n = len(text)
    last = None  # the literal being joined: [start, contents, calls]
    # "literal": only blanks and comments since the last literal (or the close of its wrapper);
    # "plus": a + after it; "value": a value after that +; "join": a + after that value.
    state = None
    value_depth = 0  # parentheses opened within the joined value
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
            if state in ("literal", "plus", "join"):
                last[1] += contents
            else:
                last = [i, contents, [name for opener, name in stack if opener == "("]]
                found.append(last)
            state = "literal"
            i = end
            continue
        if kind == "tick":
            # A digit separator (1'000) is no character literal.
            if i > 0 and text[i - 1].isalnum() and i + 1 < n and text[i + 1].isalnum():
                i += 1
            else:
                i = literal_end(text, i)
            state = "value" if state in ("plus", "value") else None
            continue
        if kind == "open":
            name = ""
            if token.group() == "(":
                match = IDENTIFIER.search(text, max(0, i - 80), i)
                name = match.group(1) if match else ""
            stack.append((token.group(), name))
            if state in ("plus", "join") and name in STRING_WRAPPERS:
                pass  # the literal inside the wrapper joins on
            elif state in ("plus", "value", "join"):
                state = "value"
                value_depth += 1
            else:
                state = None
        elif kind == "close":
            opener = stack.pop() if stack else ("", "")
            if state == "literal" and opener[1] in STRING_WRAPPERS:
                pass  # QStringLiteral("...") + key: the wrapper's result is the literal
            elif state == "value" and value_depth > 0:
                value_depth -= 1
            else:
                state = None
        elif kind == "plus":
            if state == "literal":
                last[1] += JOINED_VALUE
                state = "plus"
            elif state == "value" and value_depth == 0:
                state = "join"
            elif state != "value":
                state = None
        else:
            word = token.group()
            if state in ("plus", "join") and word in STRING_WRAPPERS:
                pass
            elif state in ("plus", "value", "join") and (value_depth > 0 or word not in (",", ";")
                                                         and not word.endswith((",", ";"))):
                state = "value"
            else:
                state = None
                value_depth = 0
        i = token.end()
    return found


def normalised(statement):
    """The statement's words with single blanks between them; escaped line breaks and tabs are
    blanks too."""
    return " ".join(re.sub(r"\\[ntr]", " ", statement).split())


# --- The schema's keys --------------------------------------------------------------------

SCHEMA_NAME = r"(\[[^\]]+\]|[\w-]+)"


def bare(name):
    return name.strip("[]").lower()


def schema_keys(root):
    """{table: [set of key columns, ...]} of every table of the schema files: primary keys and
    unique indexes (an expression of a column counts as the column)."""
    keys = {}
    for path in sorted(glob.glob(os.path.join(root, "core", "schema", "*.sql"))):
        with open(path, encoding="utf-8") as schema:
            text = re.sub(r"--[^\n]*", "", schema.read())
        for table, body in re.findall(r"CREATE TABLE\s+" + SCHEMA_NAME + r"\s*\((.*?)\n\);",
                                      text, re.S | re.I):
            keys.setdefault(bare(table), [])
            for line in body.split("\n"):
                line = line.strip()
                column = re.match(SCHEMA_NAME + r"\s+\w+.*\bPRIMARY KEY\b", line, re.I)
                if column:
                    keys.setdefault(bare(table), []).append({bare(column.group(1))})
                compound = re.match(r"PRIMARY KEY\s*\((.*)\)", line, re.I)
                if compound:
                    keys.setdefault(bare(table), []).append(
                        {bare(c) for c in re.findall(SCHEMA_NAME, compound.group(1))})
        for _, table, columns in re.findall(r"CREATE UNIQUE INDEX\s+" + SCHEMA_NAME + r"\s+ON\s+"
                                            + SCHEMA_NAME + r"\s*\(((?:[^()]|\([^()]*\))*)\)",
                                            text, re.I):
            names = set()
            for part in split_top(columns, ","):
                found = re.findall(r"\[[^\]]+\]|[A-Za-z_]\w*", part)
                inner = [f for f in found if f.upper() not in ("IFNULL", "COALESCE", "LOWER",
                                                               "COLLATE", "NOCASE")]
                if inner:
                    names.add(bare(inner[0]))
            keys.setdefault(bare(table), []).append(names)
    return keys


def split_top(text, separator):
    """The parts of text between separators outside parentheses."""
    parts, depth, current = [], 0, ""
    for c in text:
        depth += c == "("
        depth -= c == ")"
        if c == separator and depth == 0:
            parts.append(current)
            current = ""
        else:
            current += c
    return parts + [current]


# --- A statement's table and the columns its WHERE fixes ---------------------------------

SQL_TOKEN = re.compile(r"""(?P<blank>\s+)|(?P<comment>--[^\n]*|/\*.*?(?:\*/|\Z))|"""
                       r"""(?P<string>'(?:[^']|'')*'?|"[^"]*"?)|(?P<name>\[[^\]]*\]?)|"""
                       r"""(?P<word>[%?:@]?\w+|\x01)|(?P<op><>|<=|>=|[=<>(),.;*&+\-/])|"""
                       r"""(?P<other>.)""", re.S)


def sql_tokens(statement):
    """(kind, text) of the SQL's tokens, comments left out; a [name] or a "name" without its
    brackets or quotes (in SQL a double-quoted word is a name, not a text)."""
    tokens = []
    text = re.sub(r"\\[ntr]", "\n", statement).replace('\\"', '"')
    for match in SQL_TOKEN.finditer(text):
        kind = match.lastgroup
        if kind in ("blank", "comment"):
            continue
        text = match.group()
        if kind == "name":
            tokens.append(("name", text.strip("[]")))
        elif kind == "string" and text.startswith('"'):
            tokens.append(("name", text.strip('"')))
        else:
            tokens.append((kind, text))
    return tokens


def is_word(token, word):
    return token[0] == "word" and token[1].lower() == word


def target(tokens):
    """(table, index of the first token after it) of an UPDATE or DELETE, or (None, 0)."""
    if not tokens or not (is_word(tokens[0], "update") or is_word(tokens[0], "delete")):
        return None, 0
    at = 1
    if is_word(tokens[0], "delete"):
        while at < len(tokens) and not is_word(tokens[at], "from"):
            at += 1
        at += 1
    if at >= len(tokens) or tokens[at][0] not in ("word", "name"):
        return None, 0
    return tokens[at][1].lower(), at + 1


def unwrap(tokens):
    """tokens without parentheses around the whole."""
    while len(tokens) >= 2 and tokens[0] == ("op", "(") and tokens[-1] == ("op", ")"):
        depth = 0
        for i, token in enumerate(tokens):
            depth += token == ("op", "(")
            depth -= token == ("op", ")")
            if depth == 0 and i < len(tokens) - 1:
                return tokens
        tokens = tokens[1:-1]
    return tokens


def split_words(tokens, word):
    """The parts of tokens between a word outside parentheses."""
    parts, depth, current = [], 0, []
    for token in tokens:
        depth += token == ("op", "(")
        depth -= token == ("op", ")")
        if depth == 0 and is_word(token, word):
            parts.append(current)
            current = []
        else:
            current.append(token)
    return parts + [current]


def fixed_columns(tokens):
    """The columns a condition sets equal to a value in every row it takes."""
    tokens = unwrap(tokens)
    if len(split_words(tokens, "or")) > 1:
        return set()
    conjuncts = split_words(tokens, "and")
    if len(conjuncts) > 1:
        return set().union(*(fixed_columns(part) for part in conjuncts))
    # [table].column = value, column = value, column in (value)
    i = qualified_column(tokens, 0)
    if i + 2 <= len(tokens) - 1 and tokens[i][0] in ("word", "name") and not is_value(tokens[i]):
        if tokens[i + 1] == ("op", "="):
            return {tokens[i][1].lower()}
        if (is_word(tokens[i + 1], "in") and len(tokens) == i + 5 and tokens[i + 2] == ("op", "(")
                and is_value(tokens[i + 3]) and tokens[i + 4] == ("op", ")")):
            return {tokens[i][1].lower()}
    # value = column: the value first
    if len(tokens) >= 3 and is_value(tokens[0]) and tokens[1] == ("op", "="):
        i = qualified_column(tokens, 2)
        if i == len(tokens) - 1 and tokens[i][0] in ("word", "name"):
            return {tokens[i][1].lower()}
    return set()


def qualified_column(tokens, i):
    """The index of the column of a [table].column starting at i."""
    while i + 2 < len(tokens) and tokens[i][0] in ("word", "name") and tokens[i + 1] == ("op", "."):
        i += 2
    return i


def is_value(token):
    """Whether the token is a value rather than a column: a parameter, a text, a number or a
    value joined into the statement (a %1 put in with .arg may be a column, so it is none)."""
    kind, text = token
    if kind == "string" or token == ("other", "?"):
        return True
    return kind == "word" and (text[0] in "?:@" or text[0].isdigit() or text == JOINED_VALUE)


def one_record(statement, keys):
    """Whether the statement writes by a key of its table."""
    tokens = sql_tokens(statement)
    table, at = target(tokens)
    if table is None:
        return False
    depth = 0
    where = None
    for i in range(at, len(tokens)):
        depth += tokens[i] == ("op", "(")
        depth -= tokens[i] == ("op", ")")
        if depth == 0 and is_word(tokens[i], "where"):
            where = tokens[i + 1:]
            break
    if where is None:
        return False
    fixed = fixed_columns(where)
    if fixed & ROWID_NAMES:
        return True
    # A column put in with .arg may be any key; a table put in so may have any table's keys.
    if any(column.startswith("%") for column in fixed):
        return True
    if table.startswith("%") or table not in keys:
        singles = {column for sets in keys.values() for key in sets if len(key) == 1
                   for column in key}
        return bool(fixed & singles)
    return any(key <= fixed for key in keys[table])


def findings(root):
    """(path, line, statement) of every one-key write outside the checked calls."""
    keys = schema_keys(root)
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
                if CHECKED_CALLS & set(calls) or not one_record(contents, keys):
                    continue
                line = text.count("\n", 0, start) + 1
                statement = normalised(contents.replace(JOINED_VALUE, "<value>"))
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
    """The complaints: one-key writes outside the checked calls and not excepted, and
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


# --- The check's own test ------------------------------------------------------------------

PLANTED_SCHEMA = """\
CREATE TABLE [fee groups] (
    [id] INTEGER PRIMARY KEY AUTOINCREMENT,
    [k] TEXT,
    [description] TEXT,
    [deleted] REAL
);
CREATE UNIQUE INDEX [fee groups_k] ON [fee groups] ([k]);
CREATE TABLE [rooms] (
    [roomk] TEXT NOT NULL,
    [dojang] TEXT,
    [a] INTEGER
);
CREATE UNIQUE INDEX [rooms_roomk] ON [rooms] ([roomk]);
CREATE TABLE [item types] (
    [k] TEXT,
    [name] TEXT
);
CREATE UNIQUE INDEX [item types_k] ON [item types] ([k]);
CREATE TABLE [marks] (
    [memberk] TEXT,
    [field] TEXT,
    [value] TEXT,
    [deleted] REAL
);
CREATE UNIQUE INDEX [marks_live] ON [marks] ([memberk], IFNULL([field], ''))
    WHERE [deleted] IS NULL;
"""

# Each planted write that the check must find: (what it tries, the C++ text).
PLANTED_FOUND = [
    ("statement over lines with a comment between its parts",
     'conn.execute(QStringLiteral("update [fee groups] "\n'
     '                            // the name only\n'
     '                            "set description = ? "\n'
     '                            "WHERE [k] = ?"),\n'
     '             {name, key});'),
    ("a key named otherwise", 'conn.execute("update rooms set a=? where roomk=?", {a, k});'),
    ("a key of two columns", 'conn.execute("delete from marks where memberk=? and field=?", {m, f});'),
    ("key as the second condition", 'conn.execNative("UPDATE rooms SET a = a + 1 WHERE dojang = ? '
     'AND roomk = ?1", {g, id});'),
    ("raw string", 'conn.execute(R"sql(delete from rooms\nwhere roomk=?)sql", {k});'),
    ("escaped line break", 'conn.execute("update rooms set a=?\\nwhere roomk=?", {a, k});'),
    ("literal joined with +", 'conn.execute("update rooms set a=1 where roomk=\'" + key + "\'");'),
    ("wrapped literal joined with +",
     'conn.execute(QStringLiteral("delete from rooms where roomk=") + QString::number(n));'),
    ("key value put in with .arg",
     'conn.execute(QStringLiteral("update rooms set a=1 where roomk=\'%1\'").arg(key));'),
    ("key column put in with .arg",
     'conn.execute(QStringLiteral("update rooms set a=1 where %1=?").arg(column), {key});'),
    ("key in parentheses", 'conn.execute("update rooms set a=? where (roomk = ?)", {a, k});'),
    ("key in parentheses with another condition",
     'conn.execute("update rooms set a=? where (dojang = ? and (roomk = ?))", {a, d, k});'),
    ("comment before the statement",
     'conn.execute("/* the colour */ update rooms set a=? where roomk=?", {a, k});'),
    ("line comment before the statement",
     'conn.execute("-- the colour\\nupdate rooms set a=? where roomk=?", {a, k});'),
    ("named parameter", 'conn.execute("update rooms set a=:a where roomk=:key", {a, k});'),
    ("@ parameter", 'conn.execute("delete from rooms where roomk=@key", {k});'),
    ("table-qualified key", 'conn.execute("update [item types] set name=? where [item types].k=?", '
     '{n, k});'),
    ("literal key", 'conn.execute("delete from [item types] where k=\'I.1\'");'),
    ("table put in with .arg",
     'conn.execute(QStringLiteral("update %1 set name=? where k=?").arg(table), {n, k});'),
    ("row named by its rowid in a table of no key",
     'conn.execNative(QStringLiteral("UPDATE scanned SET refused=? WHERE rowid=?"), {why, r});'),
    ("row named by its rowid in a keyed table",
     'conn.execNative(QStringLiteral("UPDATE [item types] SET name = ? WHERE rowid = ?"), {n, r});'),
    ("row deleted by _rowid_", 'conn.execNative("DELETE FROM scanned WHERE _rowid_=?", {r});'),
    ("rowid after its value", 'conn.execNative("UPDATE scanned SET refused=? WHERE ? = rowid", {why, r});'),
    ("rowid in a list of one", 'conn.execNative("DELETE FROM scanned WHERE rowid in (?)", {r});'),
    ("rowid double-quoted",
     'conn.execNative(QStringLiteral("UPDATE scanned SET refused=? WHERE \\"rowid\\"=?"), {w, r});'),
    ("key after its value", 'conn.execute("update rooms set a=? where :key = rooms.roomk", {a, k});'),
    ("row named by oid with another condition",
     'conn.execNative("update [fee groups] set k=? where oid=? and k is null", {k, r});'),
]

# Planted writes the check must leave alone.
PLANTED_PASSED = [
    'Db::updateRecord(conn, QStringLiteral("delete from rooms "\n'
    '                                      "where roomk=?"), {key}, QStringLiteral("room"));',
    'Db::updateRecord(conn, done ? QStringLiteral("update [item types] set name=1 where k=?")\n'
    '                            : QStringLiteral("update [item types] set name=0 where k=?"),\n'
    '                 {key});',
    'Db::reviveRecord(conn, QStringLiteral("update [fee groups] set deleted=null where k=?"), {k});',
    'Db::updateStampedRecord(conn, QStringLiteral("update rooms set a=1 where roomk=?"), {k});',
    'Db::updateLiveRow(conn, table, QStringLiteral("UPDATE %1 SET a = ? WHERE rowid = ?")\n'
    '                                   .arg(table), {a, r}, gone);',
    'conn.execNative("DELETE FROM scanned WHERE rowid IN (select rowid from scanned)");',
    'conn.execute("delete from windows where k=?", {user});  // excepted',
    'conn.execute(QStringLiteral("update rooms set a=? where dojang=?"), {a, b});',
    'conn.execute("update rooms set a=? where roomk=? or dojang=?", {a, k, d});',
    'conn.execute("delete from marks where memberk=?", {m});',
    'conn.execute("delete from rooms where roomk in (?, ?)", {a, b});',
    'conn.execute("update rooms set a=? where ? = dojang", {a, d});',
    'conn.execute("update [item types] set k=? where k is null", {k});',
    'const QString text = QStringLiteral("update rooms ") + QStringLiteral("here");',
]


def self_test():
    """The check on a planted tree: every spelling of a one-record write is found; the same
    through the checked calls, by a key of part of a compound one, in a comment, in a test or
    excepted are not; a stale exception is reported."""
    body = ["// update rooms set a=? where roomk=?", "void planted(Db::Connection& conn)", "{"]
    expected_lines = []
    for what, code in PLANTED_FOUND:
        body.append(f"    // {what}")
        expected_lines.append((what, len(body) + 1))
        body.extend("    " + line for line in code.split("\n"))
    for code in PLANTED_PASSED:
        body.extend("    " + line for line in code.split("\n"))
    body.append("}")
    planted = {
        "core/schema/tables.sql": PLANTED_SCHEMA,
        "billing/Planted.cpp": "\n".join(body) + "\n",
        "tests/Planted.cpp": 'void c() { conn.execute("delete from rooms where roomk=?"); }\n',
    }
    with tempfile.TemporaryDirectory() as root:
        for path, text in planted.items():
            os.makedirs(os.path.join(root, os.path.dirname(path)), exist_ok=True)
            with open(os.path.join(root, path), "w", encoding="utf-8") as out:
                out.write(text)
        exceptions = [("billing/Planted.cpp", "delete from windows where k=?", "the user's rows"),
                      ("billing/Planted.cpp", "delete from gone where k=?", "stale")]
        complaints = check(root, exceptions)
    failed = False
    found_lines = {int(c.split(":")[1]) for c in complaints if c.startswith("billing/")}
    for what, line in expected_lines:
        if line not in found_lines:
            print(f"the check missed the planted {what} (line {line})")
            failed = True
    extra = found_lines - {line for _, line in expected_lines}
    for line in sorted(extra):
        print(f"the check took line {line} of the planted tree for a one-record write:",
              body[line - 1].strip())
        failed = True
    if "exception no longer found: billing/Planted.cpp | delete from gone where k=?" \
            not in complaints:
        print("the check did not report the stale exception")
        failed = True
    if failed:
        print("the check's own test failed; it found:", *complaints, sep="\n  ")
        return 1
    print(f"the check finds the {len(PLANTED_FOUND)} planted one-record writes and passes the "
          f"{len(PLANTED_PASSED)} others")
    return 0


def main(argv):
    if argv[1:] == ["--self-test"]:
        return self_test()
    if len(argv) != 2:
        print(__doc__)
        return 2
    here = os.path.dirname(os.path.abspath(__file__))
    exceptions = read_exceptions(os.path.join(here, "one_record_exceptions.txt"))
    root = os.path.abspath(argv[1])
    if not schema_keys(root):
        print(f"no table keys found in {root}/core/schema")
        return 1
    complaints = check(root, exceptions)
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
