/*
 * Passes the LENGTH of the song now in CUT to song_time.
 */
#include "base/playing_time.hpp"
#include "data/records.hpp"
#include "titles/titles.hpp"

namespace kv::titles {

int32_t KVTIME() { return base::song_time(data::CUT.LENGTH); }

}  // namespace kv::titles
