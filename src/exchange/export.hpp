// korven-export as a library call: the catalogue written as JSON or CSV.
//
// JSON: UTF-8 without a byte-order mark, one object: "format" and "version", the three
// lookup tables in key order, and every title in title-number order with all its fields
// and its songs in song-number order. Times in readable form ("00:43:10", "04:25"). The
// same catalogue always gives the same bytes.
// CSV (RFC 4180, CRLF): a header row, then one row per song with its title's columns
// repeated; a title without songs is one row with the song columns empty.
#pragma once

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "data/catalogue.hpp"
#include "exchange/catalogue.hpp"

namespace kv::exchange {

enum class ExportFormat { Json, Csv };

struct ExportResult {
  bool ok = false;
  std::string error;
  long titles = 0, songs = 0;
  std::vector<std::string> warnings;  // stored bytes that are not UTF-8, written as U+FFFD
};

// Writes the catalogue whose data files are open.
ExportResult write_catalogue(data::Catalogue& cat, ExportFormat format, std::ostream& out);

// Writes the catalogue in dir, read from a private copy (so that korven, running or
// starting meanwhile, is never kept waiting), to out. While korven keeps writing, the copy
// is read again for as long as patience allows.
ExportResult export_catalogue(const std::filesystem::path& dir, ExportFormat format,
                              std::ostream& out, const Patience& patience = {});

// The CSV header of the export, which korven-import reads back.
extern const std::vector<std::string> kCsvColumns;

}  // namespace kv::exchange
