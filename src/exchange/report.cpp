/*
 * Puts a place into words: a line number wins over an entry number, and neither gives an empty
 * text.
 */
#include "exchange/report.hpp"

namespace kv::exchange {

std::string Place::text() const {
  std::string s;
  if (line > 0) {
    s = "line " + std::to_string(line);
    if (column > 0) s += ", column " + std::to_string(column);
  } else if (entry > 0) {
    s = "title " + std::to_string(entry);
    if (song > 0) s += ", song " + std::to_string(song);
  }
  return s;
}

}  // namespace kv::exchange
