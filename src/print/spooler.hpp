// Printed output that leaves the program: a printer command fed through a pipe, or a file.
//
// A printer (base/options.hpp) is a command, run directly without a shell and given the
// bytes on its standard input, or a file that every print run is appended to. A command
// that cannot be started, stops reading or ends with a failure gives "Cannot Print -
// Error: " and the first line of its error output, or how it ended. Bytes go out exactly
// as given: what the printer takes (raw bytes, PDF, text) is made above this floor.
#pragma once

#include <memory>
#include <string>

#include "base/options.hpp"
#include "base/output.hpp"

namespace kv::print {

// Opens the printer; nullptr with error set to a message for the user when it cannot be.
std::unique_ptr<base::Output> open_printer(const base::Printer& printer, std::string& error);

// Opens the file at path for writing, emptied or appended to; what names it in messages
// ("Cannot Write R.TXT - Error: ..."). nullptr with error set when it cannot be opened.
std::unique_ptr<base::Output> open_file(const std::string& path, bool append,
                                        const std::string& what, std::string& error);

}  // namespace kv::print
