// Import and export reaching into the screens' engines: must not compile.
#include "engine/session.hpp"

int probe() { return 0; }
