// Tapes: a title's songs planned onto the sides of a cassette.
//
// A title has at most one plan (KVPLAN, by its number): the tape's length, the gap between
// songs and the song that starts side B. A plan that says nothing but the defaults with
// the planner's own break is stored all the same: the user chose it.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "data/catalogue.hpp"

namespace kv::tapes {

// The stored plan of the title numbered title_no, or the default plan (C60, a 2 s gap, the
// planner's break) when it has none (found then false).
data::TapePlanRecord plan_of(data::Catalogue& cat, int32_t title_no, bool* found = nullptr);
// Stores the plan of its title (p.TITLE_NO), inside the caller's atomic unit.
data::Status store_plan(data::Catalogue& cat, const data::TapePlanRecord& p);

// The songs of the title numbered title_no in song-number order.
std::vector<data::CutRecord> songs_of(data::Catalogue& cat, int32_t title_no);

// Where p breaks songs (its title's, in song-number order): the index of the song it
// starts side B with, or of the first after it when that song has gone; none when p
// leaves the break to the planner.
std::optional<int> stored_break(const std::vector<data::CutRecord>& songs,
                                const data::TapePlanRecord& p);

// The planner of title: the tape, the gap, the two sides and what is left over; the user
// moves the break and stores the plan.
void tape_planner(data::Catalogue& cat, const data::TitleRecord& title);

}  // namespace kv::tapes
