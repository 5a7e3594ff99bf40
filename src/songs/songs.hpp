// The song and lookup-table procedures and the reference rules between the files.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kv::songs {

void LIST_CUT();   // the songs of the title in TIT, with their total length
void ADD_CUT();    // add, change or delete the song in CUT by GLO.ACTION
void LIST_CUT1();  // picker over all songs in song-title order
void FIND_BY_CUT();  // on which title is a song

// The lookup tables: lists (always pickers) and their forms.
void LIST_ARTIST();
void LIST_CAT();
void LIST_MEDIA();
void ADD_ARTIST();
void ADD_CAT();
void ADD_MEDIA();

// Deletes every song of the title whose number is in TIT.TITLE_NO.
void KVCUT_RI();
// With GLO.ACTION 3: set it to 0 when a title uses the entry in ART, CAT or MED.
void KVART_RD();
void KVCAT_RD();
void KVMEDIA_RD();

// What the rename of a lookup entry did to the titles.
struct Renamed {
  long long titles = 0;  // titles changed
  std::string error;     // the stop-box text of a failed read or write; "" when none failed
};
// A lookup entry renamed from `from` to `to`: every title that names the old value
// (compared as the key compares) takes the new one, a medium also where it is a title's
// source medium. Writes inside the caller's atomic unit, which must roll back on an error.
// The current title (its place in KVTITLE and the buffer) is kept.
Renamed rename_artist(std::string_view from, std::string_view to);
Renamed rename_category(std::string_view from, std::string_view to);
Renamed rename_media(std::string_view from, std::string_view to);

// An entry renamed through its lookup form, once the rename is on disk.
enum class LookupTable { Artists, Categories, Media };
struct EntryRenamed {
  LookupTable table;
  std::string from, to;
};
// Runs screen and returns the entries renamed while it ran, in the order they were
// written: a caller holding values taken from these tables (a form being edited) makes
// them follow, as the stored titles did. Runs may nest; an outer one sees the inner's.
std::vector<EntryRenamed> renames_while(void (*screen)());

}  // namespace kv::songs
