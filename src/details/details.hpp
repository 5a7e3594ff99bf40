// The details of a title and of a song: the forms a collector fills beyond the fixed fields.
//
// A title has at most one details record (KVDETAIL, by its number), a song at most one
// (KVCUTDET, by its title's number and its own). Details that hold nothing are the same as
// none: they are not stored.
#pragma once

#include <cstdint>
#include <optional>

#include "data/catalogue.hpp"

namespace kv::details {

// The details of the title numbered title_no as stored, or a blank record with that number
// when it has none (found then false).
data::DetailRecord details_of(data::Catalogue& cat, int32_t title_no, bool* found = nullptr);
// Whether the details hold nothing but their title's number.
bool blank(const data::DetailRecord& d);
// Stores the details of their title (d.TITLE_NO), inside the caller's atomic unit: added
// when the title has none (the date added then today's, unless given: d says what was
// stored), changed when it has; details left blank are not stored (the title's stored
// ones are deleted).
data::Status store_details(data::Catalogue& cat, data::DetailRecord& d);

// The details form on d, the details of title (whose title and artist it shows; stored
// says whether d is stored, which the form's message tells). Returns the details as edited
// and checked, for the caller to store, or none when the user left the form.
std::optional<data::DetailRecord> details_form(data::Catalogue& cat, const data::TitleRecord& title,
                                               const data::DetailRecord& d, bool stored);
// The details of a stored title, edited on their form and stored alone (in a unit of
// their own; a failure is shown in the stop box).
void edit_details(data::Catalogue& cat, const data::TitleRecord& title);

// The same for the details of a song: its disc, its own artist, its full title.
data::SongDetailRecord song_details_of(data::Catalogue& cat, int32_t title_no, int cut_no,
                                       bool* found = nullptr);
bool blank(const data::SongDetailRecord& d);
data::Status store_song_details(data::Catalogue& cat, const data::SongDetailRecord& d);
// The song details form on d, the details of song (whose number and title it shows).
std::optional<data::SongDetailRecord> song_details_form(data::Catalogue& cat,
                                                        const data::CutRecord& song,
                                                        const data::SongDetailRecord& d,
                                                        bool stored);

}  // namespace kv::details
