// The store reaching sideways into the screen floor: must not compile.
#include "ui/window.hpp"

int probe() { return 0; }
