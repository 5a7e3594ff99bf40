#include "engine/session.hpp"

namespace kv {

Globals GLO;

void SETMEMMSG() {
  switch (GLO.ACTION) {
    case action::Add:
      GLO.MESSAGE = "Record will be Added";
      break;
    case action::Change:
      GLO.MESSAGE = "Record will be Changed";
      break;
    case action::Delete:
      GLO.MESSAGE = "Press Enter to Delete";
      break;
    default:
      break;
  }
}

}  // namespace kv
