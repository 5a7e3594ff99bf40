#!/usr/bin/env python3
"""Writes README's performance tables from the output of `make bench`.

    readme_tables.py RESULTS_DIR README

RESULTS_DIR holds the JSON output of each benchmark program (<program>.json, as `make bench`
writes them); README's text between the lines

    <!-- bench-tables: begin -->
    <!-- bench-tables: end -->

is replaced by the tables made from it. Every row names its floor; a figure whose benchmark
did not run (or failed) shows as "-" rather than an old value. Nothing is typed by hand: a
row is a benchmark name and the counters it printed.
"""

import json
import os
import platform
import re
import sys

BEGIN = "<!-- bench-tables: begin -->"
END = "<!-- bench-tables: end -->"


def load(results):
    runs, context = {}, {}
    for name in sorted(os.listdir(results)):
        if not name.endswith(".json"):
            continue
        with open(os.path.join(results, name), encoding="utf-8") as f:
            try:
                data = json.load(f)
            except json.JSONDecodeError:
                continue  # a program that did not finish its output
        context.setdefault("date", data.get("context", {}).get("date", ""))
        context.setdefault("load", data.get("context", {}).get("load_avg", []))
        for b in data.get("benchmarks", []):
            if b.get("error_occurred") or b.get("run_type") == "aggregate":
                continue
            runs[b["name"]] = b
    return runs, context


class Table:
    def __init__(self, runs):
        self.runs = runs

    def get(self, pattern):
        """The run whose name matches pattern (a regular expression, from the start)."""
        for name, run in self.runs.items():
            if re.match(pattern + r"(/|$)", name):
                return run
        return None


def num(x, digits=None):
    if x is None:
        return "-"
    if digits is None:
        digits = 0 if abs(x) >= 100 else 1 if abs(x) >= 10 else 2
    return f"{x:,.{digits}f}"


def dur(ns):
    """A time in nanoseconds, in the unit that reads best."""
    if ns is None:
        return "-"
    for unit, scale in (("s", 1e9), ("ms", 1e6), ("µs", 1e3)):
        if ns >= scale:
            return f"{num(ns / scale)} {unit}"
    return f"{num(ns)} ns"


def ratio(x):
    return "-" if x is None else f"{x:.2f}"


def counter(run, name):
    return None if run is None else run.get(name)


def real_ns(run):
    """The run's time per iteration in nanoseconds."""
    if run is None:
        return None
    scale = {"ns": 1, "us": 1e3, "ms": 1e6, "s": 1e9}[run.get("time_unit", "ns")]
    return run["real_time"] * scale


def cpu_ns(run):
    if run is None:
        return None
    scale = {"ns": 1, "us": 1e3, "ms": 1e6, "s": 1e9}[run.get("time_unit", "ns")]
    return run["cpu_time"] * scale


def markdown(header, rows):
    out = ["| " + " | ".join(header) + " |", "|" + "---|" * len(header)]
    out += ["| " + " | ".join(r) + " |" for r in rows]
    return "\n".join(out)


def side(run, ours, floor, fmt=dur, scale=1.0):
    """'ours / floor, ratio' of a run's two counters (ns unless fmt says otherwise)."""
    a, b = counter(run, ours), counter(run, floor)
    if a is None or b is None:
        return "-"
    return f"{fmt(a * scale)} / {fmt(b * scale)}, {ratio(a / b if b else None)}"


def whole_process(t):
    rows = []
    ms = lambda v: f"{num(v)} ms"
    for titles, label in ((10000, "10,000 titles and 100,000 songs"),
                          (1000000, "1,000,000 titles (no songs)")):
        for changed, what in ((0, "as closed last (keys' ends not read)"),
                              (1, "after a change by another program (keys' ends read)")):
            r = t.get(rf"BM_StartUpWholeProcess/{titles}/{changed}")
            syncs = counter(r, "syncs")
            rows.append([
                f"start-up to the drawn main menu, {label}, {what} "
                "(floor: bench/floor_startup.c, the six files opened, the first row read from each, "
                "one ncurses screen drawn)",
                side(r, "korven_ms", "floor_ms", ms),
                "-" if syncs is None else f"{syncs:.0f}"])
    for titles, label in ((100000, "100,000 titles"), (1000000, "1,000,000 titles")):
        r = t.get(rf"BM_ReportByCategoryWholeProcess/{titles}")
        rows.append([
            f"report by category to a .txt file through the menus, {label} "
            "(floor: bench/floor_report.cpp, the titles read along CAT_KEY and fprintf'd, "
            "as many bytes)",
            side(r, "korven_ms", "floor_ms", ms), ""])
    return markdown(["Whole process, from exec (korven / floor, ratio; medians)", "time",
                     "disk syncs"], rows)


def goals(t):
    rows = []
    per_s = lambda v: num(v)
    r1 = t.get(r"BM_ReportByCategoryToFile/100000")
    r2 = t.get(r"BM_ReportByCategoryToFile/1000000")
    tp = lambda r: "-" if r is None else (
        f"{num(counter(r, 'titles_per_s'))} / {num(counter(r, 'floor_titles_per_s'))}, "
        f"{ratio(counter(r, 'ratio'))}")
    rows.append(["the report by category to a file, titles/s (floor: the same rows in the "
                 "same key order, raw, on the store's connection, and a write of the same bytes)",
                 tp(r1), tp(r2)])
    m = t.get(r"BM_MemoryAfterWalk")
    mem = "-" if m is None else (
        f"{num(counter(m, 'VmHWM_kB') / 1024)} MB / {num(counter(m, 'shell_VmHWM_kB') / 1024)} MB, "
        f"{ratio(counter(m, 'ratio'))} (10,000,000 songs)")
    rows.append(["peak resident memory (VmHWM) after a walk of the screens (floor: the sqlite3 "
                 "shell reading the same rows)", "", mem])
    s1 = t.get(r"BM_StartUpToTheMainMenu/100000")
    s2 = t.get(r"BM_StartUpToTheMainMenu/1000000")
    rows.append(["start-up to the drawn main menu, in process (floor: six raw connections "
                 "opened, one row read from each)",
                 side(s1, "browse_ns", "store_ns") + " (1,000,000 songs)",
                 side(s2, "browse_ns", "store_ns") + " (10,000,000 songs)"])
    at = t.get(r"DurableAddTitleCpuBesideRaw")
    asg = t.get(r"DurableAddSongCpuBesideRaw")
    rows.append(["processor time of a durable add (floor: a raw insert of the same row, "
                 "committed alone)",
                 f"titles {side(at, 'store_ns', 'raw_ns')}; songs {side(asg, 'store_ns', 'raw_ns')} "
                 "(1,000,000 songs)", ""])
    d1 = t.get(r"DiskPerRecord/100000")
    d2 = t.get(r"DiskPerRecord/1000000")
    b = lambda v: f"{num(v, 0)} B"
    rows.append(["bytes on disk per title (floor: a plain table of the same fields)",
                 side(d1, "titles_store_B", "titles_plain_B", b),
                 side(d2, "titles_store_B", "titles_plain_B", b)])
    rows.append(["bytes on disk per song (floor: a plain table of the same fields)",
                 side(d1, "songs_store_B", "songs_plain_B", b),
                 side(d2, "songs_store_B", "songs_plain_B", b)])
    return markdown(["In process (figure / floor, ratio)", "100,000 titles", "1,000,000 titles"],
                    rows)


def reads(t):
    names = [("Next", "next step along TITLE_KEY"), ("Previous", "previous step"),
             ("SetAtRecord", "set at key value and record number, read it"),
             ("SetAtValue", "set at key value, read the first"),
             ("SetAtRecordInGroup", "the same inside the group of equal titles"),
             ("SetAtCompositeInGroup", "composite key (CAT_KEY) inside its groups"),
             ("Page13", "a page: set at value and record, 13 steps"),
             ("WholeKey", "whole key in order, per record")]
    rows = []
    for bench, text in names:
        rows.append([text + " (floor: the raw SQLite statement)"] +
                    [side(t.get(rf"{bench}/{n}"), "store_ns", "raw_ns") for n in (1000, 100000, 1000000)])
    rows.append(["positioning on the songs key of 1,000,000 songs (floor: the raw statement)",
                 "", "", side(t.get(r"SongSetAt"), "store_ns", "raw_ns")])
    return markdown(["Store read (store / raw, ratio)", "1,000 titles", "100,000", "1,000,000"], rows)


def writes(t):
    rows = []
    for bench, text in (("DurableAdd", "durable add of a title (on disk when it returns)"),
                        ("DurablePut", "durable put of a title"),
                        ("DurableRemove", "durable delete of a title"),
                        ("RawDurableInsert", "(floor: a raw durable insert into a one-key file)"),
                        ("StreamBatch1000Songs", "a batch of 1,000 songs inside stream/flush"),
                        ("OpenSixFiles", "opening all six files")):
        r = t.get(bench)
        rows.append([text, "-" if r is None else f"{dur(real_ns(r))} ({dur(cpu_ns(r))} processor)"])
    return markdown(["Store write (100,000 titles, 1,000,000 songs)", "time"], rows)


def folding(t):
    rows = []
    for arg, text in ((0, "the key of an ASCII title"),
                      (1, "a Latin title with accents (Café, Łódź, Straße)"),
                      (2, "a title in other scripts (Кино, Ωmega, 中島みゆき)")):
        rows.append([text + " (floor: ASCII letters to small ones)",
                     side(t.get(rf"FoldKey/{arg}"), "store_ns", "raw_ns")])
    rows.append(["rebuilding every key of 100,000 titles (floor: raw SQLite copying the table and "
                 "building its indexes from keys already folded)",
                 side(t.get(r"RebuildTitleKeys"), "store_ns", "raw_ns")])
    return markdown(["Folding (store / floor, ratio)", "time"], rows)


def screens(t):
    rows = []
    for bench, text in (("BM_BrowseDownOnTheBottomRow", "Down on the bottom row (scroll by one)"),
                        ("BM_BrowseUpOnTheTopRow", "Up on the top row"),
                        ("BM_BrowsePgDn", "PgDn"), ("BM_BrowsePgUp", "PgUp"),
                        ("BM_BrowseCtrlPgDn", "Ctrl-PgDn (last page)"),
                        ("BM_BrowseLocatorSearch", "a locator search"),
                        ("BM_SongListOpen", "opening the song list of a title with 99 songs")):
        rows.append([text + " (floor: the store reads the same work needs)",
                     side(t.get(bench), "browse_ns", "store_ns")])
    return markdown(["Screen work, 1,000,000 titles (screens / store reads alone, ratio)", "time"],
                    rows)


def printing(t):
    rows = []
    for bench, text in (("BM_RenderPdf", "PDF pages (A4, DejaVu Sans Mono)"),
                        ("BM_RenderText", "plain text")):
        r = t.get(rf"{bench}/1000000")
        rows.append([text + " (floor: the same bytes written raw)",
                     "-" if r is None else
                     f"{num(counter(r, 'pages_per_s'))} / {num(counter(r, 'raw_pages_per_s'))}, "
                     f"{ratio(counter(r, 'ratio'))}",
                     "-" if r is None else f"{num(counter(r, 'out_MB'))} MB"])
    return markdown(["Rendering the report by category of 1,000,000 titles (pages/s, rendered / "
                     "raw, ratio)", "pages per second", "output"], rows)


def importing(t):
    r = t.get(r"ImportOneMillionSongs")
    c = lambda n: counter(r, n)
    rows = [["korven-import (CSV read, NFC, checks, lookups, duplicate test, store adds)",
             num(c("import_songs_per_s")), ""],
            ["floor: raw batch insert, every index kept row by row", num(c("raw_songs_per_s")),
             ratio(c("ratio_to_raw"))],
            ["floor: raw insert with the same keys deferred and built at the end",
             num(c("raw_deferred_songs_per_s")), ratio(c("ratio_to_raw_deferred"))]]
    return markdown(["Import of 1,000,000 songs", "songs/s", "import / floor"], rows)


def terminal(t):
    rows = []
    for arg, text in ((-1, "the default wait"), (25, "ESCDELAY=25")):
        r = t.get(rf"BM_LoneEscBesideCtrlX/escdelay:{arg}")
        rows.append([f"a lone Esc leaving the utilities menu, {text} (floor: Ctrl-X, the same "
                     "redraw without the wait)", side(r, "esc_ms", "ctrl_x_ms",
                                                      lambda v: f"{num(v)} ms")])
    return markdown(["The real program on a pseudo-terminal", "time"], rows)


def collection(t):
    ms = lambda v: f"{num(v)} ms"
    us = lambda v: f"{num(v)} µs"
    rows = []
    for titles, songs, label in ((1000000, 0, "1,000,000 titles, no songs"),
                                 (100000, 1000000, "100,000 titles, 1,000,000 songs"),
                                 (1000000, 10000000, "1,000,000 titles, 10,000,000 songs")):
        rows.append([f"statistics of {label} (floor: plain SQL GROUP BY statements of the same "
                     "figures on the same files)",
                     side(t.get(rf"BM_Statistics/{titles}/{songs}"), "statistics_ms", "group_by_ms", ms)])
    for query in range(5):
        r = t.get(rf"BM_SearchFirstPage/{query}")
        label = (r or {}).get("label", "") or f"query {query}"
        rows.append([f"the first page of the search `{label}`, 1,000,000 titles and 10,000,000 songs "
                     "(floor: the raw FTS statement that finds the same rows)",
                     side(r, "search_us", "raw_us", us)])
    rows.append(["a keystroke in the search screen (floor: the store reads it makes)",
                 side(t.get(r"BM_SearchKeystroke"), "key_us", "store_us", us)])
    r = t.get(r"BM_SearchIndexSize")
    rows.append(["the search index on disk, 1,000,000 titles and 10,000,000 songs",
                 "-" if r is None else
                 f"{num(counter(r, 'index_MB'))} MB: {num(counter(r, 'bytes_per_record'), 0)} B per "
                 f"title or song, {num(counter(r, 'bytes_per_title_with_songs'), 0)} B per title "
                 "with its songs"])
    r = t.get(r"BM_ScanTenThousandFiles")
    rows.append(["korven-import --scan of 10,000 tagged files, files/s (floor: a plain TagLib loop "
                 "reading the same tags and audio properties; ratio of the times)",
                 "-" if r is None else
                 f"{num(counter(r, 'files_per_s'))} / {num(counter(r, 'floor_files_per_s'))}, "
                 f"{ratio(counter(r, 'ratio'))}"])
    r = t.get(r"BM_RescanUnchangedTenThousandFiles")
    rows.append(["a rescan of the same 10,000 files unchanged, files/s (no tag read)",
                 "-" if r is None else num(counter(r, "files_per_s"))])
    r = t.get(r"BM_ScanMemoryHundredThousandFiles")
    rows.append(["peak resident memory of a scan of 100,000 files",
                 "-" if r is None else f"{num(counter(r, 'VmHWM_kB') / 1024)} MB"])
    r = t.get(r"WebPage")
    rows.append(["the web page of 100,000 titles: loaded to its first rows on the screen (floors: "
                 "an empty page; the same file without its script)",
                 "-" if r is None else
                 f"{ms(counter(r, 'load_ms'))} (floors {ms(counter(r, 'empty_page_ms'))}, "
                 f"{ms(counter(r, 'no_script_ms'))}); {num(counter(r, 'page_MB'))} MB"])
    rows.append(["the web page: a search typed until its answer shows (floor: a bare scan of "
                 "the same search texts)",
                 "-" if r is None else
                 f"{ms(counter(r, 'search_ms'))} / {ms(counter(r, 'scan_ms'))}, "
                 f"{ratio(counter(r, 'search_ms') / counter(r, 'scan_ms') if counter(r, 'scan_ms') else None)}"])
    return markdown(["Statistics, search, scan and the web page (figure / floor, ratio)", "figure"],
                    rows)


def tables(runs, context):
    t = Table(runs)
    load_avg = context.get("load") or []
    where = (f"Written by `make bench-readme` from the output of `make bench` run on "
             f"{context.get('date', '?')[:10]} ({platform.node() or 'this machine'}, "
             f"{os.cpu_count()} cores, load {', '.join(f'{x:.1f}' for x in load_avg) or '?'} "
             "as the first program started); each row's floor ran in the same program, "
             "its ratio taken in that run.")
    parts = [where, whole_process(t), goals(t), reads(t), writes(t), folding(t), screens(t),
             printing(t), importing(t), collection(t), terminal(t)]
    return "\n\n".join(parts)


def main(argv):
    if len(argv) != 3:
        print(__doc__.strip().splitlines()[2].strip(), file=sys.stderr)
        return 2
    results, readme = argv[1], argv[2]
    if not os.path.isdir(results):
        print(f"readme_tables.py: {results}: no results (run make bench first)", file=sys.stderr)
        return 1
    runs, context = load(results)
    if not runs:
        print(f"readme_tables.py: {results}: no benchmark output in it", file=sys.stderr)
        return 1
    with open(readme, encoding="utf-8") as f:
        text = f.read()
    start, end = text.find(BEGIN), text.find(END)
    if start < 0 or end < start:
        print(f"readme_tables.py: {readme}: no {BEGIN} ... {END} block", file=sys.stderr)
        return 1
    new = text[:start + len(BEGIN)] + "\n" + tables(runs, context) + "\n" + text[end:]
    with open(readme + ".new", "w", encoding="utf-8") as f:
        f.write(new)
    os.replace(readme + ".new", readme)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
