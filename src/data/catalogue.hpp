// The catalogue of one directory: its record files, its settings record and the
// installation's settings.
//
// The program makes one at start and hands it to every screen by reference; nothing else
// holds a file. Records travel as values: a screen reads what it works on into a record of
// its own and writes it back through these files.
#pragma once

#include <array>
#include <string>
#include <utility>

#include "base/options.hpp"
#include "data/file.hpp"
#include "data/records.hpp"

namespace kv::data {

class Catalogue {
 public:
  // The catalogue in directory ("" for the current directory). Nothing is opened here.
  explicit Catalogue(std::string directory = "")
      : store_(std::move(directory)),
        titles(store_),
        songs(store_),
        artists(store_),
        categories(store_),
        media(store_),
        settings_file(store_),
        details(store_),
        song_details(store_),
        loans(store_),
        plans(store_) {}
  Catalogue(const Catalogue&) = delete;
  Catalogue& operator=(const Catalogue&) = delete;

  // The store of the catalogue's directory: what an atomic unit of its files is made on.
  Store& store() { return store_; }

 private:
  Store store_;  // before the files, which are made on it

 public:
  File<TitleRecord> titles;            // KVTITLE
  File<CutRecord> songs;               // KVCUT
  File<ArtistRecord> artists;          // KVART
  File<CategoryRecord> categories;     // KVCAT
  File<MediaRecord> media;             // KVMEDIA
  File<SettingsRecord> settings_file;  // KVDEF: one record, number 1
  File<DetailRecord> details;          // KVDETAIL: a title's details, by its number
  File<SongDetailRecord> song_details; // KVCUTDET: a song's details
  File<LoanRecord> loans;              // KVLOAN: the loans, past and present
  File<TapePlanRecord> plans;          // KVPLAN: the titles' tape plans

  // Record 1 of KVDEF as the program uses it: read at start and whenever the main menu
  // starts, changed by the settings screens.
  SettingsRecord settings;
  // The installation's settings (KORVEN.INI), read once at start-up.
  base::Options options;

  // The files in the order the program opens them: the settings first, then the six of
  // the first catalogues, then the collector's files that later catalogues gained.
  std::array<Table*, 10> tables() {
    return {&settings_file.table(), &titles.table(),       &songs.table(),
            &artists.table(),       &categories.table(),   &media.table(),
            &details.table(),       &song_details.table(), &loans.table(),
            &plans.table()};
  }
  // Closes every open file: the first failure, if any (an unfinished stream's commit).
  Status close() {
    Status first;
    for (Table* t : tables()) {
      if (!t->is_open()) continue;
      const Status s = t->close();
      if (first.ok()) first = s;
    }
    return first;
  }
  // Reads record 1 of KVDEF into settings; the record is kept as it was on a failure.
  Status read_settings() { return settings_file.get(1, settings); }

  // The number for a new title: the highest number in use plus one, or 1.
  int32_t next_title_no() {
    TitleRecord last = cleared<TitleRecord>(Fill::Highest);
    titles.set_at(TitleRecord::TITLE_NO_KEY, last);
    if (!titles.previous(last).ok()) return 1;
    return last.TITLE_NO + 1;
  }
};

}  // namespace kv::data
