/*
 * Turns a form's mode into its message; a value outside the three modes gives an empty string.
 */
#include "engine/outcome.hpp"

namespace kv::engine {

std::string mode_message(Mode mode) {
  switch (mode) {
    case Mode::Add:
      return "Record will be Added";
    case Mode::Change:
      return "Record will be Changed";
    case Mode::Delete:
      return "Press Enter to Delete";
  }
  return {};
}

}  // namespace kv::engine
