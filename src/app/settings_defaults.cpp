#include "app/settings_defaults.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "data/catalogue.hpp"

namespace kv::app {

data::SettingsRecord default_settings() {
  data::SettingsRecord def;
  def.HEADING = "Korven - Audio Collection Catalogue";
  def.COLOR_MODE = "C";
  // Control codes of an ESC/P dot-matrix printer.
  def.COMPRESS_ON = "\x0F";     // SI: condensed print on
  def.COMPRESS_OFF = "\x12";    // DC2: condensed print off
  def.BOLD_ON = "\x1B" "E";     // ESC E: emphasized on
  def.BOLD_OFF = "\x1B" "F";    // ESC F: emphasized off
  def.LPI6 = "\x1B" "2";        // ESC 2: 6 lines per inch
  def.LPI8 = "\x1B" "0";        // ESC 0: 8 lines per inch
  // Labels are printed at 8 lines per inch: a small label of one inch, a large one the
  // height of a cassette insert (four inches).
  def.SMALL_MARGIN = 2;
  def.SMALL_LINES = 8;
  def.LARGE_MARGIN = 2;
  def.LARGE_LINES = 32;
  return def;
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
    data::Store store("");
    data::File<data::SettingsRecord> file(store);
    if (const data::Status created = file.create(); !created.ok()) {
      message = "cannot create " + dir + "/KVDEF.DAT: " + created.text();
    } else {
      data::Status s = file.add(default_settings());
      if (const data::Status closed = file.close(); s.ok()) s = closed;
      if (!s.ok()) message = "cannot write " + dir + "/KVDEF.DAT: " + s.text();
    }
  }
  std::filesystem::current_path(here, ec);
  return message;
}

}  // namespace kv::app
