#!/usr/bin/env python3
"""korven-export's web page of 100,000 titles in headless Chromium: how long it takes to
load (its first rows on the screen) and to answer a search typed into its box, beside
floors of the same browser: an empty page and the same file without its script loaded the
same way, JSON.parse() of the page's data alone, and a bare substring scan of the same
search texts without the table.

web_page.py PROGRAMS_DIR [BROWSER]: PROGRAMS_DIR holds korven-init, korven-import and
korven-export. A figure, not a test: it prints the medians of a few runs, and with
KORVEN_BENCH_OUT set writes them to web_page.json there too, in the form of the other
benchmarks' output (for `make bench-readme`).
"""
import json
import os
import random
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "exchange"))
import browser as cdp  # noqa: E402

TITLES = 100000
SONGS = 10  # a title's songs, about the demo collection's mean
RUNS = 5
WORDS = ("love night blue road heart fire dream river song time black gold summer rain moon "
         "Beyoncé Ærø Straße Zoë Café Кино Группа さくら 東京 Οδύσσεια Mañana").split()

FRAME = "new Promise(r => requestAnimationFrame(() => setTimeout(r)))"


def catalogue_csv(path):
    rnd = random.Random(27)
    with open(path, "w", encoding="utf-8", newline="") as f:
        f.write("title_no,title,artist,category,media,tape_source,noise_red,total_length,"
                "copyright,ref_no,comment,cut_no,song_title,author,length,counter\r\n")
        for n in range(1, TITLES + 1):
            title = " ".join(rnd.choice(WORDS) for _ in range(3)).title() + " %d" % n
            artist = " ".join(rnd.choice(WORDS) for _ in range(2)).title()
            year = 1950 + n % 70
            for s in range(1, SONGS + 1):
                song = " ".join(rnd.choice(WORDS) for _ in range(3)).capitalize()
                f.write("%d,%s,%s,Rock,CD,,,,%d,R%d,,%d,%s,%s,%02d:%02d,0\r\n" % (
                    n, title, artist, year, n, s, song, artist, 2 + s % 5, (n * s) % 60))


def run(programs, *args, cwd):
    subprocess.run([os.path.join(programs, args[0])] + list(args[1:]), cwd=cwd, check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def median_ms(values):
    return "%8.1f ms" % statistics.median(values)


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    programs = os.path.abspath(sys.argv[1])
    path = sys.argv[2] if len(sys.argv) > 2 else shutil.which("chromium-headless-shell") or shutil.which("chromium")
    if not path:
        print("web page: no browser installed (chromium-headless-shell), not measured")
        return
    work = tempfile.mkdtemp(prefix="korven-web-bench-")
    try:
        catalogue = os.path.join(work, "catalogue")
        os.mkdir(catalogue)
        run(programs, "korven-init", catalogue, cwd=work)
        catalogue_csv(os.path.join(work, "titles.csv"))
        run(programs, "korven-import", "--format", "csv", os.path.join(work, "titles.csv"), cwd=catalogue)
        page = os.path.join(work, "catalogue.html")
        started = time.monotonic()
        run(programs, "korven-export", "-f", "html", "-o", page, cwd=catalogue)
        exported = time.monotonic() - started
        run(programs, "korven-export", "-f", "json", "-o", os.path.join(work, "catalogue.json"), cwd=catalogue)
        empty = os.path.join(work, "empty.html")
        with open(empty, "w") as f:
            f.write("<!DOCTYPE html><title>Empty</title><p>\n")
        # The same bytes but for the page's script: what reading the file costs the browser.
        inert = os.path.join(work, "inert.html")
        with open(page, encoding="utf-8") as f:
            text = f.read()
        start = text.rindex("<script>")
        with open(inert, "w", encoding="utf-8") as f:
            f.write(text[:start] + text[text.index("</script>", start) + len("</script>"):])

        b = cdp.Browser(path)
        loads, floors, bytes_only, parses, searches, many, scans = [], [], [], [], [], [], []
        try:
            b.attach()
            loaded = ("(async () => { await %s; const n = performance.getEntriesByType('navigation')[0];"
                      " return [performance.now(), n.loadEventEnd,"
                      " document.querySelectorAll('#titles > tbody > tr').length]; })()" % FRAME)
            for _ in range(RUNS):
                b.navigate("file://" + empty)
                floors.append(b.evaluate(loaded)[0])
                b.navigate("file://" + inert)
                bytes_only.append(b.evaluate(loaded)[0])
                b.navigate("file://" + page)
                shown, _, rows = b.evaluate(loaded)
                assert rows > 0, "the page shows no rows"
                loads.append(shown)
                parses.append(b.evaluate(
                    "(() => { const t = performance.now();"
                    " JSON.parse(document.getElementById('kv-data').textContent);"
                    " return performance.now() - t; })()"))
                for query, into in (("beyonce straße 4711", searches), ("love", many)):
                    into.append(b.evaluate(
                        "(async () => { const s = document.getElementById('search'); await %s;"
                        " const t = performance.now(); s.value = %s;"
                        " s.dispatchEvent(new Event('input')); await %s;"
                        " return performance.now() - t; })()" % (FRAME, json.dumps(query), FRAME)))
                scans.append(b.evaluate(
                    "(() => { const d = JSON.parse(document.getElementById('kv-data').textContent);"
                    " const t = performance.now(); let n = 0;"
                    " for (const r of d.titles) if (r[19].includes('beyonce') && r[19].includes('strasse')"
                    " && r[19].includes('4711')) n++;"
                    " return performance.now() - t; })()"))
        finally:
            b.close()
        size = os.path.getsize(page)
        json_size = os.path.getsize(os.path.join(work, "catalogue.json"))
        print("korven-export's web page, %d titles of %d songs each, median of %d runs:" % (TITLES, SONGS, RUNS))
        print("  page file                               %8.1f MB (the JSON export: %.1f MB), written in %.1f s"
              % (size / 1e6, json_size / 1e6, exported))
        print("  load, first rows on the screen          " + median_ms(loads))
        print("    floor: an empty page loaded           " + median_ms(floors))
        print("    floor: the same file without script   " + median_ms(bytes_only))
        print("    floor: JSON.parse of the page's data  " + median_ms(parses))
        print("  search typed, answered on the screen    " + median_ms(searches) + "  (three words, few titles)")
        print("  search typed, answered on the screen    " + median_ms(many) + "  (\"love\", most titles)")
        print("    floor: bare scan of the search texts  " + median_ms(scans))
        out = os.environ.get("KORVEN_BENCH_OUT")
        if out:
            figures = {"name": "WebPage", "run_type": "iteration", "real_time": 0, "cpu_time": 0,
                       "time_unit": "ms", "page_MB": size / 1e6, "json_MB": json_size / 1e6,
                       "load_ms": statistics.median(loads), "empty_page_ms": statistics.median(floors),
                       "no_script_ms": statistics.median(bytes_only),
                       "parse_ms": statistics.median(parses),
                       "search_ms": statistics.median(searches), "search_many_ms": statistics.median(many),
                       "scan_ms": statistics.median(scans)}
            with open(os.path.join(out, "web_page.json"), "w", encoding="utf-8") as f:
                json.dump({"context": {}, "benchmarks": [figures]}, f)
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
