// The texts of a title's J-card (print/jcard.hpp lays them out).
#pragma once

#include "data/catalogue.hpp"
#include "print/jcard.hpp"

namespace kv::tapes {

// What the J-card of title says: its title and artist, its songs on side A and side B as
// its stored plan puts them (all on side A when it has none; songs left over by the plan
// are not on the tape, so not on the card), the tape, noise reduction and tape source.
print::JCardText jcard_text(data::Catalogue& cat, const data::TitleRecord& title);

}  // namespace kv::tapes
