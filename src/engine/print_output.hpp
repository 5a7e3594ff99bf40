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
#include "data/catalogue.hpp"
#include "data/records.hpp"
#include "print/paper.hpp"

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
// the paper as the catalogue's options give them, rendering with the printer codes of its
// settings record. nullptr with error set when it cannot be opened, when a PDF is to be
// appended to, or when the file (the device's, or the printer's "file:") is one of the
// catalogue's own (data/catalogue_files.hpp).
std::unique_ptr<base::Output> open_print_output(data::Catalogue& cat, const std::string& device,
                                                Labels labels, std::string& error);

// Opens the device for a PDF that the caller makes itself (the bytes go out unchanged): a
// new file named .pdf, or the printer when KORVEN.INI sets "printer = pdf[:command]". paper
// is set to the sheet to lay the PDF out on. nullptr with error set for any other device
// (the screen, another file, a raw printer), and as open_print_output refuses.
std::unique_ptr<base::Output> open_pdf_output(data::Catalogue& cat, const std::string& device,
                                              print::Paper& paper, std::string& error);

}  // namespace kv::engine
