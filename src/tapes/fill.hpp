// Filling the time left on a side of a plan from the songs of titles the user marks.
#pragma once

#include <optional>
#include <vector>

#include "data/catalogue.hpp"
#include "tapes/plan.hpp"

namespace kv::tapes {

// Asks for the titles to fill from, suggests the songs that come closest to the time left
// on side A (or B) of plan, the plan of title's songs on a tape of tape minutes with gap
// seconds between songs, and on the user's word stores a new title (the mix tape): the
// planned songs with the suggested ones at the end of that side, and its plan. Returns
// the new title, or none when nothing was stored (the side full, nothing fits, the user
// left, a failure shown in the stop box).
std::optional<data::TitleRecord> fill_side_of(data::Catalogue& cat, const data::TitleRecord& title,
                                              const std::vector<data::CutRecord>& songs,
                                              const Plan& plan, bool side_b, int tape, int gap);

}  // namespace kv::tapes
