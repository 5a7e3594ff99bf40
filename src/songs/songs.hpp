// The song screens, the lookup tables and the reference rules between the files.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/catalogue.hpp"
#include "engine/outcome.hpp"

namespace kv::songs {

// The songs of a title in song-number order, with their total length. The list shows the
// title's fields as the caller holds them (a title form shows what is being typed).
void song_list(data::Catalogue& cat, const data::TitleRecord& title);
// The form for one song (number recno in KVCUT; 0 for an add); the title it belongs to is
// read from the file by the song's title number.
engine::Outcome<data::CutRecord> song_form(data::Catalogue& cat, engine::Mode mode,
                                           const data::CutRecord& song, int32_t recno);
// The picker over all songs in song-title order, opened at the song title of near.
std::optional<data::CutRecord> pick_song(data::Catalogue& cat, const data::CutRecord& near);
// On which title is a song: the song title asked for and the title it is on shown.
void find_by_song(data::Catalogue& cat);

// An entry renamed through its lookup form, once the rename is on disk.
enum class LookupTable { Artists, Categories, Media };
struct EntryRenamed {
  LookupTable table;
  std::string from, to;
};

// The lookup tables' lists, always pickers: the entry chosen (none when the user left),
// and the entries renamed through the list's form meanwhile, in the order they were
// written, so that a caller holding values of the table (a form being edited) makes them
// follow as the stored titles did. The list opens at near's value, and an entry added
// there starts with it while the table does not hold it (the value the caller looked for
// is not typed twice).
template <class R>
struct Picked {
  std::optional<R> entry;
  std::vector<EntryRenamed> renamed;
};
Picked<data::ArtistRecord> pick_artist(data::Catalogue& cat, const data::ArtistRecord& near);
Picked<data::CategoryRecord> pick_category(data::Catalogue& cat, const data::CategoryRecord& near);
Picked<data::MediaRecord> pick_medium(data::Catalogue& cat, const data::MediaRecord& near);

// The lookup forms, as the lists open them.
engine::Outcome<data::ArtistRecord> artist_form(data::Catalogue& cat, engine::Mode mode,
                                                const data::ArtistRecord& entry, int32_t recno);
engine::Outcome<data::CategoryRecord> category_form(data::Catalogue& cat, engine::Mode mode,
                                                    const data::CategoryRecord& entry,
                                                    int32_t recno);
engine::Outcome<data::MediaRecord> medium_form(data::Catalogue& cat, engine::Mode mode,
                                               const data::MediaRecord& entry, int32_t recno);

// Deletes every song of the title numbered title_no, inside the caller's atomic unit
// (which must roll back on a failure).
data::Status delete_songs(data::Catalogue& cat, int32_t title_no);
// Deletes what goes with a title: its songs and their details, its details and its loans,
// inside the caller's atomic unit.
data::Status delete_title_records(data::Catalogue& cat, int32_t title_no);
// A song's details moved with its number (from to to), or deleted with it (to 0), inside
// the caller's atomic unit. A song without details has nothing to move.
data::Status move_song_details(data::Catalogue& cat, int32_t title_no, int from, int to);
// Copies what describes the release of title from_no to title to_no: its details but the
// copy's own (condition, rating, dates, purchase, location, tags) and its songs' details.
// Inside the caller's atomic unit.
data::Status copy_release_details(data::Catalogue& cat, int32_t from_no, int32_t to_no);
// Whether a title names the entry (compared as the entry's key compares, letter case
// folded): such an entry may not be deleted.
bool artist_in_use(data::Catalogue& cat, std::string_view artist);
bool category_in_use(data::Catalogue& cat, std::string_view category);
bool medium_in_use(data::Catalogue& cat, std::string_view medium);

// What the rename of a lookup entry did to the titles.
struct Renamed {
  long long titles = 0;  // titles changed
  std::string error;     // the stop-box text of a failed read or write; "" when none failed
};
// A lookup entry renamed from `from` to `to`: every title that names the old value
// (compared as the key compares) takes the new one, a medium also where it is a title's
// source medium. Writes inside the caller's atomic unit, which must roll back on an error.
Renamed rename_artist(data::Catalogue& cat, std::string_view from, std::string_view to);
Renamed rename_category(data::Catalogue& cat, std::string_view from, std::string_view to);
Renamed rename_media(data::Catalogue& cat, std::string_view from, std::string_view to);

}  // namespace kv::songs
