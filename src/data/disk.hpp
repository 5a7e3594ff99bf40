// What the store checks and mends on disk around SQLite, private to the store: the anchor
// file KORVEN.LCK, the header of a record file before it is attached, the journal a crash
// left beside a file, the super-journals of crashed commits, and the atomic creation of a
// file under its name.
//
// The anchor is ours when it is empty or an empty SQLite database (no schema, one page):
// nothing is ever stored in it. Anything else there (a damaged file, another program's
// database, a report written over it) is saved beside it as KORVEN.LCK.old (.old1, ...)
// and the anchor is emptied in place, under an exclusive lock, so that a copy of the
// program starting at the same moment meets either the old file held by us or the empty
// one; the file itself (its inode) is never replaced.
#pragma once

#include <sqlite3.h>
#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

#include "data/clean_close.hpp"
#include "data/vfs.hpp"

namespace kv::data::detail {

// How long opening waits at most for the locks of a copy of the program that is ending
// (killed a moment ago, its locks not yet released by the system). A copy that is running
// is refused at once.
inline constexpr std::chrono::milliseconds kHolderWait{1000};

// Who holds locks on the files in the anchor's folder, other than this process: nobody
// (the locks went a moment ago, or the holder is a connection of this process), only
// processes that are ending (killed, exiting or gone: their locks go in a moment), or a
// process that is running.
enum class Holders { None, Ending, Running };
Holders lock_holders(const char* anchor);

// SQLite's busy handler for the connection: waits while the holders are ending, up to
// kHolderWait; gives up at once on a holder that is running.
int wait_for_ending_holders(void* anchor, int count);

// Takes the exclusive lock of a file SQLite has open (kept until the file is closed: the
// connection's exclusive locking mode never gives it back), waiting up to kHolderWait while
// its holders are ending: an SQLite result code, SQLITE_BUSY for a holder that is running.
// Taken on the file directly, it costs a few system calls where a transaction over every
// attached file would take them all again.
int lock_exclusively(sqlite3_file* f, const char* anchor);

// Whether the anchor can be used, before the connection opens it: 0, or the store's code
// for what is wrong with it or with the catalogue folder (the failure is the anchor's).
int check_anchor(const char* anchor);

// Makes the anchor usable once the connection has opened it as f through vfs, before
// anything is read from it: takes its exclusive lock, kept while the connection lives (no
// other copy of the program can then open the catalogue), and empties it when it holds
// anything (emptied set: the connection is to open it afresh). 0, or the store's code,
// with held set when another copy holds the catalogue.
int claim_anchor(sqlite3_file* f, const char* anchor, StoreVfs& vfs, bool& held, bool& emptied);

// The header of a record file that has no journal to roll back: 0 when it may be ours,
// 36 when it cannot be (empty, not an SQLite database, another program's, cut short).
// Nothing is written to the file.
int check_header(const std::string& path);
// The same of a file SQLite has open (read through its handle, under its lock), or 31 when
// the header cannot be read.
int check_header(sqlite3_file* f);

// The state of a record file SQLite has open as f (its header read through the handle,
// under its lock) at path. Never a descriptor of its own: closing one would drop the
// locks this process holds on the file.
std::optional<FileState> file_state(sqlite3_file* f, const std::string& path);

// True when the journal beside the file of `size` bytes holds a change that opening the
// file will roll back (a crash interrupted a commit).
bool hot_journal(const std::string& path, off_t size);

// The super-journals of the anchor's commits found in its folder.
std::vector<std::string> super_journals(const char* anchor);
// Removes those of `found` that crashed commits left, once every file they name is
// attached (and so recovered) on db; `found` keeps the rest.
void remove_stale_super_journals(sqlite3* db, std::vector<std::string>& found);

// Moves a finished file from `from` to `to`, never replacing anything at `to`, and makes
// the new name durable: 0, or 5 when `to` exists, or the code of the system error.
int move_into_place(const std::string& from, const std::string& to);

}  // namespace kv::data::detail
