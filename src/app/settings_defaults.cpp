#include "app/settings_defaults.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "data/records.hpp"

namespace kv::app {

using data::DEF;

void default_settings() {
  data::KVDEF.clear();
  DEF.HEADING = "Korven - Audio Collection Catalogue";
  DEF.COLOR_MODE = "C";
  // Control codes of an ESC/P dot-matrix printer.
  DEF.COMPRESS_ON = "\x0F";     // SI: condensed print on
  DEF.COMPRESS_OFF = "\x12";    // DC2: condensed print off
  DEF.BOLD_ON = "\x1B" "E";     // ESC E: emphasized on
  DEF.BOLD_OFF = "\x1B" "F";    // ESC F: emphasized off
  DEF.LPI6 = "\x1B" "2";        // ESC 2: 6 lines per inch
  DEF.LPI8 = "\x1B" "0";        // ESC 0: 8 lines per inch
  // Labels are printed at 8 lines per inch: a small label of one inch, a large one the
  // height of a cassette insert (four inches).
  DEF.SMALL_MARGIN = 2;
  DEF.SMALL_LINES = 8;
  DEF.LARGE_MARGIN = 2;
  DEF.LARGE_LINES = 32;
}

std::string prepare_catalogue(const std::string& dir) {
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (ec) return "cannot create " + dir + ": " + ec.message();
  const auto here = std::filesystem::current_path(ec);
  std::filesystem::current_path(dir, ec);
  if (ec) return "cannot enter " + dir + ": " + ec.message();
  std::string message;
  struct stat st{};
  if (::stat("KVDEF.DAT", &st) == 0) {
    message = dir + "/KVDEF.DAT already exists; it is left as it is";
  } else {
    data::KVDEF.create();
    if (data::KVDEF.error_code() != 0) {
      message = "cannot create " + dir + "/KVDEF.DAT: " + data::KVDEF.error_text();
    } else {
      default_settings();
      data::KVDEF.add();
      if (data::KVDEF.error_code() != 0) {
        message = "cannot write " + dir + "/KVDEF.DAT: " + data::KVDEF.error_text();
      }
      data::KVDEF.close();
    }
  }
  std::filesystem::current_path(here, ec);
  return message;
}

}  // namespace kv::app
