// Lines of text shown on a full screen or printed as a report: the shared output of the
// statistics and the duplicates.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/chart.hpp"
#include "data/catalogue.hpp"

namespace kv::reports {

// What a report prints: its lines, and charts of the same figures for an output that
// draws them (a PDF, after the lines' pages).
struct Printed {
  std::vector<std::string> lines;
  std::vector<base::Chart> charts;
};
// What to print, or none with error set when it could not be made.
using MakeLines = std::function<std::optional<Printed>(std::string& error)>;

// A full screen: the title on row 1, the lines on rows 3 to 24 scrolled with Up, Down,
// PgUp, PgDn, Home and End (Ctrl-PgUp, Ctrl-PgDn), the keys on row 25; Esc leaves, F1
// shows the help topic. Lines wider than the screen are cut.
void view_lines(const std::string& title, const std::string& help,
                const std::vector<std::string>& lines);

// The report of the lines to the device the user chooses: a page header of the
// settings' heading, the title (centred) and the date; each line a section of its own
// (CR LF CR after it); 59 lines a page with the footer and form feed. The charts go to
// the output before it closes.
void print_lines(data::Catalogue& cat, const std::string& title, const MakeLines& make);

}  // namespace kv::reports
