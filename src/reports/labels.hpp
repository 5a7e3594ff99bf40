// Cassette insert labels for the title highlighted in a title list, printed on the
// standard printer with the printer codes and label spacing of the settings.
#pragma once

#include "data/catalogue.hpp"

namespace kv::reports {

// Small labels: the title's particulars, one label for each stored title of that exact
// title (the title as given when none is stored).
void small_labels(data::Catalogue& cat, const data::TitleRecord& title);
// A large label: the particulars and the title's songs, on as many labels as they need.
void large_label(data::Catalogue& cat, const data::TitleRecord& title);

}  // namespace kv::reports
