// A test VFS over SQLite's own: counts the writes, syncs and file creations of every
// connection of the process and makes the n-th one fail, find the disk full, kill the
// process there, or cut the power (that operation and every later one fails, and
// restore_after_power_cut() then undoes each write no sync had made durable, as a
// machine that lost its power would lose it; removing a file counts as durable).
//
// install() makes it the default VFS, so the store uses it without knowing; unarmed it
// only passes every call on.
#pragma once

namespace kv::faults {

enum class Op { Write, Sync, Create, Any };

enum class Fault {
  Fail,      // an I/O error (EIO)
  Full,      // no room left on the disk (SQLITE_FULL, ENOSPC)
  Kill,      // SIGKILL to the process, before the operation is done
  PowerCut,  // the operation and all later ones fail; unsynced writes are undone later
};

void install();
// Counts operations of kind op from now on; the n-th (1 up) gets the fault.
void arm(Op op, int n, Fault fault);
void disarm();
bool fired();
int counted();  // operations of the armed kind seen since arm()

// Cuts the power now (armed with PowerCut): every later operation fails.
void cut_power_now();
// After a power cut: undoes the writes no sync covered, then disarms.
void restore_after_power_cut();

}  // namespace kv::faults
