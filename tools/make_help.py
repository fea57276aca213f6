#!/usr/bin/env python3
"""Builds Telvaro's three help files from their sources.

    tools/make_help.py            writes data/Data/hlp0.dll, hlp1.dll, hlp2.dll
    tools/make_help.py --check    checks the sources and the written files

Sources, one per UI language, UTF-8: data/help/help.az.txt (written to
hlp0.dll), help.ru.txt (hlp1.dll) and help.en.txt (hlp2.dll). The help
window shows the file of the current UI language; the files are RTF in
which every character beyond ASCII is a \\uN escape, so Azerbaijani and
Cyrillic letters survive whatever code page a reader assumes.

Markup of the sources, a small subset of Markdown so that a source also
reads well as plain text:

    # Title, ## Section, ### Subsection   headings
    (blank line)                         ends a paragraph; the lines of one
                                         paragraph are joined with a blank
    - text                               bullet item; a following line that
                                         starts with two blanks continues it
    1. text                              numbered item, number kept as written
    > text                               note for the teacher (grey, indented)
    ```                                  starts and ends an example; its lines
                                         are kept as they are, in monospace
    ```mistake • message                 starts an example that shows a mistake:
                                         run, it writes exactly that line to
                                         the message section (the mark is not
                                         shown)
    | a | b |                            table row; a row of dashes such as
                                         |---|---| after the first row makes
                                         that row the header
    **bold**                             bold
    `code`                               code in the running text
    ~~`code`~~                           code that shows a mistake (red); the
                                         section it stands in names its message
    !!text!!                             a line of the message section (red)
    [[#RRGGBB]]                          a swatch of that colour
    \\x                                   the character x itself

The check (--check) exits with status 1 when a source lacks one of the
spellings of the command table (src/interpreter/keywords.cpp) or one
of its language's message texts (src/interpreter/diagnostics.cpp), when
the sources differ in their outline (headings, tables, examples and which
of them show a mistake), or when a help file in data/Data is not what this
script writes from its source.
Output is deterministic: the same sources give the same bytes.
"""

import argparse
import re
import sys
from dataclasses import dataclass, field
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
sys.path.insert(0, str(ROOT / "tools"))
from command_table import commands  # noqa: E402

LANGUAGES = [("az", 1068), ("ru", 1049), ("en", 1033)]  # UI language index order; RTF language ids

BODY_FONT = "DejaVu Sans"
CODE_FONT = "DejaVu Sans Mono"
TEXT_WIDTH = 9638  # twips between the margins of an A4 page with 2 cm margins

# Colour table: (name, RRGGBB). Index 0 of the RTF table is "auto"; these
# follow from 1 on, then the swatch colours in order of first use.
NAMED_COLOURS = [
    ("text", "000000"),
    ("heading", "1F4E79"),
    ("subheading", "2E74B5"),
    ("code", "006400"),
    ("message", "D00000"),
    ("note", "505050"),
    ("header_fill", "DCE6F1"),
    ("code_fill", "F2F2F2"),
    ("border", "A6A6A6"),
]

HEADING_STYLE = {  # level: (half-points, colour, space before, space after)
    1: (36, "heading", 240, 200),
    2: (30, "heading", 360, 120),
    3: (24, "subheading", 240, 80),
}


# ----------------------------------------------------------------- parsing


@dataclass
class Span:
    text: str
    bold: bool = False
    code: bool = False
    message: bool = False
    wrong: bool = False  # code that shows a mistake
    swatch: str = ""  # RRGGBB of a colour swatch; text is then empty


@dataclass
class Block:
    kind: str  # heading, para, item, note, code, table
    level: int = 0  # heading level
    marker: str = ""  # item marker: "•" or the number as written
    text: str = ""
    lines: list = field(default_factory=list)  # code lines
    rows: list = field(default_factory=list)  # table rows, lists of cell texts
    header: bool = False
    mistake: str = ""  # of an example that shows a mistake: the message line it writes


MISTAKE_FENCE = re.compile(r"^```mistake (\u2022 .+)$")
TABLE_RULE = re.compile(r"^\|[\s:|-]+\|$")
NUMBERED = re.compile(r"^(\d+\.)\s+(.*)$")


def split_row(line):
    cells, current, in_code, i = [], [], False, 1
    body = line.strip()
    while i < len(body) - 1:
        c = body[i]
        if c == "\\" and i + 1 < len(body) - 1:
            current.append(body[i : i + 2])
            i += 2
            continue
        if c == "`":
            in_code = not in_code
        if c == "|" and not in_code:
            cells.append("".join(current).strip())
            current = []
        else:
            current.append(c)
        i += 1
    cells.append("".join(current).strip())
    return cells


def parse_blocks(source, name):
    blocks = []
    lines = source.split("\n")
    i = 0
    paragraph = None  # the block whose text the next plain line continues

    def fail(message):
        raise SystemExit(f"{name}:{i + 1}: {message}")

    while i < len(lines):
        line = lines[i].rstrip()
        if line.startswith("```"):
            paragraph = None
            mistake = MISTAKE_FENCE.match(line)
            if line != "```" and not mistake:
                fail("an example starts with ``` alone or with ```mistake and its message line")
            code = []
            i += 1
            while i < len(lines) and not lines[i].startswith("```"):
                code.append(lines[i].rstrip())
                i += 1
            if i == len(lines):
                fail("example without its closing ```")
            blocks.append(Block("code", lines=code, mistake=mistake.group(1) if mistake else ""))
        elif not line.strip():
            paragraph = None
        elif line.startswith("#"):
            level = len(line) - len(line.lstrip("#"))
            if level not in HEADING_STYLE or line[level : level + 1] != " ":
                fail("a heading is #, ## or ### followed by a blank")
            blocks.append(Block("heading", level=level, text=line[level + 1 :].strip()))
            paragraph = None
        elif line.startswith("|"):
            if not line.endswith("|"):
                fail("a table row ends with |")
            if blocks and blocks[-1].kind == "table" and paragraph is blocks[-1]:
                table = blocks[-1]
                if TABLE_RULE.match(line):
                    if len(table.rows) != 1 or table.header:
                        fail("a row of dashes belongs right after a table's first row")
                    table.header = True
                else:
                    table.rows.append(split_row(line))
            else:
                blocks.append(Block("table", rows=[split_row(line)]))
                paragraph = blocks[-1]
        elif line.startswith("- "):
            blocks.append(Block("item", marker="\u2022", text=line[2:].strip()))
            paragraph = blocks[-1]
        elif NUMBERED.match(line):
            m = NUMBERED.match(line)
            blocks.append(Block("item", marker=m.group(1), text=m.group(2).strip()))
            paragraph = blocks[-1]
        elif line.startswith(">"):
            text = line[1:].strip()
            if paragraph is not None and paragraph.kind == "note":
                paragraph.text += " " + text
            else:
                blocks.append(Block("note", text=text))
                paragraph = blocks[-1]
        elif paragraph is not None and paragraph.kind in ("para", "item") and (
            paragraph.kind == "para" or line.startswith("  ")
        ):
            paragraph.text += " " + line.strip()
        elif paragraph is not None and paragraph.kind == "table":
            fail("a table ends with a blank line")
        else:
            blocks.append(Block("para", text=line.strip()))
            paragraph = blocks[-1]
        i += 1
    for block in blocks:
        if block.kind == "table":
            widths = {len(row) for row in block.rows}
            if len(widths) != 1:
                raise SystemExit(f"{name}: a table has rows of different lengths: {block.rows[0]}")
    return blocks


SWATCH = re.compile(r"\[\[#([0-9A-Fa-f]{6})\]\]")


def parse_inline(text):
    spans = []
    bold = message = wrong = False
    current = []

    def flush():
        if current:
            if wrong:
                raise SystemExit(f"only code goes between ~~ and ~~ in: {text}")
            spans.append(Span("".join(current), bold=bold, message=message))
            current.clear()

    i = 0
    while i < len(text):
        c = text[i]
        if c == "\\" and i + 1 < len(text):
            current.append(text[i + 1])
            i += 2
        elif c == "`":
            end = text.find("`", i + 1)
            if end < 0:
                raise SystemExit(f"unclosed ` in: {text}")
            flush()
            spans.append(Span(text[i + 1 : end], bold=bold, code=True, message=message, wrong=wrong))
            i = end + 1
        elif text.startswith("**", i):
            flush()
            bold = not bold
            i += 2
        elif text.startswith("!!", i):
            flush()
            message = not message
            i += 2
        elif text.startswith("~~", i):
            flush()
            wrong = not wrong
            i += 2
        elif SWATCH.match(text, i):
            flush()
            m = SWATCH.match(text, i)
            spans.append(Span("", swatch=m.group(1).upper()))
            i = m.end()
        else:
            current.append(c)
            i += 1
    if bold or message or wrong:
        raise SystemExit(f"unclosed **, !! or ~~ in: {text}")
    flush()
    return spans


def plain(text):
    return "".join(s.text for s in parse_inline(text))


def plain_text(blocks):
    """The text a reader sees, one block per line, table cells apart."""
    out = []
    for b in blocks:
        if b.kind == "code":
            out.extend(b.lines)
        elif b.kind == "table":
            out.extend(" | ".join(plain(c) for c in row) for row in b.rows)
        elif b.kind == "item":
            out.append(b.marker + " " + plain(b.text))
        else:
            out.append(plain(b.text))
    return "\n".join(out)


def outline(blocks):
    """What the three sources must share: headings, tables and examples."""
    shape = []
    for b in blocks:
        if b.kind == "heading":
            shape.append(f"heading {b.level}")
        elif b.kind == "table":
            shape.append(f"table {len(b.rows)}x{len(b.rows[0])}")
        elif b.kind == "code":
            shape.append(f"example of {len(b.lines)} lines" + (" showing a mistake" if b.mistake else ""))
    return shape


# ----------------------------------------------------------------- writing


def rtf_text(text):
    out = []
    for ch in text:
        code = ord(ch)
        if ch in "\\{}":
            out.append("\\" + ch)
        elif ch == "\t":
            out.append("\\tab ")
        elif 32 <= code < 127:
            out.append(ch)
        elif code < 32:
            raise SystemExit(f"control character U+{code:04X} in a help source")
        else:
            units = [code] if code < 0x10000 else [0xD800 + ((code - 0x10000) >> 10), 0xDC00 + (code & 0x3FF)]
            for unit in units:
                out.append(f"\\u{unit - 0x10000 if unit >= 0x8000 else unit}?")
    return "".join(out)


class Writer:
    def __init__(self, blocks, language_id):
        self.blocks = blocks
        self.language_id = language_id
        self.colours = {name: i + 1 for i, (name, _) in enumerate(NAMED_COLOURS)}
        self.colour_values = [value for _, value in NAMED_COLOURS]
        for b in blocks:
            for text in self.block_texts(b):
                for span in parse_inline(text):
                    if span.swatch and span.swatch not in self.colours:
                        self.colour_values.append(span.swatch)
                        self.colours[span.swatch] = len(self.colour_values)

    @staticmethod
    def block_texts(b):
        if b.kind == "table":
            return [cell for row in b.rows for cell in row]
        if b.kind == "code":
            return []
        return [b.text]

    def cf(self, name):
        return f"\\cf{self.colours[name]}"

    def inline(self, text, size):
        out = []
        for s in parse_inline(text):
            if s.swatch:
                out.append("{" + self.cf(s.swatch) + " " + rtf_text("\u2588" * 4) + "}")
                continue
            controls = ""
            if s.bold:
                controls += "\\b"
            if s.code:
                controls += f"\\f1\\fs{size - 2}" + (self.cf("message") if s.message or s.wrong else self.cf("code"))
            elif s.message:
                controls += self.cf("message")
            out.append("{" + controls + " " + rtf_text(s.text) + "}" if controls else rtf_text(s.text))
        return "".join(out)

    def header(self):
        colours = "".join(
            f"\\red{int(v[0:2], 16)}\\green{int(v[2:4], 16)}\\blue{int(v[4:6], 16)};" for v in self.colour_values
        )
        title = next((b.text for b in self.blocks if b.kind == "heading"), "Telvaro")
        return (
            "{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1"
            f"\\deflang{self.language_id}\n"
            f"{{\\fonttbl{{\\f0\\fswiss\\fcharset0 {BODY_FONT};}}{{\\f1\\fmodern\\fcharset0 {CODE_FONT};}}}}\n"
            f"{{\\colortbl;{colours}}}\n"
            f"{{\\info{{\\title {rtf_text(plain(title))}}}}}\n"
            "\\paperw11906\\paperh16838\\margl1134\\margr1134\\margt1134\\margb1134\n"
        )

    def paragraph(self, formatting, content):
        return f"\\pard\\plain{formatting}\\f0\\fs22\\lang{self.language_id} {content}\\par\n"

    def block(self, b):
        if b.kind == "heading":
            size, colour, before, after = HEADING_STYLE[b.level]
            border = f"\\brdrb\\brdrs\\brdrw10\\brsp40\\brdrcf{self.colours['heading']}" if b.level == 1 else ""
            return (
                f"\\pard\\plain\\keepn\\outlinelevel{b.level - 1}\\sb{before}\\sa{after}{border}"
                f"\\f0\\fs{size}\\b{self.cf(colour)}\\lang{self.language_id} {self.inline(b.text, size)}\\par\n"
            )
        if b.kind == "para":
            return self.paragraph("\\sa120", self.cf("text") + " " + self.inline(b.text, 22))
        if b.kind == "item":
            marker = "\\bullet" if b.marker == "\u2022" else rtf_text(b.marker)
            indent = 300 if b.marker == "\u2022" else 400
            return self.paragraph(
                f"\\li{indent}\\fi-{indent}\\sa60", f"{self.cf('text')} {marker}\\~{self.inline(b.text, 22)}"
            )
        if b.kind == "note":
            return (
                f"\\pard\\plain\\li360\\ri360\\sb60\\sa160\\brdrl\\brdrs\\brdrw20\\brsp100\\brdrcf{self.colours['note']}"
                f"\\f0\\fs20\\i{self.cf('note')}\\lang{self.language_id} {self.inline(b.text, 20)}\\par\n"
            )
        if b.kind == "code":
            body = "\\line ".join(rtf_text(line) for line in b.lines)
            return (
                f"\\pard\\plain\\keep\\li360\\sb60\\sa160\\cbpat{self.colours['code_fill']}"
                f"\\f1\\fs20{self.cf('code')}\\lang1024\\noproof {body}\\par\n"
            )
        if b.kind == "table":
            return self.table(b)
        raise AssertionError(b.kind)

    def table(self, b):
        columns = len(b.rows[0])
        weights = [4] * columns
        for row in b.rows:
            for c, cell in enumerate(row):
                weights[c] = max(weights[c], min(len(plain(cell)), 40) + 2)
        edges, total = [], 0
        for c in range(columns):
            total += weights[c]
            edges.append(round(TEXT_WIDTH * total / sum(weights)))
        border = f"\\brdrs\\brdrw10\\brdrcf{self.colours['border']}"
        out = []
        for r, row in enumerate(b.rows):
            is_header = b.header and r == 0
            out.append("\\trowd\\trgaph70\\trleft0\\trpaddl70\\trpaddr70\\trpaddfl3\\trpaddfr3")
            if is_header:
                out.append("\\trhdr")
            out.append("\n")
            for edge in edges:
                fill = f"\\clcbpat{self.colours['header_fill']}" if is_header else ""
                out.append(
                    f"\\clvertalt\\clbrdrt{border}\\clbrdrl{border}\\clbrdrb{border}\\clbrdrr{border}{fill}\\cellx{edge}\n"
                )
            for cell in row:
                bold = "\\b" if is_header else ""
                out.append(
                    f"\\pard\\plain\\intbl\\sa0\\f0\\fs20{bold}{self.cf('text')}\\lang{self.language_id} "
                    f"{self.inline(cell, 20)}\\cell\n"
                )
            out.append("\\row\n")
        out.append("\\pard\\plain\\sa60\\f0\\fs22\\par\n")
        return "".join(out)

    def document(self):
        return self.header() + "".join(self.block(b) for b in self.blocks) + "}\n"


# ----------------------------------------------------------------- checking


STRING_OR_COMMA = re.compile(r'"((?:[^"\\]|\\.)*)"|(,)')


def string_groups(text):
    """The comma-separated C++ string values in `text`, adjacent literals joined."""
    values, current = [], None
    for literal, comma in STRING_OR_COMMA.findall(text):
        if comma:
            if current is not None:
                values.append(current)
            current = None
        else:
            current = (current or "") + literal.replace('\\"', '"').replace("\\\\", "\\")
    if current is not None:
        values.append(current)
    return values


def keyword_spellings(root):
    """The three spellings of each command of the command table."""
    return [command.spellings for command in commands(root)]


def catalogue_texts(root):
    """Message texts by key, in the order of the UI languages."""
    source = (root / "src/interpreter/diagnostics.cpp").read_text(encoding="utf-8")
    start = source.index("kCatalogue")
    body = source[start : source.index("}};", start)]
    catalogue = {}
    for chunk in body.split("{Diagnostic::")[1:]:
        key = re.match(r"\w+", chunk).group(0)
        texts = string_groups(chunk)
        if len(texts) != 3:
            raise SystemExit(f"message {key} does not have three texts")
        catalogue[key] = texts
    # The statement limit ends runs of the command-line runner only; the
    # window never shows it.
    catalogue.pop("StatementLimit", None)
    if len(catalogue) != 12:
        raise SystemExit(f"expected the 12 messages of the catalogue, found {len(catalogue)}")
    return catalogue


def check(root, sources, outputs):
    problems = []
    spellings = keyword_spellings(root)
    catalogue = catalogue_texts(root)
    outlines = {}
    for index, (language, _) in enumerate(LANGUAGES):
        name = f"help.{language}.txt"
        blocks = parse_blocks(sources[language], name)
        text = " ".join(plain_text(blocks).split())
        for row in spellings:
            for word in row:
                if not re.search(r"(?<!\w)" + re.escape(word) + r"(?!\w)", text):
                    problems.append(f"{name}: keyword {word!r} is missing")
        for key, texts in sorted(catalogue.items()):
            if texts[index] not in text:
                problems.append(f"{name}: the text of message {key} is missing: {texts[index]!r}")
        outlines[name] = outline(blocks)
        target = root / "data/Data" / f"hlp{index}.dll"
        if not target.exists() or target.read_bytes() != outputs[language]:
            problems.append(f"{target.relative_to(root)} is not up to date: run tools/make_help.py")
    reference_name, reference = next(iter(outlines.items()))
    for name, shape in outlines.items():
        if shape != reference:
            at = next((k for k, (a, b) in enumerate(zip(reference, shape)) if a != b), min(len(reference), len(shape)))
            problems.append(
                f"{name}: outline differs from {reference_name} at item {at + 1}: "
                f"{shape[at] if at < len(shape) else 'end'} instead of {reference[at] if at < len(reference) else 'end'}"
            )
    return problems


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--check", action="store_true", help="check sources and help files; write nothing")
    parser.add_argument("--root", type=Path, default=ROOT, help="the repository (default: this script's)")
    args = parser.parse_args()
    root = args.root.resolve()

    sources, outputs = {}, {}
    for language, language_id in LANGUAGES:
        path = root / "data/help" / f"help.{language}.txt"
        sources[language] = path.read_text(encoding="utf-8")
        blocks = parse_blocks(sources[language], path.name)
        outputs[language] = Writer(blocks, language_id).document().encode("ascii")

    if args.check:
        problems = check(root, sources, outputs)
        for problem in problems:
            print(problem, file=sys.stderr)
        if problems:
            return 1
        print("help sources and files are complete and up to date")
        return 0

    (root / "data/Data").mkdir(parents=True, exist_ok=True)
    for index, (language, _) in enumerate(LANGUAGES):
        (root / "data/Data" / f"hlp{index}.dll").write_bytes(outputs[language])
    return 0


if __name__ == "__main__":
    sys.exit(main())
