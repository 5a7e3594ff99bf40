#!/usr/bin/env python3
"""The statistics and the duplicates reports of a catalogue, worked out here from its
record files alone (SQLite's own module, Python's own Unicode data), as the bytes a
report file of them holds.

    collection_figures.py DIR statistics|duplicates DATE > expected

DATE is the page header's, mm/dd/yy. Letter case and accents fold as the catalogue's
keys are documented to fold: the compatibility decomposition without its marks, then
full case folding, without trailing blanks.
"""
import sqlite3
import sys
import unicodedata

BODY = 53


def fold(text):
    decomposed = unicodedata.normalize("NFKD", text)
    stripped = "".join(c for c in decomposed if not unicodedata.category(c).startswith("M"))
    return stripped.casefold().rstrip(" ")


def width(c):
    if unicodedata.category(c).startswith("M") or c in "\u200b\u200e\u200f":
        return 0
    return 2 if unicodedata.east_asian_width(c) in "WF" else 1


def columns(text):
    return sum(width(c) for c in text)


def fit(text, cols):
    out, used = "", 0
    for c in text:
        if used + width(c) > cols:
            break
        out += c
        used += width(c)
    return out + " " * (cols - used)


def right(text, cols):
    return " " * max(0, cols - columns(text)) + text


def grouped(n, cols):
    return right(f"{n:,}", cols)


def long_time(seconds):
    return f"{seconds // 3600:,}:{seconds // 60 % 60:02d}:{seconds % 60:02d}"


def bar(value, top, cells):
    if value <= 0 or top <= 0:
        return ""
    eighths = max(1, (value * cells * 8 + top // 2) // top)
    parts = ["", "\u258f", "\u258e", "\u258d", "\u258c", "\u258b", "\u258a", "\u2589"]
    return "\u2588" * (eighths // 8) + parts[eighths % 8]


def rows(path, columns_wanted):
    db = sqlite3.connect(f"file:{path}?mode=ro", uri=True)
    out = db.execute(f"SELECT recno, {', '.join(columns_wanted)} FROM records ORDER BY recno").fetchall()
    db.close()
    return out


def seconds_of_time(v):
    return (v - 1) // 100 if v > 0 else 0


def seconds_of_length(v):
    """A song length: its first four digits, zero-filled on the left to MMSS."""
    if v <= 0:
        return 0
    mmss = str(v)[:4].rjust(4, "0")
    return int(mmss[:2]) * 60 + int(mmss[2:])


def statistics(d):
    titles = rows(f"{d}/KVTITLE.DAT", ["CATEGORY", "MEDIA", "ARTIST", "COPYRIGHT", "TOTAL_LENGTH"])
    songs = rows(f"{d}/KVCUT.DAT", ["LENGTH"])
    lines = []

    def total(label, value):
        lines.append("  " + fit(label, 22) + right(value, 14))

    total("Titles:", grouped(len(titles), 14))
    total("Songs:", grouped(len(songs), 14))
    total("Playing time:", long_time(sum(seconds_of_time(t[5]) for t in titles)))
    total("Songs' playing time:", long_time(sum(seconds_of_length(s[1]) for s in songs)))

    def by_text(index, none):
        groups = {}
        for t in titles:
            g = groups.setdefault(fold(t[index]).encode(), {"name": t[index], "n": 0, "s": 0})
            g["n"] += 1
            g["s"] += seconds_of_time(t[5])
        return [(g["name"] or none, g["n"], g["s"]) for _, g in sorted(groups.items())]

    decades = {}
    for t in titles:
        year = t[4]
        key = (0, 0) if year == 0 else (1, year // 10)
        g = decades.setdefault(key, {"n": 0, "s": 0})
        g["n"] += 1
        g["s"] += seconds_of_time(t[5])
    decade_rows = []
    for (has, dec), g in sorted(decades.items()):
        decade_rows.append(("(no year)" if not has else f"{dec * 10}-{dec * 10 + 9}", g["n"], g["s"]))
    artists = by_text(3, "(no artist)")
    artists = sorted(artists, key=lambda r: -r[1])[:20]  # stable: equal counts in key order

    tables = [
        ("Titles by Category", "Category", by_text(1, "(no category)")),
        ("Titles by Medium", "Medium", by_text(2, "(no medium)")),
        ("Titles by Decade of the Copyright Year", "Decade", decade_rows),
        ("The 20 Artists with Most Titles", "Artist", artists),
    ]
    cells = 18
    for heading, column, table in tables:
        lines.append("")
        lines.append("  " + heading)
        lines.append(("  " + fit(column, 30) + " " + right("Titles", 9) + " " + right("Playing time", 14)).rstrip(" "))
        lines.append("  " + "-" * 30 + " " + "-" * 9 + " " + "-" * 14 + "  " + "-" * cells)
        top = max((r[1] for r in table), default=0)
        for name, n, s in table:
            lines.append(("  " + fit(name, 30) + " " + grouped(n, 9) + " " + right(long_time(s), 14) + "  " +
                          bar(n, top, cells)).rstrip(" "))
    return "Collection Statistics", lines


def duplicates(d):
    titles = rows(f"{d}/KVTITLE.DAT", ["TITLE", "TITLE_NO", "ARTIST", "MEDIA", "REF_NO"])
    songs = rows(f"{d}/KVCUT.DAT", ["TITLE_NO", "SONG_TITLE", "AUTHOR"])
    by_no = {t[2]: t for t in titles}

    def holder(t):
        return ("      " + fit(t[4], 10) + "  " + fit(t[5], 4) + "  " + grouped(t[2], 9) + "  " + t[1]).rstrip(" ")

    groups = {}
    for t in titles:
        groups.setdefault((fold(t[1]).encode(), fold(t[3]).encode()), []).append(t)
    same_titles = [g for _, g in sorted(groups.items()) if len(g) >= 2]
    songs_by = {}
    for s in songs:
        songs_by.setdefault((fold(s[2]).encode(), fold(s[3]).encode()), []).append(s)
    same_songs = []
    for _, g in sorted(songs_by.items()):
        numbers = sorted({s[1] for s in g})
        if len(numbers) >= 2:
            same_songs.append((g[0], numbers))

    lines = ["  Titles entered more than once: same title and artist, any medium",
             "      Media       Ref.  Title No.  Title as entered"]
    for g in same_titles:
        lines.append("")
        lines.append(("  " + fit(g[0][1], 40) + " " + g[0][3]).rstrip(" "))
        lines.extend(holder(t) for t in g)
    lines += ["", "", "  Songs on more than one title: same song title and author",
              "      Media       Ref.  Title No.  Title"]
    for song, numbers in same_songs:
        lines.append("")
        lines.append(("  " + fit(song[2], 40) + " " + song[3]).rstrip(" "))
        for n in numbers:
            lines.append(holder(by_no.get(n, (0, "", n, "", "", ""))))
    lines += ["", ""]
    for label, n in (("Titles entered more than once:", len(same_titles)),
                     ("Their entries:", sum(len(g) for g in same_titles)),
                     ("Songs on more than one title:", len(same_songs))):
        lines.append("  " + fit(label, 32) + grouped(n, 9))
    return "Report of Duplicates", lines


def report(d, title, lines, date):
    heading = rows(f"{d}/KVDEF.DAT", ["HEADING"])[0][1]
    header = (" " * 14 + fit(heading, 45) + "\n\r" + " " * max(0, (80 - columns(title)) // 2) + title + "\n\r" +
              " " * 33 + date + "\n\n\n\r")

    def footer(body):
        return "\r" + "\n" * max(0, BODY - body) + "\r\n\r\f\r"

    out, body = "\r" + header, 0
    for line in lines:
        if body + 1 > BODY:
            out += footer(body) + header
            body = 0
        out += line + "\r\n\r"
        body += 1
    return out + footer(body)


def main():
    d, kind, date = sys.argv[1:4]
    title, lines = statistics(d) if kind == "statistics" else duplicates(d)
    sys.stdout.buffer.write(report(d, title, lines, date).encode("utf-8"))


if __name__ == "__main__":
    main()
