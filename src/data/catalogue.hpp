// The catalogue of one directory: its six record files, its settings record and the
// installation's settings.
//
// The program makes one at start and hands it to every screen by reference; nothing else
// holds a file. Records travel as values: a screen reads what it works on into a record of
// its own and writes it back through these files.
#pragma once

#include <array>

#include "base/options.hpp"
#include "data/file.hpp"
#include "data/records.hpp"

namespace kv::data {

class Catalogue {
 public:
  Catalogue() = default;
  Catalogue(const Catalogue&) = delete;
  Catalogue& operator=(const Catalogue&) = delete;

  File<TitleRecord> titles;          // KVTITLE
  File<CutRecord> songs;             // KVCUT
  File<ArtistRecord> artists;        // KVART
  File<CategoryRecord> categories;   // KVCAT
  File<MediaRecord> media;           // KVMEDIA
  File<SettingsRecord> settings_file;  // KVDEF: one record, number 1

  // Record 1 of KVDEF as the program uses it: read at start and whenever the main menu
  // starts, changed by the settings screens.
  SettingsRecord settings;
  // The installation's settings (KORVEN.INI), read once at start-up.
  base::Options options;

  // The files in the order the program opens them: the settings first.
  std::array<Table*, 6> tables() {
    return {&settings_file.table(), &titles.table(),     &songs.table(),
            &artists.table(),       &categories.table(), &media.table()};
  }
  // Closes every open file.
  void close() {
    for (Table* t : tables())
      if (t->is_open()) t->close();
  }
  // Reads record 1 of KVDEF into settings; the record is kept as it was on a failure.
  Status read_settings() { return settings_file.get(1, settings); }
};

}  // namespace kv::data
