// A test VFS over SQLite's own: counts the writes, syncs and file creations of every
// connection of the process and makes the n-th one fail, find the disk full, kill the
// process there, or cut the power (that operation and every later one fails, and
// restore_after_power_cut() then undoes each write no sync had made durable, as a
// machine that lost its power would lose it; removing a file counts as durable).
//
// install() makes it the default VFS, so the store uses it without knowing; unarmed it
// only passes every call on.
#pragma once

#include <functional>
#include <ostream>

namespace kv::faults {

enum class Op { Write, Sync, Create, Any };

enum class Fault {
  Fail,      // an I/O error (EIO)
  Full,      // no room left on the disk (SQLITE_FULL, ENOSPC)
  Kill,      // SIGKILL to the process, before the operation is done
  PowerCut,  // the operation and all later ones fail; unsynced writes are undone later
  StaysFull,  // the disk is full from then on: every write that would grow a file fails
              // (SQLITE_FULL, ENOSPC), as on a real disk; writes within a file still succeed
};

// The faults every walk goes through, with the error text the user is to see for each.
struct Plan {
  const char* name;
  Op op;
  Fault fault;
  const char* error;
};
inline constexpr Plan kPlans[] = {
    {"WriteFails", Op::Write, Fault::Fail, "I/O ERROR"},
    {"SyncFails", Op::Sync, Fault::Fail, "I/O ERROR"},
    {"CreateFails", Op::Create, Fault::Fail, "I/O ERROR"},
    {"WriteFindsTheDiskFull", Op::Write, Fault::Full, "DISK FULL"},
    {"CreateFindsTheDiskFull", Op::Create, Fault::Full, "DISK FULL"},
    {"PowerCut", Op::Any, Fault::PowerCut, "I/O ERROR"},
};
inline void PrintTo(const Plan& p, std::ostream* os) { *os << p.name; }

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

// Walks a fault over every operation of its kind. For n = 1, 2, ...: run(arm) does the
// work, calling arm() where the counting is to start (arm puts the fault at the n-th
// operation); the fault is then taken away (a power cut's unsynced writes undone) and
// check(n, fired) judges what came of it. Ends after the first run the fault did not
// reach, or at limit; returns the operations walked.
using Run = std::function<void(const std::function<void()>& arm)>;
int walk(Op op, Fault fault, const Run& run, const std::function<void(int n, bool fired)>& check,
         int limit);

}  // namespace kv::faults
