#!/usr/bin/env python3
"""Writes the libFuzzer dictionaries of the fuzz targets from the sources
they fuzz, so that a renamed command, function or control word reaches the
fuzzer without anyone remembering to add it.

    fuzz/make_dicts.py            writes fuzz/program.dict, evaluator.dict, rtf.dict
    fuzz/make_dicts.py --check    exits with status 1 when one of them is not
                                  what this script writes; writes nothing

program.dict (fuzz_program): the command spellings of the command table (read
by tools/command_table.py; UTF-8; UTF-16 LE, the encoding Save writes; the
Russian ones also in Windows-1251, the code page of older files), the
function names of src/evaluator/evaluator.cpp, and the signs the readers look
for.

evaluator.dict (fuzz_evaluator): the function names and every character the
evaluator compares with (operators, parentheses, the exponent's E, the
letters of names beyond ASCII), from src/evaluator/evaluator.cpp, and the
variable names fuzz/fuzz_evaluator.cpp defines.

rtf.dict (fuzz_rtf): every control word of the help reader's table
(src/help/rtf_control_words.cpp), the control symbols its ReadControl acts
on (src/help/rtf_reader.cpp), the braces, the backslash and the header it
looks for.

Run after changing a spelling, a function name or a control word.
"""

import argparse
import pathlib
import re
import sys
import unicodedata

ROOT = pathlib.Path(__file__).resolve().parent.parent
sys.path.insert(0, str(ROOT / "tools"))
from command_table import commands  # noqa: E402

# The order of the spellings in each row of the command table.
LANGUAGES = ("az", "ru", "en")

PROGRAM_SIGNS = {
    "bracket_open": "[",
    "bracket_close": "]",
    "paren_open": "(",
    "paren_close": ")",
    "quote": '"',
    "comma": ",",
    "plus": "+",
    "minus": "-",
    "times": "*",
    "divide": "/",
    "power": "^",
    "point": ".",
    "exponent": "E",
    "less": "<",
    "greater": ">",
    "equal": "=",
    "less_equal": "<=",
    "greater_equal": ">=",
    "not_equal": "<>",
    "newline": "\n",
    "crlf": "\r\n",
    "melody": ".tlm",
}

BYTE_ORDER_MARKS = {
    "bom_utf8": b"\xef\xbb\xbf",
    "bom_utf16le": b"\xff\xfe",
    "bom_utf16be": b"\xfe\xff",
}

# A C++ character literal: the character itself or one escape.
CHAR_LITERAL = r"u?'(\\u[0-9A-Fa-f]{4}|\\x[0-9A-Fa-f]{2}|\\.|[^\\'])'"
SIMPLE_ESCAPES = {"\\n": "\n", "\\r": "\r", "\\t": "\t", "\\0": "\0", "\\'": "'", '\\"': '"', "\\\\": "\\"}


def source(*parts):
    return (ROOT / pathlib.Path(*parts)).read_text(encoding="utf-8")


def unescape(literal):
    """The character a C++ character literal's body stands for."""
    if literal.startswith(("\\u", "\\x")):
        return chr(int(literal[2:], 16))
    return SIMPLE_ESCAPES.get(literal, literal)


def function_body(text, signature):
    """The text between the braces of the function that `signature` starts;
    braces inside character literals, strings and comments do not count."""
    start = text.index(signature)
    i = text.index("{", start + len(signature))
    depth = 0
    body_start = i + 1
    while i < len(text):
        c = text[i]
        if c in "'\"":
            i += 1
            while text[i] != c:
                i += 2 if text[i] == "\\" else 1
        elif text.startswith("//", i):
            i = text.index("\n", i)
        elif c == "{":
            depth += 1
        elif c == "}":
            depth -= 1
            if depth == 0:
                return text[body_start:i]
        i += 1
    raise ValueError(f"no end of {signature}")


def character_name(c):
    name = unicodedata.name(c, f"U+{ord(c):04X}")
    return re.sub(r"[^a-z0-9]+", "_", name.lower()).strip("_")


def escape(data):
    """A dictionary value: printable ASCII as it is, every other byte as \\xNN."""
    out = []
    for byte in data:
        if byte in (0x22, 0x5C):
            out.append("\\" + chr(byte))
        elif 0x20 <= byte < 0x7F:
            out.append(chr(byte))
        else:
            out.append("\\x%02X" % byte)
    return '"' + "".join(out) + '"'


# ------------------------------------------------------------------ program


def spellings():
    """(entry name, spelling) for every spelling, row by row."""
    return [
        (f"command{command.number}_{language}", word)
        for command in commands(ROOT)
        for language, word in zip(LANGUAGES, command.spellings)
    ]


def function_names():
    names = re.findall(r'\{u"([A-Z]+)", Function::', source("src", "evaluator", "evaluator.cpp"))
    assert len(names) == 12, names
    return names


def program_entries():
    words = spellings()
    for name, word in words:
        yield name, word.encode("utf-8")
    for name, word in words:
        yield name + "_utf16le", word.encode("utf-16-le")
    for name, word in words:
        if name.endswith("_ru"):
            yield name + "_cp1251", word.encode("cp1251")
    for name in function_names():
        yield f"function_{name.lower()}", name.encode("ascii")
    for name, sign in PROGRAM_SIGNS.items():
        yield name, sign.encode("ascii")
    yield from BYTE_ORDER_MARKS.items()


# ---------------------------------------------------------------- evaluator


def evaluator_characters():
    """Every character the evaluator tests for equality, in order of first
    appearance: the operators and parentheses the parser reads, the E of an
    exponent, the point and sign a formula may start with, the blank, the
    underscore and the letters of names beyond ASCII."""
    text = source("src", "evaluator", "evaluator.cpp")
    found = re.findall(r"(?:cur_|\bc|front\(\)) [!=]= " + CHAR_LITERAL, text)
    assert any(c == "(" for c in found), "the parser's comparisons are no longer found"
    return list(dict.fromkeys(unescape(literal) for literal in found))


def fuzz_variables():
    names = re.findall(r'upperName == u"([A-Z]+)"', source("fuzz", "fuzz_evaluator.cpp"))
    assert names, "no variables in fuzz/fuzz_evaluator.cpp"
    return names


def evaluator_entries():
    for name in function_names():
        yield f"function_{name.lower()}", name.encode("ascii")
    for c in evaluator_characters():
        yield character_name(c), c.encode("utf-8")
    for name in fuzz_variables():
        yield f"variable_{name.lower()}", name.encode("ascii")


# ---------------------------------------------------------------------- rtf


def rtf_control_words():
    words = re.findall(r'\{"([a-z]+)", Word::k\w+\}', source("src", "help", "rtf_control_words.cpp"))
    assert len(words) > 100, words
    return words


def rtf_control_symbols():
    """The characters after a backslash that ReadControl gives a meaning."""
    body = function_body(source("src", "help", "rtf_reader.cpp"), "void ReadControl()")
    found = re.findall(r"(?:case |\bc == )" + CHAR_LITERAL, body)
    assert found, "ReadControl's control symbols are no longer found"
    return list(dict.fromkeys(unescape(literal) for literal in found))


def rtf_header():
    header = re.findall(r'startsWith\("(\{\\\\rtf)"\)', source("src", "help", "rtf_reader.cpp"))
    assert len(header) == 1, header
    return header[0].replace("\\\\", "\\")


def rtf_entries():
    yield "group_open", b"{"
    yield "group_close", b"}"
    yield "backslash", b"\\"
    yield "header", rtf_header().encode("ascii")
    for word in rtf_control_words():
        yield f"word_{word}", b"\\" + word.encode("ascii")
    for c in rtf_control_symbols():
        yield f"symbol_{character_name(c)}", b"\\" + c.encode("ascii")


# -------------------------------------------------------------------------


DICTIONARIES = {
    "program.dict": program_entries,
    "evaluator.dict": evaluator_entries,
    "rtf.dict": rtf_entries,
}


def dictionary_text(entries):
    lines = ["# Generated by fuzz/make_dicts.py; do not edit."]
    seen = set()
    for name, value in entries():
        # A value listed twice only doubles its weight among the mutations.
        if value not in seen:
            seen.add(value)
            lines.append(f"{name}={escape(value)}")
    return "\n".join(lines) + "\n"


def main():
    parser = argparse.ArgumentParser(description="Writes the fuzz targets' dictionaries.")
    parser.add_argument("--check", action="store_true", help="check the dictionaries; write nothing")
    args = parser.parse_args()
    stale = []
    for file_name, entries in DICTIONARIES.items():
        path = ROOT / "fuzz" / file_name
        text = dictionary_text(entries)
        if args.check:
            if not path.exists() or path.read_text(encoding="ascii") != text:
                stale.append(file_name)
        else:
            path.write_text(text, encoding="ascii")
    for file_name in stale:
        print(f"fuzz/{file_name} is not up to date: run fuzz/make_dicts.py", file=sys.stderr)
    return 1 if stale else 0


if __name__ == "__main__":
    sys.exit(main())
