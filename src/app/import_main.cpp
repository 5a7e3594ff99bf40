// korven-import: brings titles and songs from other programs' files into a catalogue.
#include <unistd.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "command_line.hpp"
#include "exchange/import.hpp"
#include "exchange/progress_bar.hpp"
#include "exchange/scan.hpp"

namespace {

using namespace kv::exchange;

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
               "      --scan=FOLDER        read the tags of the music files under FOLDER into\n"
               "                           titles and songs (again: what is new or changed)\n"
               "      --prune              with --scan, remove the songs of files that are gone\n"
               "      --help               show this help and exit\n"
               "      --version            show the version and exit\n"
               "\n"
               "All files are imported as one unit: after an error nothing is written.\n"
               "Exit status: 0 imported (or checked, with --dry-run), 1 nothing written\n"
               "because of an error, 2 bad usage.\n",
               kProgram, kProgram);
}

void print_summary(const ImportResult& r, bool dry_run) {
  for (const auto& f : r.files) {
    std::string how = format_description(f.info.format);
    how += std::string(", ") + encoding_name(f.info.encoding);
    if (!f.info.detail.empty()) how += ", " + f.info.detail;
    std::printf("%s: read as %s\n", f.path.c_str(), how.c_str());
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

// korven-import --scan FOLDER: the music files' tags into titles and songs.
int scan(const std::string& dir, const std::string& folder, bool dry_run, bool prune) {
  ScanOptions options;
  options.dry_run = dry_run;
  options.prune = prune;
  ProgressBar bar(::isatty(STDERR_FILENO) ? stderr : nullptr);
  options.progress = [&](const ScanProgress& p) {
    bar.update({.file = 0, .files = 0, .done = 0, .total = 0, .titles = p.titles, .songs = p.read});
  };
  options.notice = [&](const std::string& n) {
    bar.finish();
    std::fprintf(stderr, "%s: %s\n", kProgram, n.c_str());
  };
  const ScanResult result = scan_folder(dir, folder, options);
  bar.finish();
  if (!result.ok) {
    std::fprintf(stderr, "%s: %s\n", kProgram, result.error.c_str());
    std::fprintf(stderr, "%s: nothing was written; the catalogue is as it was\n", kProgram);
    return 1;
  }
  std::fputs(summary_text(result.summary, dry_run).c_str(), stdout);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  enum { kHelp = 256, kVersion };
  static const option kOptions[] = {
      {"dry-run", no_argument, nullptr, 'n'},
      {"format", required_argument, nullptr, 'f'},
      {"allow-duplicates", no_argument, nullptr, 'a'},
      {"dir", required_argument, nullptr, 'd'},
      {"help", no_argument, nullptr, kHelp},
      {"version", no_argument, nullptr, kVersion},
      {"scan", required_argument, nullptr, kVersion + 1},
      {"prune", no_argument, nullptr, kVersion + 2},
      {nullptr, 0, nullptr, 0},
  };
  ImportOptions options;
  std::string dir = ".";
  std::optional<std::string> scan_folder;
  bool prune = false;
  opterr = 0;
  for (int c; (c = getopt_long(argc, argv, ":nf:ad:", kOptions, nullptr)) != -1;) {
    switch (c) {
      case 'n':
        options.dry_run = true;
        break;
      case 'f': {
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
      case kHelp:
        usage(stdout);
        return 0;
      case kVersion:
        return kv::app::show_version(kProgram, KORVEN_VERSION);
      case kVersion + 1:
        scan_folder = optarg;
        break;
      case kVersion + 2:
        prune = true;
        break;
      default:
        return kv::app::bad_option(kProgram, c, argv);
    }
  }
  if (scan_folder || prune) {
    if (!scan_folder) return kv::app::bad_usage(kProgram, "--prune goes with --scan");
    if (optind < argc) return kv::app::bad_usage(kProgram, "--scan takes no file to import");
    return scan(dir, *scan_folder, options.dry_run, prune);
  }
  if (optind >= argc) return kv::app::bad_usage(kProgram, "no file to import");
  const std::vector<std::string> files(argv + optind, argv + argc);

  ProgressBar bar(::isatty(STDERR_FILENO) ? stderr : nullptr);
  options.progress = [&](const ImportProgress& p) { bar.update(p); };
  const ImportResult result = import_files(dir, files, options);
  bar.finish();
  // On an error, the columns left out come first: one of them is often why.
  for (const Notice& n : result.notices) {
    std::fprintf(stderr, "%s: %s\n", kProgram, describe(n.file, n.place, n.text).c_str());
  }
  if (!result.ok) {
    std::fprintf(stderr, "%s: %s\n", kProgram, result.error.c_str());
    std::fprintf(stderr, "%s: nothing was written; the catalogue is as it was\n", kProgram);
    return 1;
  }
  print_summary(result, options.dry_run);
  return 0;
}
