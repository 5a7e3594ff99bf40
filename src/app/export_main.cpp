// korven-export: writes a catalogue as JSON or CSV, for a backup or another program, or as
// a web page.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

#include "base/shown.hpp"
#include "command_line.hpp"
#include "exchange/export.hpp"
#include "exchange/export_output.hpp"

namespace {

using namespace kv::exchange;
namespace fs = std::filesystem;

constexpr const char* kProgram = "korven-export";

void usage(std::FILE* out) {
  std::fprintf(out,
               "Usage: %s [OPTION]...\n"
               "Write the catalogue of the current folder as JSON, CSV or a web page.\n"
               "\n"
               "  -f, --format=FORMAT   json (the default: everything, for a backup) or csv\n"
               "                        (one row per song, for a spreadsheet) or html (one\n"
               "                        web page, searchable and sortable, that works\n"
               "                        offline from the file)\n"
               "  -b, --bom             begin the CSV with a byte-order mark, for spreadsheet\n"
               "                        programs that read a file without one as their\n"
               "                        system's old code page\n"
               "  -o, --output=FILE     write to FILE instead of standard output (\"-\"); a\n"
               "                        regular file is replaced once the export is complete,\n"
               "                        a device or FIFO written as a stream, a link followed\n"
               "  -d, --dir=DIR         the catalogue's folder (default: the current one)\n"
               "  -w, --wait=SECONDS    how long to go on while korven keeps writing, before\n"
               "                        giving up (default 5; 0: one try)\n"
               "  -h, --help            show this help and exit\n"
               "  -V, --version         show the version and exit\n"
               "\n"
               "The catalogue is read from a copy, so korven may go on meanwhile.\n"
               "Exit status: 0 written, 1 an error (a regular FILE is then left as it was), 2\n"
               "bad usage.\n",
               kProgram);
}

// Gives back the exit status for an error, so that main can report and end in one return. Bad
// usage goes through bad_usage instead, which returns 2.
int fail(const std::string& message) {
  std::fprintf(stderr, "%s: %s\n", kProgram, kv::base::shown(message).c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  static const option kOptions[] = {
      {"format", required_argument, nullptr, 'f'}, {"output", required_argument, nullptr, 'o'},
      {"dir", required_argument, nullptr, 'd'},    {"wait", required_argument, nullptr, 'w'},
      {"bom", no_argument, nullptr, 'b'},          {"help", no_argument, nullptr, 'h'},
      {"version", no_argument, nullptr, 'V'},      {nullptr, 0, nullptr, 0},
  };
  // These defaults hold for options not given; when an option is repeated, its last value counts.
  ExportFormat format = ExportFormat::Json;
  bool bom = false;
  std::string output, dir = ".";
  Patience patience;
  // getopt_long's own messages are off, because bad_option words them.
  opterr = 0;
  // The leading colon in the option string makes a missing value come back as ':' rather than '?',
  // which is how bad_option tells "needs a value" from "unknown option".
  for (int c; (c = getopt_long(argc, argv, ":f:o:d:w:bhV", kOptions, nullptr)) != -1;) {
    switch (c) {
      case 'f':
        // The name must match exactly, in lower case; "JSON" is bad usage.
        if (std::string(optarg) == "json") {
          format = ExportFormat::Json;
        } else if (std::string(optarg) == "csv") {
          format = ExportFormat::Csv;
        } else if (std::string(optarg) == "html") {
          format = ExportFormat::Html;
        } else {
          return kv::app::bad_usage(kProgram,
                                    std::string("unknown format '") + optarg + "' (json, csv or html)");
        }
        break;
      case 'o':
        output = optarg;
        break;
      case 'b':
        bom = true;
        break;
      case 'd':
        dir = optarg;
        break;
      case 'w': {
        // Fractions are kept to the millisecond: "0.5" becomes 500 ms. Text after the number, as
        // in "5s", is refused, and without this option Patience keeps its own default.
        const auto wait = kv::app::wait_seconds(optarg);
        if (!wait) return kv::app::bad_wait(kProgram, optarg);
        patience.wait = *wait;
        break;
      }
      case 'h':
        usage(stdout);
        return 0;
      case 'V':
        return kv::app::show_version(kProgram, KORVEN_VERSION);
      default:
        return kv::app::bad_option(kProgram, c, argv);
    }
  }
  // getopt_long moves operands behind the options, so whatever is left from optind on is surplus,
  // even if it stood before an option. The check of the byte-order mark also waits until after the
  // loop, so that -b may come before or after -f.
  if (optind < argc) return kv::app::bad_usage(kProgram, std::string("unexpected argument '") + argv[optind] + "'");
  // JSON is UTF-8 without a mark by its definition; only a spreadsheet's CSV wants one.
  if (bom && format != ExportFormat::Csv) return kv::app::bad_usage(kProgram, "--bom is for --format csv");

  std::error_code ec;
  const fs::path catalogue = fs::absolute(dir, ec);
  // Standard output, a device or a FIFO as a stream; a file replaced once complete, so
  // that a failed export leaves an earlier backup as it was (exchange/export_output.hpp).
  kv::data::Catalogue files(catalogue.string());
  ExportOutput out;
  std::string error;
  // Opened before the catalogue is read, so an output that cannot be used is reported without
  // doing the export first.
  if (!out.open(output, files, error)) return fail(error);
  // The three bytes of the UTF-8 byte-order mark have to precede everything export_catalogue
  // writes, as a mark counts only at the very start.
  if (bom) out.stream() << "\xEF\xBB\xBF";
  const ExportResult r = export_catalogue(catalogue, format, out.stream(), patience);
  // Warnings go to standard error whether or not the export succeeded, and do not change the exit
  // status; standard output may be carrying the export itself.
  for (const auto& w : r.warnings) std::fprintf(stderr, "%s: %s\n", kProgram, kv::base::shown(w).c_str());
  // A failed write can be what made the export fail, so the output's own error, when there is one,
  // is shown in place of the export's.
  if (!r.ok) return fail(out.write_error().empty() ? r.error : out.write_error());
  // Comes last because it completes the output: the failure return above skips it, and an error
  // here still makes the status 1.
  if (!out.finish(error)) return fail(error);
  return 0;
}
