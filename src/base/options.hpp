// The installation's settings: KORVEN.INI in the catalogue directory, read once at
// start-up into Options, which the program hands to whatever needs a setting.
//
// One setting a line, "name = value". Blanks around the name and the value do not count,
// nor the name's letter case; blank lines, and lines whose first character other than a
// blank is # or ;, are comments. A setting that is not given, or whose value is left
// empty, has its default; when a name is given twice, its first line counts. A line
// that is not "name = value", a name that is not in the table and a value the setting
// does not take are errors that name the file, the line and the setting:
//   KORVEN.INI, line 3: escdelay = fast: the wait after Esc must be a whole number of
//   milliseconds from 0 to 10000
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kv::base {

struct Options {
  std::string printer = "lp -o raw";  // see Printer
  std::string paper;                  // "A4" or "Letter"; "" for the locale's
  int escdelay = 100;                 // milliseconds
  std::string jcard;                  // the J-cards' back flap: "extended"; "" or "standard"
  std::string scan_discs;             // korven-import --scan: "apart"; "" or "together"
  int backups = 5;                    // backups of the catalogue kept; 0 for none
};

// One setting of the table: what it takes and where its value goes.
enum class OptionType {
  Number,   // a whole number from minimum to maximum
  Choice,   // one of the choices, in any letter case (kept in the table's spelling)
  Printer,  // a printer setting (printer_named)
};

struct OptionEntry {
  std::string_view name;
  OptionType type;
  std::string_view values;                    // what it takes, as the help shows it
  std::string_view default_shown;             // its default, as the help shows it
  std::string_view help;                      // one line: what it sets
  std::string_view what;                      // how a message names it: "the wait after Esc"
  int minimum = 0, maximum = 0;               // Number
  std::string_view unit;                      // Number: "milliseconds"
  std::span<const std::string_view> choices;  // Choice
  int Options::*number = nullptr;             // Number
  std::string Options::*text = nullptr;       // Choice, Printer
};

// Every setting, in the order the help lists them.
std::span<const OptionEntry> option_table();

// The entry of a name in any letter case; nullptr for a name not in the table.
const OptionEntry* find_option(std::string_view name);

// Sets the entry's field of options from a value (its blanks already dropped). False with
// why ("the paper must be A4 or Letter") when the setting does not take it.
bool set_option(Options& options, const OptionEntry& entry, std::string_view value,
                std::string& why);

// Reads the settings of text, a settings file's contents, named file in messages. False
// with the error of its first bad line; options then hold the lines before it.
bool read_options(std::string_view text, std::string_view file, Options& options,
                  std::string& error);

// The same from the file at path, all defaults when there is none. A file that cannot be
// read, or is larger than any settings file (1 MiB), is an error.
bool read_options_file(const std::string& path, Options& options, std::string& error);

// The help's lines for the settings, two for each: "  name = values", then the help
// with the default.
std::string options_help();

// Where the printer setting sends the printer's bytes, and in what form:
//   <command>                the raw bytes to a command (its words split at blanks,
//                            quotes keeping blanks inside a word; run without a shell)
//   file:<path>              the raw bytes appended to a file
//   pdf, pdf:<command>       the bytes rendered as PDF, to lp or to the command
//   text, text:<command>     the bytes rendered as plain text, to lp or to the command
// The command of pdf: and text: may itself be file:<path>.
struct Printer {
  enum class Format { Raw, Pdf, Text };
  Format format = Format::Raw;
  std::string file;                  // file:<path>: the path
  std::vector<std::string> command;  // otherwise the program and its arguments
};

// The printer a setting names; nullopt when it names none (no command, no path).
std::optional<Printer> printer_named(std::string_view setting);

// Text for a message on a terminal: control characters written as \xHH, so that they
// cannot act.
std::string shown_in_message(std::string_view text);

}  // namespace kv::base
