// The parts of backups and restores the store's connection runs, private to the store.
#pragma once

#include "data/store.hpp"

namespace kv::data::detail {

// Finishes the restore whose intent is in the store's folder (every file it names moved
// into place, the intent removed), or removes the .restore files one left before its
// intent was written. Run while the anchor is held, before any record file is opened:
// 0, or the code of the system error that stops it.
int finish_restore(const Store& store);

}  // namespace kv::data::detail
