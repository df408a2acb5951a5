#!/usr/bin/env python3
"""What a tmux pane shows, cell by cell: its characters with their colours,
read from `tmux capture-pane -p -e` on standard input, for the end-to-end
tests to wait for what only colours tell (the bar of a list, the chosen
item of a pull-down).

  cells.py choice   the open pull-down: its title and the number (from 1)
                    of its chosen item, e.g. "System 2"; nothing when none
  cells.py bar      each row that holds the bar of a list (the black on
                    white row inside a frame), as "row<TAB>n<TAB>text":
                    its screen row and its row in its frame, from 1
  cells.py show     the screen with its colours as {fg/bg} marks, for
                    whoever looks into a failure
"""
import re
import sys

SGR = re.compile(r"\x1b\[([0-9;:]*)m")
DEFAULT = (39, 49)
# The bar, the chosen item and the menu bar: black on white.
BAR = (30, 47)
# The open title of the menu bar: on cyan.
OPEN_TITLE_BG = 46


def parse(text):
    """Rows of cells (char, fg, bg).  capture-pane carries colours from one
    line to the next, so they are kept across lines."""
    rows = []
    fg, bg = DEFAULT
    for line in text.split("\n"):
        cells = []
        pos = 0
        for m in SGR.finditer(line):
            cells.extend((ch, fg, bg) for ch in line[pos:m.start()])
            pos = m.end()
            params = [int(p) if p.isdigit() else 0 for p in re.split("[;:]", m.group(1))] or [0]
            i = 0
            while i < len(params):
                p = params[i]
                if p == 0:
                    fg, bg = DEFAULT
                elif p in (38, 48):
                    # 256 colours or RGB: not the program's; skipped whole.
                    i += 2 if i + 1 < len(params) and params[i + 1] == 5 else 4
                elif 30 <= p <= 37 or 90 <= p <= 97 or p == 39:
                    fg = p
                elif 40 <= p <= 47 or 100 <= p <= 107 or p == 49:
                    bg = p
                i += 1
        cells.extend((ch, fg, bg) for ch in line[pos:])
        rows.append(cells)
    return rows


def text_of(cells):
    return "".join(c[0] for c in cells)


def choice(rows):
    if not rows:
        return None
    # The open title: the run of the menu bar on cyan.
    top = rows[0]
    title = text_of(c for c in top if c[2] == OPEN_TITLE_BG).strip()
    if not title:
        return None
    # Its pull-down hangs from row 2: a frame whose chosen item is the row
    # where black on white starts right after the frame's side.
    if len(rows) < 3:
        return None
    corner = text_of(rows[1]).find("╔")
    if corner < 0:
        return None
    for r in range(2, len(rows)):
        row = rows[r]
        if corner >= len(row) or row[corner][0] != "║":
            break
        if corner + 1 < len(row) and (row[corner + 1][1], row[corner + 1][2]) == BAR:
            return "%s %d" % (title, r - 1)
    return None


def frame_top(rows, r, col):
    """The row (0-based) of the top corner of the frame whose side is at
    (r, col); None when there is none."""
    for up in range(r - 1, -1, -1):
        ch = rows[up][col][0] if col < len(rows[up]) else " "
        if ch in "╔┌╓╒":
            return up
        if ch not in "║│":
            return None
    return None


def bars(rows):
    """(screen row, row in its frame, text) of each row a bar is on."""
    found = []
    for r in range(1, len(rows) - 1):
        row = rows[r]
        line = text_of(row)
        for at, ch in enumerate(line):
            # The bar starts within two cells of a frame's side.
            if ch in "║│" and any((c[1], c[2]) == BAR for c in row[at + 1:at + 3]):
                top = frame_top(rows, r, at)
                found.append((r + 1, r - top if top is not None else 0, line))
                break
    return found


def show(rows):
    out = []
    for r, row in enumerate(rows, start=1):
        cur, parts = None, []
        for ch, fg, bg in row:
            if (fg, bg) != cur:
                cur = (fg, bg)
                parts.append("{%d/%d}" % cur)
            parts.append(ch)
        out.append("%2d %s" % (r, "".join(parts)))
    return out


def main():
    text = sys.stdin.read()
    rows = parse(text[:-1] if text.endswith("\n") else text)
    what = sys.argv[1] if len(sys.argv) > 1 else "show"
    if what == "choice":
        c = choice(rows)
        if c:
            print(c)
    elif what == "bar":
        for r, n, text in bars(rows):
            print("%d\t%d\t%s" % (r, n, text))
    elif what == "show":
        for line in show(rows):
            print(line)
    else:
        sys.exit("cells.py: unknown query " + what)


if __name__ == "__main__":
    main()
