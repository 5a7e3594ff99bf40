// An engine that knows a procedure: must not compile.
#include "titles/titles.hpp"

int probe() { return 0; }
