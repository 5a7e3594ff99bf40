// The screen floor reaching sideways into the store: must not compile.
#include "data/records.hpp"

int probe() { return 0; }
