// The file formats korven-import reads, how one is recognised, and the readers.
//
// Each reader reads a whole file, a piece at a time, and hands its titles to a sink in file
// order; a malformed file raises FileError with its place. Notices go to the report.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "exchange/encoding.hpp"
#include "exchange/input.hpp"
#include "exchange/model.hpp"
#include "exchange/report.hpp"

namespace kv::exchange {

enum class Format { Auto, Discogs, Tellico, Csv, Json };

// "discogs", "tellico", "csv", "json" (and "auto").
std::optional<Format> format_named(std::string_view name);
// "a Discogs collection export (CSV)", "Tellico XML", ...
const char* format_description(Format f);

// The format of a file by its first bytes: a zip or XML is Tellico, an object JSON;
// otherwise CSV, a Discogs export when its header is Discogs'. UTF-16 is looked at as text.
Format recognise(std::string_view head);

// What a reader found out about the file, for the summary.
struct ReadInfo {
  Format format = Format::Auto;
  Encoding encoding = Encoding::Utf8;
  std::string detail;  // "semicolons", "zipped", ...
};

// A CSV file: format Discogs or Csv, or Auto to tell them by the header.
void read_csv(ByteSource& bytes, Format format, Sink& sink, Report& report, ReadInfo& info);
// Tellico XML, bare or zipped (.tc).
void read_tellico(InputFile& file, Sink& sink, Report& report, ReadInfo& info);
// The JSON of korven-export.
void read_json(ByteSource& bytes, Sink& sink, Report& report, ReadInfo& info);

}  // namespace kv::exchange
