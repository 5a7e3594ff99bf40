#include "titles/titles.hpp"

namespace kv::titles {

int32_t next_title_no(data::Catalogue& cat) {
  data::TitleRecord last = data::cleared<data::TitleRecord>(data::Fill::Highest);
  cat.titles.set_at(data::TitleRecord::TITLE_NO_KEY, last);
  if (!cat.titles.previous(last).ok()) return 1;
  return last.TITLE_NO + 1;
}

}  // namespace kv::titles
