/*
 * Steps back from the highest key to the last title and adds one, overwriting TIT.
 */
#include "data/records.hpp"
#include "titles/titles.hpp"

namespace kv::titles {

using data::KVTITLE;
using data::TIT;

int32_t NEXT_TITLE_NO() {
  KVTITLE.clear(data::Fill::Highest);
  KVTITLE.set_at(TIT.TITLE_NO_KEY);
  KVTITLE.previous();
  // With no title to read, numbering starts at 1.
  if (KVTITLE.error_code() != 0) return 1;
  return TIT.TITLE_NO + 1;
}

}  // namespace kv::titles
