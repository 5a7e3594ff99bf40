// An engine using every floor below it, as engines do: compiles.
#include "base/fold.hpp"
#include "data/records.hpp"
#include "engine/session.hpp"
#include "print/stream.hpp"
#include "ui/window.hpp"

int probe() { return kv::base::fold("Probe").empty() ? 1 : 0; }
