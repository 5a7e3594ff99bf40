#include "details/details.hpp"

namespace kv::details {

data::DetailRecord details_of(data::Catalogue& cat, int32_t title_no, bool* found) {
  data::DetailRecord d = data::cleared<data::DetailRecord>();
  d.TITLE_NO = title_no;
  const bool stored = cat.details.get(data::DetailRecord::TITLE_NO_KEY, d).ok();
  if (!stored) {
    d = data::cleared<data::DetailRecord>();
    d.TITLE_NO = title_no;
  }
  if (found) *found = stored;
  return d;
}

}  // namespace kv::details
