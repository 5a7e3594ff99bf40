// PRAGMA integrity_check of a record file, read-only, for the fault tests' invariants.
#pragma once

#include <string>

namespace kv::faults {

// "ok" for a sound file; SQLite's first complaint otherwise; "cannot open" when the file
// cannot be opened (missing, or a journal to roll back first).
std::string integrity(const std::string& path);

}  // namespace kv::faults
