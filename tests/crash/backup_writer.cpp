// One run of the program's store as korven makes it, for the backup crash trials: opens
// the catalogue in the folder argv[1] with backups asked for (argv[2] kept), says so on
// descriptor 3 when that is open, then adds a title and a song of it in one unit (the
// run's first change, before which the backup is taken). Exit 0 when all went well, 3
// when the backup failed, 4 when a store call did.
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "data/catalogue.hpp"

int main(int argc, char** argv) {
  if (argc != 4) return 2;
  kv::data::Catalogue cat(argv[1]);
  for (kv::data::Table* t : cat.tables()) {
    kv::data::Status s = t->open();
    if (s.code() == kv::data::FILE_NOT_FOUND) s = t->create();
    if (!s.ok()) return 4;
  }
  bool failed = false;
  cat.store().keep_backups(std::atoi(argv[2]), [&](const kv::data::Status&) { failed = true; });
  (void)!::write(3, "r", 1);
  {
    kv::data::AtomicUnit unit(cat.store());
    kv::data::TitleRecord t;
    t.TITLE = argv[3];
    t.TITLE_NO = static_cast<int32_t>(cat.titles.records() + 1);
    kv::data::CutRecord c;
    c.TITLE_NO = t.TITLE_NO;
    c.CUT_NO = 1;
    c.SONG_TITLE = argv[3];
    if (!cat.titles.add(t).ok() || !cat.songs.add(c).ok() || !unit.commit().ok()) return 4;
  }
  if (!cat.close().ok()) return 4;
  return failed ? 3 : 0;
}
