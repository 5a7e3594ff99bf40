// A helper of base/ that reaches up into the store: must not compile.
#include "data/records.hpp"

int probe() { return 0; }
