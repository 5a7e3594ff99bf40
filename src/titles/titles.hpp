// The title screens: the two title lists, the title form, title numbering and the copy of
// a title with its songs.
#pragma once

#include <cstdint>

#include "data/catalogue.hpp"
#include "engine/outcome.hpp"

namespace kv::titles {

// Every title, in title order or in artist order, with the title form, the song list and
// the labels behind its keys.
enum class TitleOrder { ByTitle, ByArtist };
void title_list(data::Catalogue& cat, TitleOrder order);

// The form through which a title is added, changed or deleted: opened on a copy of title
// (number recno; 0 for an add), it returns what it stored.
engine::Outcome<data::TitleRecord> title_form(data::Catalogue& cat, engine::Mode mode,
                                              const data::TitleRecord& title, int32_t recno);

// Copies the title (number recno) with its songs under a new number and opens the title
// form on the copy. Returns the title the list shows afterwards: the copy as stored, or
// the copied title when nothing was copied (abandoned, or a failure the user has seen).
struct Shown {
  data::TitleRecord title;
  int32_t recno = 0;
};
Shown copy_title(data::Catalogue& cat, const data::TitleRecord& title, int32_t recno);

// Find Anything: the titles of a search query (data/search.hpp), found again as it is
// typed; Enter opens the highlighted title's form, F2 its song list.
void find_anything(data::Catalogue& cat);

// The number for a new title: the highest number in use plus one, or 1.
int32_t next_title_no(data::Catalogue& cat);

}  // namespace kv::titles
