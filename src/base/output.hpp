// Where a report's or a label run's bytes go: the screen, a file or a printer (each on
// the floor that knows it); written exactly as given.
#pragma once

#include <string>
#include <string_view>

#include "base/chart.hpp"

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
  // A chart of figures the report also prints as text: an output that draws (a PDF)
  // draws it on a page of its own after the report's pages; every other ignores it.
  virtual void chart(const Chart& /*c*/) {}
  const std::string& error() const { return error_; }

 protected:
  std::string error_;
};

}  // namespace kv::base
