// Reading and storing a title's tape plan.
#include "tapes/plan.hpp"
#include "tapes/tapes.hpp"

namespace kv::tapes {

using namespace data;

TapePlanRecord plan_of(Catalogue& cat, int32_t title_no, bool* found) {
  TapePlanRecord p = cleared<TapePlanRecord>();
  p.TITLE_NO = title_no;
  // Any failed read, not only a missing record, gives the default plan.
  const bool stored = cat.plans.get(TapePlanRecord::TITLE_NO_KEY, p).ok();
  if (!stored) {
    p = cleared<TapePlanRecord>();
    p.TITLE_NO = title_no;
    p.TAPE = kDefaultTape;
    p.GAP = kDefaultGap;
  }
  if (found) *found = stored;
  return p;
}

Status store_plan(Catalogue& cat, const TapePlanRecord& p) {
  TapePlanRecord probe = cleared<TapePlanRecord>();
  probe.TITLE_NO = p.TITLE_NO;
  TapePlanRecord r = p;
  // Reads into probe so that r keeps the new values; pointer() then names the record to overwrite.
  const Status found = cat.plans.get(TapePlanRecord::TITLE_NO_KEY, probe);
  if (found.ok()) return cat.plans.put(cat.plans.pointer(), r);
  // Only a missing record leads to an add; another failure goes back to the caller.
  if (found.code() != RECORD_NOT_FOUND) return found;
  return cat.plans.add(r);
}

std::vector<CutRecord> songs_of(Catalogue& cat, int32_t title_no) {
  std::vector<CutRecord> out;
  CutRecord edge = cleared<CutRecord>(Fill::Lowest);
  edge.TITLE_NO = title_no;
  cat.songs.set_at(CutRecord::TITLE_NO_KEY, edge, 0);
  CutRecord song;
  while (!cat.songs.at_end()) {
    // The key keeps a title's songs together, so another title's song ends the list; so does a
    // failed read, keeping the songs read so far.
    if (!cat.songs.next(song).ok() || song.TITLE_NO != title_no) break;
    out.push_back(song);
  }
  return out;
}

std::optional<int> stored_break(const std::vector<CutRecord>& songs, const TapePlanRecord& p) {
  if (p.SIDE_B == 0) return std::nullopt;
  int at = 0;
  // With songs 1, 2, 4, 5, a SIDE_B of 3 gives index 2 (song 4); 6 gives 4, past the last song.
  while (at < static_cast<int>(songs.size()) && songs[static_cast<std::size_t>(at)].CUT_NO < p.SIDE_B) {
    ++at;
  }
  return at;
}

}  // namespace kv::tapes
