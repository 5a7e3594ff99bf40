// korven-export as a library call: the catalogue written as JSON or CSV.
//
// JSON: UTF-8 without a byte-order mark, one object: "format" and "version", the three
// lookup tables in key order, and every title in title-number order with all its fields,
// its "details" and "loans" (oldest first) when it has some, and its songs in song-number
// order, each with its details when it has some. Times in readable form ("00:43:10",
// "04:25"), a price as "12.50". The same catalogue always gives the same bytes.
// CSV (RFC 4180, CRLF): a header row, then one row per song with its title's columns
// repeated; a title without songs is one row with the song columns empty. The columns
// added after the first version follow those, so that older files still read: the
// details, the song's details, and the loans as four columns whose values go in step
// ("Anna; Bea" lent "2021-03-01; 2022-01-01"); a list field's values are joined by "; ".
// HTML: one self-contained web page of every title with its songs, sortable and
// searchable in a browser (exchange/html_page.hpp); the same catalogue, the same bytes.
#pragma once

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "data/catalogue.hpp"
#include "exchange/catalogue.hpp"

namespace kv::exchange {

enum class ExportFormat { Json, Csv, Html };

struct ExportResult {
  bool ok = false;
  std::string error;
  long titles = 0, songs = 0;
  std::vector<std::string> warnings;  // stored bytes that are not UTF-8, written as U+FFFD
};

// Writes the catalogue whose data files are open; the web page is headed by
// cat.settings.HEADING ("Catalogue" when it is blank).
ExportResult write_catalogue(data::Catalogue& cat, ExportFormat format, std::ostream& out);

// Writes the catalogue in dir, read from a private copy (so that korven, running or
// starting meanwhile, is never kept waiting), to out. While korven keeps writing, the copy
// is read again for as long as patience allows.
ExportResult export_catalogue(const std::filesystem::path& dir, ExportFormat format,
                              std::ostream& out, const Patience& patience = {});

// The CSV header of the export, which korven-import reads back.
extern const std::vector<std::string> kCsvColumns;

}  // namespace kv::exchange
