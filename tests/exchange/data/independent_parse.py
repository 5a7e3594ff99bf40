#!/usr/bin/env python3
"""What a catalogue should hold after importing a file, read with Python's own csv and
xml.etree (not korven's readers), for the import's tests to count against.

    independent_parse.py discogs|tellico|sheet FILE

Prints the fields that have a home in the catalogue, one a line:

    HOMES<TAB>field,field,...           the fields this format fills
    T<n><TAB>field<TAB>value             title n (1 up, in file order)
    S<n>.<k><TAB>field<TAB>value         its song k
    L<n>.<k><TAB>field<TAB>value         its loan k

Values are given as the catalogue stores them where the rule is plain (texts cut to their
widths, dates as YYYY-MM-DD, a list one value a line), as the file has them otherwise;
only fields with a value are printed. Backslashes, tabs and line breaks in a value are
written \\\\, \\t and \\n.
"""

import csv
import re
import sys
import xml.etree.ElementTree as ET
from xml.parsers import expat

TITLE, ARTIST, SONG, AUTHOR, COMMENT = 40, 30, 40, 30, 72


def cut(value, width):
    value = re.sub(r"[\x00-\x1f\x7f-\x9f]", " ", value.strip())
    return value[:width].rstrip()


def out(record, field, value):
    if value is None or value == "":
        return
    value = str(value).replace("\\", "\\\\").replace("\t", "\\t").replace("\n", "\\n")
    print(f"{record}\t{field}\t{value}")


def long_text(record, field, full_field, value, width):
    out(record, field, cut(value, width))
    if len(value.strip()) > width:
        out(record, full_field, value.strip())


def price(text):
    """'$15.99', '24,50 €', '£24.00', '5' -> '15.99', '24.50', '24.00', '5.00'."""
    m = re.search(r"\d+(?:[.,]\d{1,2})?", text)
    if not m:
        return None
    whole, _, frac = m.group(0).replace(",", ".").partition(".")
    return f"{int(whole)}.{(frac + '00')[:2]}"


# ---------------------------------------------------------------- Discogs

DISCOGS_HOMES = ["title", "full_title", "artist", "full_artist", "category", "media",
                 "copyright", "comment", "label", "catalog_nos", "format", "discs", "released",
                 "rating", "added", "media_cond", "sleeve_cond", "discogs_id"]
SUFFIX = re.compile(r" \(\d+\)(?=,|$)")


def grade(text):
    m = re.search(r"\(([A-Z]+\+?)", text)
    return m.group(1) if m else None


def discogs(path):
    print("HOMES\t" + ",".join(DISCOGS_HOMES))
    with open(path, newline="", encoding="utf-8") as f:
        for n, row in enumerate(csv.DictReader(f), 1):
            t = f"T{n}"
            long_text(t, "title", "full_title", row["Title"], TITLE)
            long_text(t, "artist", "full_artist", SUFFIX.sub("", row["Artist"]), ARTIST)
            out(t, "category", row["CollectionFolder"])
            out(t, "media", row["Format"].split(",")[0])  # mapped by a table: its presence
            released = row["Released"].strip()
            if released not in ("", "0") and released[:4] != "0000":
                out(t, "copyright", int(released[:4]))
                out(t, "released", re.sub(r"(-00)+$", "", released))
            out(t, "comment", cut(row["Collection Notes"], COMMENT))
            out(t, "label", SUFFIX.sub("", row["Label"]))
            numbers = [c.strip() for c in row["Catalog#"].split(",") if c.strip().lower() != "none"]
            out(t, "catalog_nos", "\n".join(numbers))
            out(t, "format", row["Format"])
            parts = row["Format"].split(" + ")
            counts = [re.match(r"(\d+)x", p.strip()) for p in parts]
            if len(parts) > 1 or any(counts):
                out(t, "discs", sum(int(c.group(1)) if c else 1 for c in counts))
            if row["Rating"].strip() not in ("", "0"):
                out(t, "rating", row["Rating"].strip())
            out(t, "added", row["Date Added"][:10])
            out(t, "media_cond", grade(row["Collection Media Condition"]))
            out(t, "sleeve_cond", grade(row["Collection Sleeve Condition"]))
            out(t, "discogs_id", row["release_id"])


# ---------------------------------------------------------------- Tellico

TELLICO_HOMES = ["title", "full_title", "artist", "full_artist", "category", "media",
                 "copyright", "comment", "label", "rating", "bought", "price", "tags",
                 "song_title", "song_full_title", "author", "length", "disc", "song_artist",
                 "borrower", "lent", "due"]
MEDIA = {"Compact Disc": "CD", "Cassette": "CASSETTE", "Vinyl": "Vinyl", "DVD": "DVD"}


def without_namespaces(path):
    """The tree of the XML file read as Tellico reads it, without namespace processing: a
    user field's name may hold a colon ("nr.:s"), which a namespace-aware parser refuses
    as an unbound prefix. Names stay as written ("entry", not "{uri}entry")."""
    builder = ET.TreeBuilder()
    parser = expat.ParserCreate()
    parser.StartElementHandler = builder.start
    parser.EndElementHandler = builder.end
    parser.CharacterDataHandler = builder.data
    with open(path, "rb") as f:
        parser.ParseFile(f)
    return builder.close()


def tellico(path):
    print("HOMES\t" + ",".join(TELLICO_HOMES))
    root = without_namespaces(path)
    entries = {}
    for n, e in enumerate(root.findall("collection/entry"), 1):
        t = f"T{n}"
        entries[e.get("id")] = n
        text = lambda name: (e.findtext(name, "") or "").strip()
        values = lambda plural, one: [v.text.strip() for v in e.findall(f"{plural}/{one}")]
        long_text(t, "title", "full_title", text("title"), TITLE)
        artist = ", ".join(values("artists", "artist"))
        long_text(t, "artist", "full_artist", artist, ARTIST)
        genres = values("genres", "genre")
        out(t, "category", genres[0] if genres else "")
        out(t, "media", MEDIA.get(text("medium"), text("medium")))
        out(t, "copyright", text("year"))
        out(t, "comment", cut(text("comments"), COMMENT))
        out(t, "label", ", ".join(values("labels", "label")))
        out(t, "rating", text("rating"))
        bought = e.find("pur_date")
        if bought is not None and bought.find("year") is not None:
            y, m, d = (bought.findtext(p, "") for p in ("year", "month", "day"))
            out(t, "bought", f"{y}-{int(m):02d}-{int(d):02d}")
        elif bought is not None:
            out(t, "bought", bought.text.strip())
        if text("pur_price"):
            out(t, "price", price(text("pur_price")))
        out(t, "tags", "\n".join(values("keywords", "keyword")))
        tables = [("tracks", "track", 1), ("track2s", "track2", 2)]
        discs = e.find("track2s") is not None
        k = 0
        for plural, one, disc in tables:
            for track in e.findall(f"{plural}/{one}"):
                k += 1
                s = f"S{n}.{k}"
                title, by, length = [c.text.strip() for c in track.findall("column")]
                long_text(s, "song_title", "song_full_title", title, SONG)
                out(s, "author", cut(by, AUTHOR))
                minutes, seconds = length.split(":")
                out(s, "length", f"{int(minutes):02d}:{int(seconds):02d}")
                if discs:
                    out(s, "disc", disc)
                if by.casefold() != artist.casefold():
                    out(s, "song_artist", by)
    loans = {}
    for borrower in root.findall("borrowers/borrower"):
        for loan in borrower.findall("loan"):
            n = entries[loan.get("entryRef")]
            loans[n] = loans.get(n, 0) + 1
            record = f"L{n}.{loans[n]}"
            out(record, "borrower", borrower.get("name"))
            out(record, "lent", loan.get("loanDate"))
            out(record, "due", loan.get("dueDate"))


# ---------------------------------------------------------------- spreadsheet

SHEET = {"Album": "title", "Artist": "artist", "Label": "label", "Cat#": "catalog_nos",
         "Year": "copyright", "Format": "media", "Condition": "media_cond",
         "Sleeve Condition": "sleeve_cond", "Price": "price", "Barcode": "barcode",
         "Date Purchased": "bought", "Location": "location", "Notes": "comment"}


def sheet(path):
    print("HOMES\t" + ",".join(list(SHEET.values()) + ["full_title", "full_artist"]))
    with open(path, newline="", encoding="utf-8") as f:
        for n, row in enumerate(csv.DictReader(f), 1):
            t = f"T{n}"
            for column, field in SHEET.items():
                value = row[column].strip()
                if field == "title":
                    long_text(t, "title", "full_title", value, TITLE)
                elif field == "artist":
                    long_text(t, "artist", "full_artist", value, ARTIST)
                elif field == "catalog_nos":
                    out(t, field, "\n".join(v.strip() for v in value.split(";") if v.strip()))
                elif field == "price":
                    out(t, field, price(value) if value else "")
                elif field == "barcode":
                    out(t, field, re.sub(r"[ -]", "", value))
                elif field == "comment":
                    out(t, field, cut(value, COMMENT))
                else:
                    out(t, field, value)


if __name__ == "__main__":
    {"discogs": discogs, "tellico": tellico, "sheet": sheet}[sys.argv[1]](sys.argv[2])
