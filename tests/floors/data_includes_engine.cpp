// The store reaching up into the engines: must not compile.
#include "engine/session.hpp"

int probe() { return 0; }
