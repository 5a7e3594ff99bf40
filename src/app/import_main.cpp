// korven-import: brings titles and songs from other programs' files into a catalogue.
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <optional>
#include <string>
#include <vector>

#include "base/shown.hpp"
#include "command_line.hpp"
#include "exchange/import.hpp"
#include "exchange/progress_bar.hpp"
#include "exchange/scan.hpp"

namespace {

using namespace kv::exchange;

// Parses the command line and then takes one of two paths: a scan of a music folder, or an import
// of the named files. Both hand the reading and writing to the exchange library and give it
// callbacks that drive a progress bar on standard error. The bar is finished before other text is
// printed, since messages share that stream. Errors and notices go to standard error and summaries
// to standard output, so the two can be redirected apart. A failed run returns 1, and main turns
// an escaping exception into the same status.
constexpr const char* kProgram = "korven-import";

void usage(std::FILE* out) {
  std::fprintf(out,
               "Usage: %s [OPTION]... FILE...\n"
               "  or:  %s [OPTION]... --scan=FOLDER\n"
               "Import titles and songs into the catalogue of the current folder.\n"
               "\n"
               "  -n, --dry-run            read and check everything, write nothing\n"
               "  -f, --format=FORMAT      discogs, tellico, csv or json (default: recognised\n"
               "                           from each file's content)\n"
               "  -a, --allow-duplicates   import titles that the catalogue holds already\n"
               "  -d, --dir=DIR            the catalogue's folder (default: the current one)\n"
               "  -w, --wait=SECONDS       how long to wait for another import (or korven's\n"
               "                           writes, on a dry run) before giving up (default 5;\n"
               "                           0: one try)\n"
               "      --scan=FOLDER        read the tags of the music files under FOLDER into\n"
               "                           titles and songs (again: what is new or changed)\n"
               "      --prune              with --scan, remove the songs of files that are gone\n"
               "  -h, --help               show this help and exit\n"
               "  -V, --version            show the version and exit\n"
               "\n"
               "A FILE of - is standard input. All files are imported as one unit: after an\n"
               "error nothing is written.\n"
               "Exit status: 0 imported (or checked, with --dry-run), 1 nothing written\n"
               "because of an error, 2 bad usage.\n",
               kProgram, kProgram);
}

void print_summary(const ImportResult& r, bool dry_run) {
  // One line per file, built up as format, encoding and, when there is one, a detail, joined by
  // commas. The path goes through shown() because it comes from the user.
  for (const auto& f : r.files) {
    std::string how = format_description(f.info.format);
    how += std::string(", ") + encoding_name(f.info.encoding);
    if (!f.info.detail.empty()) how += ", " + f.info.detail;
    std::printf("%s: read as %s\n", kv::base::shown(f.path).c_str(), how.c_str());
  }
  const Summary& s = r.summary;
  if (dry_run) std::printf("Dry run: nothing was written. The import would give:\n");
  const std::pair<const char*, long> lines[] = {
      {"titles imported", s.titles},       {"songs imported", s.songs},
      {"artists added", s.artists_added},  {"categories added", s.categories_added},
      {"media added", s.media_added},      {"fields cut", s.fields_cut},
      {"fields with characters replaced", s.fields_changed},
      {"duplicates skipped", s.duplicates},
  };
  // Labels are padded to 32 columns so that the counts line up. The longest here has 31
  // characters; one of more than 32 would push its count to the right.
  for (const auto& [label, n] : lines) std::printf("  %-32s %ld\n", label, n);
  // Counts that most imports never have are shown when they have them.
  const std::pair<const char*, long> seldom[] = {
      {"loans imported", s.loans},
      {"lengths read as minutes:seconds", s.lengths_as_minutes},
      {"values left out", s.values_left_out},
      {"texts trimmed of white space", s.fields_trimmed},
      {"byte-order marks removed", s.marks_removed},
  };
  for (const auto& [label, n] : seldom) {
    if (n > 0) std::printf("  %-32s %ld\n", label, n);
  }
}

// Messages may hold file names and text taken from the input, so they pass through shown() here
// and callers hand them over raw. Text that is escaped already has to bypass this function.
void error(const std::string& message) {
  std::fprintf(stderr, "%s: %s\n", kProgram, kv::base::shown(message).c_str());
}

// korven-import --scan FOLDER: the music files' tags into titles and songs.
int scan(const std::string& dir, const std::string& folder, bool dry_run, bool prune,
         std::chrono::milliseconds wait) {
  ScanOptions options;
  options.dry_run = dry_run;
  options.prune = prune;
  options.wait = wait;
  // The bar gets standard error only when that is a terminal, otherwise a null stream. It is
  // declared before the callbacks that capture it by reference and lives until the scan has
  // returned.
  ProgressBar bar(::isatty(STDERR_FILENO) ? stderr : nullptr);
  options.progress = [&](const ScanProgress& p) {
    // Scan progress supplies just two counts here: titles, and p.read, which goes into the songs
    // field. The file and total fields are therefore set to 0.
    bar.update({.file = 0, .files = 0, .done = 0, .total = 0, .titles = p.titles, .songs = p.read});
  };
  // A notice can arrive in the middle of the scan, so the bar is finished first to keep the
  // message off its line. The bar thus has to bear several finish() calls in one run, and updates
  // after one.
  options.notice = [&](const std::string& n) {
    bar.finish();
    error(n);
  };
  const ScanResult result = scan_folder(dir, folder, options);
  bar.finish();
  if (!result.ok) {
    error(result.error);
    error("nothing was written; the catalogue is as it was");
    return 1;
  }
  std::fputs(summary_text(result.summary, dry_run).c_str(), stdout);
  return 0;
}

int import_main(int argc, char** argv) {
  // Starting at 256 keeps these values clear of the character codes that the short options return
  // from the same call.
  enum { kScan = 256, kPrune };  // long options only
  static const option kOptions[] = {
      {"dry-run", no_argument, nullptr, 'n'},
      {"format", required_argument, nullptr, 'f'},
      {"allow-duplicates", no_argument, nullptr, 'a'},
      {"dir", required_argument, nullptr, 'd'},
      {"wait", required_argument, nullptr, 'w'},
      {"help", no_argument, nullptr, 'h'},
      {"version", no_argument, nullptr, 'V'},
      {"scan", required_argument, nullptr, kScan},
      {"prune", no_argument, nullptr, kPrune},
      {nullptr, 0, nullptr, 0},
  };
  // The scan path borrows dry_run and wait from these options too, so -n and -w are parsed the
  // same way for both paths.
  ImportOptions options;
  std::string dir = ".";
  std::optional<std::string> scan_folder;
  bool prune = false;
  // Silences getopt's own messages. Together with the leading ':' in the option string, which
  // makes a missing argument come back as ':' and not '?', this leaves the wording to bad_option
  // in the default case.
  opterr = 0;
  for (int c; (c = getopt_long(argc, argv, ":nf:ad:w:hV", kOptions, nullptr)) != -1;) {
    switch (c) {
      case 'n':
        options.dry_run = true;
        break;
      case 'f': {
        // An unknown name ends the run here, before a file is read. Without -f, options.format
        // keeps its initial value.
        const auto f = format_named(optarg);
        if (!f) return kv::app::bad_usage(kProgram, std::string("unknown format '") + optarg + "' (discogs, tellico, csv or json)");
        options.format = *f;
        break;
      }
      case 'a':
        options.allow_duplicates = true;
        break;
      case 'd':
        dir = optarg;
        break;
      case 'w': {
        const auto wait = kv::app::wait_seconds(optarg);
        if (!wait) return kv::app::bad_wait(kProgram, optarg);
        options.wait = *wait;
        break;
      }
      // Help and version act as soon as they are reached: "-h --bogus" prints the help and returns
      // 0, while "--bogus -h" ends in bad_option first.
      case 'h':
        usage(stdout);
        return 0;
      case 'V':
        return kv::app::show_version(kProgram, KORVEN_VERSION);
      case kScan:
        scan_folder = optarg;
        break;
      case kPrune:
        prune = true;
        break;
      default:
        return kv::app::bad_option(kProgram, c, argv);
    }
  }
  // Testing both flags catches --prune given alone, which would otherwise be dropped silently and
  // run as a plain import. Past the next check scan_folder holds a value, so it can be
  // dereferenced.
  if (scan_folder || prune) {
    if (!scan_folder) return kv::app::bad_usage(kProgram, "--prune goes with --scan");
    if (optind < argc) return kv::app::bad_usage(kProgram, "--scan takes no file to import");
    return scan(dir, *scan_folder, options.dry_run, prune, options.wait);
  }
  if (optind >= argc) return kv::app::bad_usage(kProgram, "no file to import");
  // getopt_long has moved the operands behind the options, so what is left from optind on is the
  // file list in the order given. The check above ensures that it has at least one entry.
  const std::vector<std::string> files(argv + optind, argv + argc);

  ProgressBar bar(::isatty(STDERR_FILENO) ? stderr : nullptr);
  options.progress = [&](const ImportProgress& p) { bar.update(p); };
  const ImportResult result = import_files(dir, files, options);
  bar.finish();
  // On an error, the columns left out come first: one of them is often why.
  for (const Notice& n : result.notices) error(describe(n.file, n.place, n.text));
  // Notices beyond those in the vector come from a temporary stream, printed after them. They are
  // written with fputs, as error() would escape them a second time.
  if (std::FILE* more = result.more_notices.get()) {
    // Already escaped when they were put aside.
    std::rewind(more);
    // fgets hands over at most 4095 characters, so a longer line comes in pieces and only its
    // first piece gets the program name. A line of 5000 characters and its newline gives 4095
    // without a newline, then 906 that continue it without a prefix.
    char piece[4096];
    bool line_start = true;
    while (std::fgets(piece, sizeof piece, more)) {
      if (line_start) std::fprintf(stderr, "%s: ", kProgram);
      std::fputs(piece, stderr);
      line_start = std::strchr(piece, '\n') != nullptr;
    }
  }
  if (result.lost_notices > 0)
    error(std::to_string(result.lost_notices) + " more notices could not be kept to be shown");
  // Checked after the notices are out, so they are shown for a successful import as well as for a
  // failed one.
  if (!result.ok) {
    error(result.error);
    error("nothing was written; the catalogue is as it was");
    return 1;
  }
  print_summary(result, options.dry_run);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // The import reports its own errors; this is the last guard, should one slip through
  // (the catalogue's unit rolls back as the stack unwinds).
  try {
    return import_main(argc, argv);
  } catch (const std::bad_alloc&) {
    // bad_alloc derives from std::exception, so its clause has to stand before the general one to
    // be reached.
    error("out of memory; nothing was written");
  } catch (const std::exception& e) {
    error(std::string("unexpected error: ") + e.what() + "; nothing was written");
  } catch (...) {
    error("unexpected error; nothing was written");
  }
  return 1;
}
