// Where a report's or a label run's bytes go: the screen, a file or a printer (each on
// the floor that knows it); written exactly as given.
#pragma once

#include <string>
#include <string_view>

namespace kv::base {

class Output {
 public:
  virtual ~Output() = default;
  virtual bool write(std::string_view bytes) = 0;
  virtual bool flush() { return error_.empty(); }  // what was written is on its way
  virtual bool close() = 0;                        // flushes; false when the output failed
  // Whether the bytes are laid out on the screen ("CON"), where stored text must not
  // act: its control characters are shown as the lists show them.
  virtual bool on_screen() const { return false; }
  const std::string& error() const { return error_; }

 protected:
  std::string error_;
};

}  // namespace kv::base
