// korven-find: the titles of a search query, for a pipe.
#include <getopt.h>

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/playing_time.hpp"
#include "command_line.hpp"
#include "data/catalogue.hpp"
#include "data/search.hpp"
#include "exchange/catalogue.hpp"

namespace {

namespace fs = std::filesystem;
using kv::data::SearchHit;

constexpr const char* kProgram = "korven-find";
constexpr const char* kUsage = "korven-find [OPTION]... QUERY...";

void usage(std::FILE* out) {
  std::fprintf(out,
               "Usage: %s\n"
               "Print the titles of the catalogue that match QUERY, in title order.\n"
               "\n"
               "  -f, --format=FORMAT   text (the default: title, artist and medium, separated\n"
               "                        by tabs, a title a line), json or csv\n"
               "  -d, --dir=DIR         the catalogue's folder (default: the current one)\n"
               "  -h, --help            show this help and exit\n"
               "  -V, --version         show the version and exit\n"
               "\n"
               "QUERY (its words are joined by blanks): words, all of which a title must have\n"
               "in any field or song; \"a phrase\"; word* for a beginning; -word to leave out;\n"
               "field:word with artist: title: song: author: category: medium: comment:\n"
               "label: catno: barcode: tag: loaned:; year:1970..1979, year:>1990,\n"
               "length:>60:00. Case and accents do not matter. Options come before the\n"
               "query; a query that starts with -word follows \"--\".\n"
               "\n"
               "Exit status: 0 titles found, 1 none, 2 an error or bad usage.\n",
               kUsage);
}

// Control characters as \xNN (C1 ones as \u00NN), so that a message or a line is one line
// and sends the terminal nothing it would act on.
std::string escaped(const std::string& s) {
  // The result is plain printable text: an Esc byte becomes the four characters \x1B, and a tab
  // inside a title becomes \x09, which keeps the tabs between the text format's columns
  // unambiguous. Other UTF-8 sequences pass through byte by byte.
  std::string out;
  char buf[8];
  for (std::size_t i = 0; i < s.size(); ++i) {
    // Unsigned, because a plain char may be negative for bytes from 0x80 up and would then pass
    // the test for less than 0x20.
    const auto b = static_cast<unsigned char>(s[i]);
    if (b < 0x20 || b == 0x7F) {
      std::snprintf(buf, sizeof buf, "\\x%02X", b);
      out += buf;
    } else if (b == 0xC2 && i + 1 < s.size() && static_cast<unsigned char>(s[i + 1]) >= 0x80 &&
               static_cast<unsigned char>(s[i + 1]) <= 0x9F) {
      std::snprintf(buf, sizeof buf, "\\u%04X", static_cast<unsigned char>(s[i + 1]));
      out += buf;
      // Skips the second byte of the pair, which has been written already.
      ++i;
    } else if (b == '\\') {
      // Doubled, so that a backslash in the data cannot be mistaken for the start of an escape.
      out += "\\\\";
    } else {
      out += s[i];
    }
  }
  return out;
}

// Errors give 2, because 1 means that the search worked and found nothing.
int fail(const std::string& message) {
  std::fprintf(stderr, "%s: %s\n", kProgram, escaped(message).c_str());
  return 2;
}

enum class Format { Text, Json, Csv };

std::string csv_field(const std::string& s) {
  // Only a field with a comma, quote or line break needs quoting. Inner quotes are doubled: 12"
  // Mix becomes "12"" Mix".
  if (s.find_first_of(",\"\r\n") == std::string::npos) return s;
  std::string q = "\"";
  for (char c : s) {
    if (c == '"') q += '"';
    q += c;
  }
  return q + "\"";
}

void print(const std::vector<SearchHit>& hits, Format format, std::ostream& out) {
  if (format == Format::Json) {
    // The ordered type keeps the fields as listed below instead of sorting them by name. Starting
    // from an explicit array makes an empty result print as [] rather than null.
    nlohmann::ordered_json all = nlohmann::ordered_json::array();
    for (const auto& h : hits) {
      const auto& t = h.title;
      all.push_back({{"title_no", t.TITLE_NO},
                     {"title", t.TITLE.str()},
                     {"artist", t.ARTIST.str()},
                     {"category", t.CATEGORY.str()},
                     {"medium", t.MEDIA.str()},
                     {"year", t.COPYRIGHT},
                     {"length", kv::base::time_text(t.TOTAL_LENGTH)},
                     {"ref_no", t.REF_NO.str()}});
    }
    // Indented by two, with non-ASCII text left as UTF-8. Bytes that are not valid UTF-8 are
    // replaced by U+FFFD; the default handler would throw on them.
    out << all.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) << '\n';
    return;
  }
  if (format == Format::Csv) {
    // The header line is written even when there are no hits.
    out << "title_no,title,artist,category,medium,year,length,ref_no\r\n";
    for (const auto& h : hits) {
      const auto& t = h.title;
      out << t.TITLE_NO << ',' << csv_field(t.TITLE.str()) << ',' << csv_field(t.ARTIST.str())
          << ',' << csv_field(t.CATEGORY.str()) << ',' << csv_field(t.MEDIA.str()) << ','
          << t.COPYRIGHT << ',' << kv::base::time_text(t.TOTAL_LENGTH) << ','
          << csv_field(t.REF_NO.str()) << "\r\n";
    }
    return;
  }
  for (const auto& h : hits) {
    out << escaped(h.title.TITLE.str()) << '\t' << escaped(h.title.ARTIST.str()) << '\t'
        << escaped(h.title.MEDIA.str()) << '\n';
  }
}

// Every title of the query in the open catalogue; "" or why not.
std::string find_all(kv::data::Catalogue& cat, const kv::data::SearchQuery& query,
                     std::vector<SearchHit>& hits) {
  // Collects the hits in pages of 1000, each search starting from the last hit so far. With 2500
  // hits the pages hold 1000, 1000 and 500, and the short one ends the loop; with exactly 2000, a
  // third, empty page does.
  kv::data::TitleSearch search(cat);
  std::vector<SearchHit> page;
  kv::data::SearchPosition at;
  bool positioned = false;
  constexpr int kPage = 1000;
  do {
    const kv::data::Status s = search.page(query, positioned ? &at : nullptr, true, kPage, page);
    if (!s.ok()) return "the search failed: " + s.text();
    // Moving the hits out leaves page's size as it was, which the loop condition relies on.
    for (auto& h : page) hits.push_back(std::move(h));
    if (!hits.empty()) {
      // Taken from hits and not from page, whose elements have just been moved from.
      at = {hits.back().key, hits.back().recno};
      positioned = true;
    }
  } while (static_cast<int>(page.size()) == kPage);
  return "";
}

}  // namespace

int main(int argc, char** argv) {
  static const option kOptions[] = {
      {"format", required_argument, nullptr, 'f'}, {"dir", required_argument, nullptr, 'd'},
      {"help", no_argument, nullptr, 'h'},         {"version", no_argument, nullptr, 'V'},
      {nullptr, 0, nullptr, 0},
  };
  Format format = Format::Text;
  std::string dir = ".";
  opterr = 0;
  // Options end at the query's first word, so that "-word" after it excludes (before it,
  // "--" ends the options).
  for (int c; (c = getopt_long(argc, argv, "+:f:d:hV", kOptions, nullptr)) != -1;) {
    switch (c) {
      case 'f': {
        const std::string f = optarg;
        if (f == "text") {
          format = Format::Text;
        } else if (f == "json") {
          format = Format::Json;
        } else if (f == "csv") {
          format = Format::Csv;
        } else {
          return kv::app::bad_usage(kProgram, "unknown format '" + escaped(f) + "' (text, json or csv)",
                                    kUsage);
        }
        break;
      }
      case 'd':
        dir = optarg;
        break;
      case 'h':
        usage(stdout);
        return 0;
      case 'V':
        return kv::app::show_version(kProgram, KORVEN_VERSION);
      default: {
        // Escaped here because the option is text from the command line and may hold control
        // characters.
        std::string option = escaped(argv[optind - 1]);
        return kv::app::bad_usage(kProgram,
                                  c == ':' ? "option '" + option + "' needs a value"
                                           : "unknown option '" + option + "'",
                                  kUsage);
      }
    }
  }
  if (optind >= argc) return kv::app::bad_usage(kProgram, "no query", kUsage);
  std::string text;
  // The shell has removed its own quotes by now, so the arguments miles "kind of blue" arrive as
  // four plain words; a phrase needs quotes that survive the shell, as in '"kind of blue"'.
  for (int i = optind; i < argc; ++i) text += (text.empty() ? "" : " ") + std::string(argv[i]);
  kv::data::SearchQuery query;
  std::string error;
  // Parsed before the catalogue is touched, so a malformed query is reported without opening any
  // file.
  if (!kv::data::parse_search(text, query, error)) return fail(error);

  std::error_code ec;
  // Made absolute while the current directory is still the caller's; the path is used again for
  // the copy.
  const fs::path catalogue = fs::absolute(dir, ec);
  if (const std::string none = kv::exchange::no_catalogue(catalogue); !none.empty()) return fail(none);
  std::vector<SearchHit> hits;
  std::string failed;
  // One search from opening to closing, on whichever catalogue is in the current directory. It may
  // run twice, with a new Catalogue each time. It overwrites failed but only appends to hits, and
  // it closes the files even when opening them failed.
  auto run = [&] {
    kv::data::Catalogue cat;
    failed = kv::exchange::open_data_files(cat);
    if (failed.empty()) failed = find_all(cat, query, hits);
    kv::exchange::close_data_files(cat);
  };
  {
    // The catalogue itself, when no other program holds it; else a private copy of it,
    // so that korven, running meanwhile, is never kept waiting.
    kv::exchange::InDirectory in(catalogue);
    if (!in.ok()) return fail(catalogue.string() + ": cannot be entered");
    run();
  }
  // Any failure of the first search leads to a second one on a copy, not only a file held by
  // another program. The first reason is dropped, and only a failure of the second is reported.
  if (!failed.empty()) {
    // The first search may have failed after some pages; their hits would otherwise be listed
    // twice.
    hits.clear();
    const std::string copy = kv::exchange::in_copy(catalogue, run);
    // The returned text tells why no copy could be searched; failed, checked next, tells why the
    // search in the copy did not work.
    if (!copy.empty()) return fail(copy);
    if (!failed.empty()) return fail(failed);
  }
  // Has to come before the first output to std::cout.
  std::ios::sync_with_stdio(false);
  print(hits, format, std::cout);
  // Flushed before the test, since an error such as a full disk may show only once the buffered
  // text is really written; otherwise the exit status could claim success.
  std::cout.flush();
  if (!std::cout) return fail("the output cannot be written");
  return hits.empty() ? 1 : 0;
}
