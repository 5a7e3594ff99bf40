/*
 * Maps a format's name to a Format, a Format to a phrase for people, and a file's first bytes to
 * the Format they suggest, with Auto standing for undecided.
 */
#include "exchange/formats.hpp"

namespace kv::exchange {

std::optional<Format> format_named(std::string_view name) {
  if (name == "auto") return Format::Auto;
  if (name == "discogs") return Format::Discogs;
  if (name == "tellico") return Format::Tellico;
  if (name == "csv") return Format::Csv;
  if (name == "json") return Format::Json;
  return std::nullopt;
}

const char* format_description(Format f) {
  switch (f) {
    case Format::Auto:
      return "a file of unknown format";
    case Format::Discogs:
      return "a Discogs collection export (CSV)";
    case Format::Tellico:
      return "a Tellico music collection (XML)";
    case Format::Csv:
      return "a spreadsheet's CSV";
    case Format::Json:
      return "a korven-export JSON file";
  }
  return "";
}

Format recognise(std::string_view head) {
  // The zip signature is compared on the raw bytes, before head_text() treats them as text.
  if (head.substr(0, 4) == std::string_view("PK\x03\x04", 4)) return Format::Tellico;
  const std::string text = head_text(head);
  std::string_view bytes = text;
  // Leading blanks don't count, so "\n  [1" is Json; an empty or blank head falls through to Auto.
  const std::size_t first = bytes.find_first_not_of(" \t\r\n");
  if (first != std::string_view::npos) {
    if (bytes[first] == '<') return Format::Tellico;
    if (bytes[first] == '{' || bytes[first] == '[') return Format::Json;
  }
  return Format::Auto;  // CSV: the header tells Discogs from a spreadsheet
}

}  // namespace kv::exchange
