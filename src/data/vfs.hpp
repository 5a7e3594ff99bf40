// The store's VFS, private to the store: whatever VFS is SQLite's default when a file is
// opened, passed every call unchanged, keeping the system error (errno) of the last call
// that failed. SQLite itself keeps none for several failures (a failed sync, the
// super-journal of a commit that cannot be made), and the user is to see the real cause.
#pragma once

namespace kv::data::detail {

// The name to open files with (registered on first use).
const char* store_vfs();
// The errno of the last failed call through the store's VFS, and 0 from then on.
int take_system_error();

}  // namespace kv::data::detail
