// Options through glibc's getopt_long; its own messages are off (opterr = 0) so that every
// message reads "program: ..." with the program's name rather than the path it was run by.
#include "app/command_line.hpp"

namespace kv::app {

namespace {

const option kOptions[] = {{"help", no_argument, nullptr, 'h'},
                           {"version", no_argument, nullptr, 'V'},
                           {nullptr, 0, nullptr, 0}};

}  // namespace

CommandLine read_command_line(int argc, char** argv, const ProgramInfo& info, std::FILE* out,
                              std::FILE* err) {
  CommandLine line;
  opterr = 0;
  optind = 0;  // a fresh scan (glibc), also when called more than once
  // Options may stand after operands (glibc's order); "--" ends them.
  for (int c; (c = getopt_long(argc, argv, "hV", kOptions, nullptr)) != -1;) {
    switch (c) {
      case 'h':
        std::fprintf(out, "Usage: %s\n%s", info.usage, info.help);
        line.exit_status = 0;
        return line;
      case 'V':
        line.exit_status = show_version(info.name, info.version, out);
        return line;
      default:
        line.exit_status = bad_option(info.name, c, argv, info.usage, err);
        return line;
    }
  }
  for (int i = optind; i < argc; ++i) line.operands.emplace_back(argv[i]);
  if (static_cast<int>(line.operands.size()) > info.max_operands) {
    const std::string& extra = line.operands[static_cast<std::size_t>(info.max_operands)];
    line.exit_status = bad_usage(info.name, "unexpected argument '" + extra + "'", info.usage, err);
  } else if (static_cast<int>(line.operands.size()) < info.min_operands) {
    line.exit_status = bad_usage(info.name, "missing operand", info.usage, err);
  }
  return line;
}

}  // namespace kv::app
