// What a record screen was asked to do, and what it did.
#pragma once

#include <cstdint>
#include <string>

namespace kv::engine {

// The work a record form is opened for.
enum class Mode { Add, Change, Delete };

// The message a form shows for its mode: "Record will be Added", "Record will be Changed",
// "Press Enter to Delete".
std::string mode_message(Mode mode);

// What a form did: the record as stored (Added, Changed), the record as it was (Deleted),
// nothing (Abandoned: the user left without writing), or a write that failed and was shown
// in the stop box (Failed: nothing of it is stored). A form whose caller writes its record
// returns the record as edited and checked, for the caller to store (Edited).
enum class Done { Added, Changed, Deleted, Abandoned, Failed, Edited };

template <class R>
struct Outcome {
  Done done = Done::Abandoned;
  R record{};
  int32_t recno = 0;  // the record's number in its file; 0 when none
  bool abandoned() const { return done == Done::Abandoned; }
  bool written() const { return done == Done::Added || done == Done::Changed || done == Done::Deleted; }
};

}  // namespace kv::engine
