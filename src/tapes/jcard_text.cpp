// The texts of a title's J-card, from the title, its songs and its stored plan.
#include "base/playing_time.hpp"
#include "tapes/jcard_text.hpp"
#include "tapes/plan.hpp"
#include "tapes/tapes.hpp"

namespace kv::tapes {

using namespace data;

namespace {

print::JCardSong card_song(const CutRecord& s) {
  std::string length = base::length_text(s.LENGTH);
  // "04:25" on the screen; "4:25" on the card, as a printed track list has it.
  if (length.size() == 5 && length[0] == '0') length.erase(0, 1);
  return {std::to_string(s.CUT_NO), s.SONG_TITLE.str(), length};
}

}  // namespace

print::JCardText jcard_text(Catalogue& cat, const TitleRecord& title) {
  print::JCardText t;
  t.title = title.TITLE.str();
  t.artist = title.ARTIST.str();
  t.noise_reduction = title.NOISE_RED.str();
  t.tape_source = title.TAPE_SOURCE.str();
  const std::vector<CutRecord> songs = songs_of(cat, title.TITLE_NO);
  bool planned = false;
  const TapePlanRecord p = plan_of(cat, title.TITLE_NO, &planned);
  if (!planned) {
    for (const CutRecord& s : songs) t.side_a.push_back(card_song(s));
    return t;
  }
  t.tape = tape_name(p.TAPE);
  std::vector<int> seconds;
  for (const CutRecord& s : songs) seconds.push_back(base::song_time(s.LENGTH) / 100);
  const Plan plan = plan_sides(seconds, side_seconds(p.TAPE), p.GAP, stored_break(songs, p));
  for (int i = 0; i < plan.a.count; ++i) t.side_a.push_back(card_song(songs[static_cast<std::size_t>(plan.a.first + i)]));
  for (int i = 0; i < plan.b.count; ++i) t.side_b.push_back(card_song(songs[static_cast<std::size_t>(plan.b.first + i)]));
  return t;
}

}  // namespace kv::tapes
