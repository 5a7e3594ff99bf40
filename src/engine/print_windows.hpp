// The windows every printed output shares (reports and labels alike): the ready window,
// the probe of the output device and the message bar.
#pragma once

#include <memory>
#include <string>

#include "base/options.hpp"
#include "base/output.hpp"
#include "engine/print_output.hpp"
#include "ui/window.hpp"

namespace kv::engine {

// "Ready to Print..." in colours c: any key goes on (true), Esc gives up before anything
// is written (false).
bool ready_to_print(ui::Colors c);

// One CR to the device as named ("LPT1", "CON" or a file, which it creates or empties),
// before anything else is printed. The device is returned open, for the print to go on in
// the same job (labels: see open_print_output); nullptr with why in error when it cannot
// be written.
std::unique_ptr<base::Output> probe_output(data::Catalogue& cat, const std::string& device,
                                           Labels labels, std::string& error);

// Shows text centred on the message bar (row 25), waits for one key and returns it.
int message(const std::string& text);

}  // namespace kv::engine
