// Output of reports and labels: bytes written exactly as given.
//
// A device is "LPT1" (the printer), "CON" (the report's full screen) or a file name; a
// leading "+" on a file name means append. The printer is the system print spooler
// ("lp -o raw") unless the catalogue directory's KORVEN.INI names another command
// ("printer = <command>") or a file ("printer = file:<path>"); "printer = pdf" or
// "pdf:<command>", and "text" or "text:<command>", name a printer that takes the bytes
// rendered (done above this floor) and is fed by "lp" or the command given. A command is
// split into words at blanks, quotes keeping blanks inside a word, and run without a
// shell. On "CON" the bytes are laid out as a printer would: CR to column 1, LF to the
// next line, FF to a new page, the screen scrolling at the bottom; control codes are not
// shown.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kv::ui {

class Output {
 public:
  virtual ~Output() = default;
  virtual bool write(std::string_view bytes) = 0;
  virtual bool flush() { return error_.empty(); }  // what was written is on its way
  virtual bool close() = 0;  // flushes; false when the output failed
  // Whether the bytes are laid out on the screen ("CON"), where stored text must not
  // act: its control characters are shown as the lists show them.
  virtual bool on_screen() const { return false; }
  const std::string& error() const { return error_; }

 protected:
  std::string error_;
};

// What a device name names: "LPT1" the printer and "CON" the screen, in any letter case,
// with blanks around it or a "+" in front; any other name a file.
enum class Device { Printer, Screen, File };
Device device_of(std::string_view name);

// Opens a device for writing; on failure returns nullptr and sets error to a message
// for the user.
std::unique_ptr<Output> open_output(const std::string& device, std::string& error);

// The value of the "name = value" line of the catalogue directory's KORVEN.INI (the
// name's letter case does not matter; lines starting with # or ; are comments), or "".
std::string ini_setting(std::string_view name);

// What the printer takes: the raw bytes (a dot-matrix printer), or the bytes rendered.
enum class PrinterFormat { Raw, Pdf, Text };
PrinterFormat printer_format();

}  // namespace kv::ui
