// Error codes and texts of the record store.
#pragma once

#include <string>

namespace kv::data {

enum Error : int {
  OK = 0,
  FILE_NOT_FOUND = 2,
  TOO_MANY_OPEN_FILES = 4,
  ACCESS_DENIED = 5,
  IO_ERROR = 31,  // the disk failed a read, write or sync
  RECORD_NOT_AVAILABLE = 33,
  END_OF_FILE = 34,
  RECORD_NOT_FOUND = 35,
  INVALID_DATA_FILE = 36,
  INVALID_KEY_FILE = 38,
  DISK_FULL = 39,  // no room left on the disk (or over the user's quota)
  CREATES_DUPLICATE_KEY = 40,
  KEY_FILE_MUST_BE_REBUILT = 46,
  INVALID_MEMO_FILE = 60,
};

// The text of a code: "FILE NOT FOUND" for 2, "" for 0.
std::string error_text(int code);

}  // namespace kv::data
