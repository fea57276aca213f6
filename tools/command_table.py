"""The command table of src/interpreter/keywords.cpp, for the generators that
need the commands (tools/make_help.py, fuzz/make_dicts.py).

    from command_table import commands
    for command in commands(root): command.name, command.spellings, ...

Each row of kCommandTable stands on one line in the form

    {kForward, {{"irəli", "вперед", "forward"}}, kReservedStatement, {kNumber}},

and the rows follow the order of the Command enumeration of keywords.h,
which numbers them: the n-th row is command n.
"""

import re
from dataclasses import dataclass
from pathlib import Path

ROW = re.compile(r'^\s*\{(k\w+), \{\{"([^"]+)", "([^"]+)", "([^"]+)"\}\}, (k\w+), \{([^{}]*)\}\},\s*$')


@dataclass(frozen=True)
class Command:
    number: int
    name: str  # the enumerator without its k: "Forward"
    spellings: tuple  # Azerbaijani, Russian, English
    use: str  # "ReservedStatement", "Statement" or "AfterIfBlock"
    arguments: tuple  # "Number", "Block", ...


def enumerators(root):
    """The names of the Command enumeration after kNotACommand, in order."""
    header = (Path(root) / "src/interpreter/keywords.h").read_text(encoding="utf-8")
    body = re.search(r"enum class Command \{(.*?)\};", header, re.S).group(1)
    names = re.findall(r"\bk(\w+)", body)
    if not names or names[0] != "NotACommand":
        raise SystemExit("keywords.h: the Command enumeration does not begin with kNotACommand")
    return names[1:]


def commands(root):
    """The rows of the command table, in command order."""
    path = Path(root) / "src/interpreter/keywords.cpp"
    source = path.read_text(encoding="utf-8")
    start = source.find("kCommandTable{{")
    if start < 0:
        raise SystemExit(f"{path}: the command table kCommandTable was not found")
    rows = []
    for line in source[start:].splitlines()[1:]:
        if line.strip() == "}};":
            break
        m = ROW.match(line)
        if not m:
            raise SystemExit(f"{path}: a row of the command table is not in the form tools/command_table.py reads: {line.strip()}")
        name, az, ru, en, use, arguments = m.groups()
        rows.append(
            Command(
                number=len(rows) + 1,
                name=name[1:],
                spellings=(az, ru, en),
                use=use[1:],
                arguments=tuple(a.strip()[1:] for a in arguments.split(",") if a.strip()),
            )
        )
    names = [row.name for row in rows]
    if names != enumerators(root):
        raise SystemExit(f"{path}: the rows of the command table do not follow the Command enumeration")
    return rows
