// korven-export: writes a catalogue as JSON or CSV, for a backup or another program.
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

namespace {

using namespace kv::exchange;
namespace fs = std::filesystem;

constexpr const char* kProgram = "korven-export";

void usage(std::FILE* out) {
  std::fprintf(out,
               "Usage: %s [OPTION]...\n"
               "Write the catalogue of the current folder as JSON or CSV.\n"
               "\n"
               "  -f, --format=FORMAT   json (the default: everything, for a backup) or csv\n"
               "                        (one row per song, for a spreadsheet)\n"
               "  -o, --output=FILE     write to FILE instead of standard output\n"
               "  -d, --dir=DIR         the catalogue's folder (default: the current one)\n"
               "  -w, --wait=SECONDS    how long to go on while korven keeps writing, before\n"
               "                        giving up (default 5; 0: one try)\n"
               "      --help            show this help and exit\n"
               "      --version         show the version and exit\n"
               "\n"
               "The catalogue is read from a copy, so korven may go on meanwhile.\n"
               "Exit status: 0 written, 1 an error (FILE is then left as it was), 2 bad usage.\n",
               kProgram);
}

int fail(const std::string& message) {
  std::fprintf(stderr, "%s: %s\n", kProgram, kv::base::shown(message).c_str());
  return 1;
}

// Makes a file's contents and its name in its folder durable.
bool sync_path(const fs::path& p, bool directory) {
  const int fd = ::open(p.c_str(), directory ? O_RDONLY | O_DIRECTORY : O_RDONLY);
  if (fd < 0) return false;
  const bool ok = ::fsync(fd) == 0;
  ::close(fd);
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  enum { kHelp = 256, kVersion };
  static const option kOptions[] = {
      {"format", required_argument, nullptr, 'f'}, {"output", required_argument, nullptr, 'o'},
      {"dir", required_argument, nullptr, 'd'},    {"wait", required_argument, nullptr, 'w'},
      {"help", no_argument, nullptr, kHelp},
      {"version", no_argument, nullptr, kVersion}, {nullptr, 0, nullptr, 0},
  };
  ExportFormat format = ExportFormat::Json;
  std::string output, dir = ".";
  Patience patience;
  opterr = 0;
  for (int c; (c = getopt_long(argc, argv, ":f:o:d:w:", kOptions, nullptr)) != -1;) {
    switch (c) {
      case 'f':
        if (std::string(optarg) == "json") {
          format = ExportFormat::Json;
        } else if (std::string(optarg) == "csv") {
          format = ExportFormat::Csv;
        } else {
          return kv::app::bad_usage(kProgram, std::string("unknown format '") + optarg + "' (json or csv)");
        }
        break;
      case 'o':
        output = optarg;
        break;
      case 'd':
        dir = optarg;
        break;
      case 'w': {
        char* end = nullptr;
        const double seconds = std::strtod(optarg, &end);
        if (end == optarg || *end != '\0' || !std::isfinite(seconds) || seconds < 0 ||
            seconds > 86400) {
          return kv::app::bad_usage(
              kProgram, std::string("bad wait '") + optarg + "' (seconds, from 0 to 86400)");
        }
        patience.wait = std::chrono::milliseconds(std::llround(seconds * 1000));
        break;
      }
      case kHelp:
        usage(stdout);
        return 0;
      case kVersion:
        return kv::app::show_version(kProgram, KORVEN_VERSION);
      default:
        return kv::app::bad_option(kProgram, c, argv);
    }
  }
  if (optind < argc) return kv::app::bad_usage(kProgram, std::string("unexpected argument '") + argv[optind] + "'");

  std::error_code ec;
  const fs::path catalogue = fs::absolute(dir, ec);
  if (output.empty()) {
    std::ios::sync_with_stdio(false);
    const ExportResult r = export_catalogue(catalogue, format, std::cout, patience);
    for (const auto& w : r.warnings) std::fprintf(stderr, "%s: %s\n", kProgram, kv::base::shown(w).c_str());
    return r.ok ? 0 : fail(r.error);
  }
  // Written beside the file and renamed over it once complete: a failed export leaves an
  // earlier backup as it was.
  const fs::path target = fs::absolute(output, ec);
  const fs::path partial = target.string() + ".partial";
  ExportResult r;
  {
    std::ofstream out(partial, std::ios::binary | std::ios::trunc);
    if (!out) return fail(output + ": cannot be written (" + std::strerror(errno) + ")");
    static char buffer[1 << 16];
    out.rdbuf()->pubsetbuf(buffer, sizeof buffer);
    r = export_catalogue(catalogue, format, out, patience);
    out.close();
    if (r.ok && !out) {
      r.ok = false;
      r.error = output + ": cannot be written";
    }
  }
  for (const auto& w : r.warnings) std::fprintf(stderr, "%s: %s\n", kProgram, kv::base::shown(w).c_str());
  if (!r.ok || !sync_path(partial, false)) {
    fs::remove(partial, ec);
    return fail(r.ok ? output + ": cannot be written" : r.error);
  }
  fs::rename(partial, target, ec);
  if (ec) {
    fs::remove(partial, ec);
    return fail(output + ": cannot be written (" + ec.message() + ")");
  }
  sync_path(target.parent_path(), true);
  return 0;
}
