/*
 * Gathers an import's notices, holding them in memory or, with spilling on and kHeld reached,
 * writing them to a temporary file, and words the place a notice is about.
 */
#include "exchange/report.hpp"

#include "base/shown.hpp"
#include "exchange/import.hpp"

namespace kv::exchange {

void Report::add(Notice n) {
  if (!spilling || n.column || notices.size() < kHeld) {
    notices.push_back(std::move(n));
    return;
  }
  if (!spilled && !spill_failed) {
    if (std::FILE* f = std::tmpfile()) {
      spilled.reset(f, [](std::FILE* p) { std::fclose(p); });
    } else {
      spill_failed = true;
    }
  }
  const std::string line = base::shown(describe(n.file, n.place, n.text)) + "\n";
  // A notice that cannot be written is only counted in lost, so the import goes on.
  if (!spilled || std::fwrite(line.data(), 1, line.size(), spilled.get()) != line.size()) ++lost;
}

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
