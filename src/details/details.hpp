// The details of a title and of a song: the forms a collector fills beyond the fixed fields.
#pragma once

#include <cstdint>

#include "data/catalogue.hpp"

namespace kv::details {

// The details of the title numbered title_no as stored, or a blank record with that number
// when it has none (found then false).
data::DetailRecord details_of(data::Catalogue& cat, int32_t title_no, bool* found = nullptr);

}  // namespace kv::details
