// Where a report or a label run goes, with the bytes as the user's printer takes them.
//
// The bytes go out unchanged to the screen, to a file and to a printer set up for raw
// bytes (a dot-matrix printer). They are rendered as PDF for a file named with the
// extension .pdf (any letter case) and for "printer = pdf" in KORVEN.INI, and as plain text
// for "printer = text". The paper is the "paper =" line of KORVEN.INI (A4 or Letter), or
// the locale's. Rendering reads the printer codes of the settings record as they are now.
#pragma once

#include <memory>
#include <string>

#include "data/catalogue.hpp"
#include "ui/report.hpp"

namespace kv::engine {

// A label run lays its labels out one by one: label_lines lines each (0: cut where a
// sheet is full). Reports have no labels.
struct Labels {
  bool on = false;
  int lines = 0;
};

// True for a file name whose extension is .pdf.
bool is_pdf_name(const std::string& name);

// Opens the device ("LPT1", "CON" or a file name, "+" in front to append), rendering with
// the printer codes of the catalogue's settings. nullptr with error set when it cannot be
// opened, or when a PDF is to be appended to.
std::unique_ptr<ui::Output> open_print_output(data::Catalogue& cat, const std::string& device,
                                              Labels labels, std::string& error);

}  // namespace kv::engine
