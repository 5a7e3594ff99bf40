/*
 * Passes the request for a new title's number on to the catalogue.
 */
#include "titles/titles.hpp"

namespace kv::titles {

int32_t next_title_no(data::Catalogue& cat) { return cat.next_title_no(); }

}  // namespace kv::titles
