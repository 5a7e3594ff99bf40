/*
 * Turns a result code of the record store into its fixed text, with one switch and no state. OK
 * gives an empty string, so the text alone tells success from failure, and a code without a text
 * of its own still gives a non-empty one.
 */
#include "data/errors.hpp"

namespace kv::data {

std::string error_text(int code) {
  switch (code) {
    case OK:
      return "";
    case FILE_NOT_FOUND:
      return "FILE NOT FOUND";
    case TOO_MANY_OPEN_FILES:
      return "TOO MANY OPEN FILES";
    case ACCESS_DENIED:
      return "ACCESS DENIED";
    case IO_ERROR:
      return "I/O ERROR";
    case RECORD_NOT_AVAILABLE:
      return "RECORD NOT AVAILABLE";
    case END_OF_FILE:
      return "END OF FILE";
    case RECORD_NOT_FOUND:
      return "RECORD NOT FOUND";
    case INVALID_DATA_FILE:
      return "INVALID DATA FILE";
    case INVALID_KEY_FILE:
      return "INVALID KEY FILE";
    case DISK_FULL:
      return "DISK FULL";
    case CREATES_DUPLICATE_KEY:
      return "CREATES DUPLICATE KEY";
    case KEY_FILE_MUST_BE_REBUILT:
      return "KEY FILE MUST BE REBUILT";
    case INVALID_MEMO_FILE:
      return "INVALID MEMO FILE";
    default:
      // 7, for one, gives "ERROR 7".
      return "ERROR " + std::to_string(code);
  }
}

}  // namespace kv::data
