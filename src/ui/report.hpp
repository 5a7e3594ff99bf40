// Output of reports and labels: bytes written exactly as given.
//
// A device is "LPT1" (the printer), "CON" (the report's full screen) or a file name; a
// leading "+" on a file name means append. The printer is the system print spooler
// ("lp -o raw") unless the catalogue directory's KORVEN.INI names another command
// ("printer = <command>") or a file ("printer = file:<path>"). On "CON" the bytes are laid
// out as a printer would: CR to column 1, LF to the next line, FF to a new page, the
// screen scrolling at the bottom; control codes are not shown.
#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace kv::ui {

class Output {
 public:
  virtual ~Output() = default;
  virtual bool write(std::string_view bytes) = 0;
  virtual bool close() = 0;  // flushes; false when the output failed
  const std::string& error() const { return error_; }

 protected:
  std::string error_;
};

// Opens a device for writing; on failure returns nullptr and sets error to a message
// for the user.
std::unique_ptr<Output> open_output(const std::string& device, std::string& error);

}  // namespace kv::ui
