// Where a report or a label run goes, with the bytes as the user's printer takes them.
//
// A device is "LPT1" (the printer), "CON" (the report's full screen) or a file name; a
// leading "+" on a file name means append. The printer is the settings' (base/options.hpp):
// a command or a file (print/spooler.hpp). On "CON" the bytes are laid out as a printer
// would (ui/console_output.hpp).
//
// The bytes go out unchanged to the screen, to a file and to a printer set up for raw
// bytes (a dot-matrix printer). They are rendered as PDF for a file named with the
// extension .pdf (any letter case) and for "printer = pdf" in KORVEN.INI, and as plain text
// for "printer = text". The paper is the "paper =" setting (A4 or Letter), or the
// locale's. Rendering reads the printer codes of the settings record as they are now.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "base/options.hpp"
#include "base/output.hpp"
#include "data/records.hpp"

namespace kv::engine {

// What a device name names: "LPT1" the printer and "CON" the screen, in any letter case,
// with blanks around it or a "+" in front; any other name a file.
enum class Device { Printer, Screen, File };
Device device_of(std::string_view name);

// A label run lays its labels out one by one: label_lines lines each (0: cut where a
// sheet is full). Reports have no labels.
struct Labels {
  bool on = false;
  int lines = 0;
};

// True for a file name whose extension is .pdf.
bool is_pdf_name(const std::string& name);

// Opens the device ("LPT1", "CON" or a file name, "+" in front to append), the printer and
// the paper as the options give them, rendering with the printer codes of the settings
// record. nullptr with error set when it cannot be opened, or when a PDF is to be appended
// to. A PDF carries the title in its metadata.
std::unique_ptr<base::Output> open_print_output(const std::string& device, Labels labels,
                                                const base::Options& options,
                                                const data::SettingsRecord& settings,
                                                std::string& error, const std::string& title = {});

}  // namespace kv::engine
