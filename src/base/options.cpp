/*
 * Reads settings written as name = value into an Options, led by one table. A row of kTable gives
 * a setting's type, its limits or choices, the words for help and messages, and the Options member
 * it fills. read_options_file() loads the text, read_options() takes it line by line,
 * find_option() picks the row, and set_option() checks and stores the value. printer_named()
 * serves there as the check of a printer setting, and gives its callers the parsed form. Reading
 * stops at the first bad line, with the settings before it already stored.
 */
#include "base/options.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>

#include "base/text.hpp"

namespace kv::base {

namespace {

constexpr std::string_view kPapers[] = {"A4", "Letter"};
constexpr std::string_view kFlaps[] = {"standard", "extended"};
constexpr std::string_view kScanDiscs[] = {"together", "apart"};

// set_option() follows .number in a Number row and .text in the other two types, so a row must set
// the pointer that goes with its type. A Number row also needs its limits and unit, a Choice row
// its choices. .default_shown is printed by options_help() and sets nothing here.
constexpr OptionEntry kTable[] = {
    {.name = "printer",
     .type = OptionType::Printer,
     .values = "<command>, file:<path>, pdf[:<command>] or text[:<command>]",
     .default_shown = "lp -o raw",
     .help = "where the reports and labels for the printer go",
     .what = "the printer",
     .text = &Options::printer},
    {.name = "paper",
     .type = OptionType::Choice,
     .default_shown = "the locale's",
     .help = "the sheet of PDF pages",
     .what = "the paper",
     .choices = kPapers,
     .text = &Options::paper},
    {.name = "escdelay",
     .type = OptionType::Number,
     .default_shown = "100",
     .help = "milliseconds to wait after Esc for the rest of a key",
     .what = "the wait after Esc",
     .minimum = 0,
     .maximum = 10000,
     .unit = "milliseconds",
     .number = &Options::escdelay},
    {.name = "jcard",
     .type = OptionType::Choice,
     .default_shown = "standard",
     .help = "the back flap of J-cards, 0.625 in or 1.5 in extended",
     .what = "the J-card",
     .choices = kFlaps,
     .text = &Options::jcard},
    {.name = "scan discs",
     .type = OptionType::Choice,
     .default_shown = "together",
     .help = "--scan: one title per set of discs, or one per disc",
     .what = "the discs of a scanned set",
     .choices = kScanDiscs,
     .text = &Options::scan_discs},
    {.name = "backups",
     .type = OptionType::Number,
     .default_shown = "5",
     .help = "how many backups of the catalogue KORVEN.BAK keeps (0: none)",
     .what = "the backups kept",
     .minimum = 0,
     .maximum = 1000,
     .unit = "backups",
     .number = &Options::backups},
};

// Larger than this, a file is not a settings file.
constexpr std::size_t kMaxFileBytes = 1 << 20;
// A value longer than this is cut in a message.
constexpr std::size_t kShownValue = 60;

std::string_view trim(std::string_view s) {
  // The CR is among the blanks so that the lines of a CRLF file, split at the LF, lose it too.
  const auto first = s.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) return {};
  return s.substr(first, s.find_last_not_of(" \t\r") - first + 1);
}

bool same_name(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

// "a, b or c" (or "and")
std::string listed(std::span<const std::string_view> items, std::string_view last = " or ") {
  std::string out;
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i > 0) out += i + 1 == items.size() ? std::string(last) : ", ";
    out += items[i];
  }
  return out;
}

// Limits and choices are written out from the same fields set_option() checks, so help and
// messages cannot disagree with the check. The printer's forms have no such fields and come from
// .values.
std::string values_of(const OptionEntry& e) {
  switch (e.type) {
    case OptionType::Number:
      return std::to_string(e.minimum) + " to " + std::to_string(e.maximum);
    case OptionType::Choice:
      return listed(e.choices);
    case OptionType::Printer:
      break;
  }
  return std::string(e.values);
}

std::string setting_names() {
  std::vector<std::string_view> names;
  for (const OptionEntry& e : kTable) names.push_back(e.name);
  return listed(names, " and ");
}

// A value as a message quotes it: cut when it is long, its control characters shown.
std::string shown_value(std::string_view value) {
  if (char_count(value) <= kShownValue) return shown_in_message(value);
  // Cut first and escaped afterwards, so that no escape such as \x1B is split; the result can
  // therefore be longer than kShownValue.
  return shown_in_message(cut(value, kShownValue)) + "...";
}

// A printer setting that names a format ("pdf", "pdf:<command>"): true, with the command
// it names ("lp" when it names none).
bool has_format(std::string_view setting, std::string_view format, std::string_view& command) {
  if (setting.size() < format.size() || !same_name(setting.substr(0, format.size()), format))
    return false;
  // What follows the format must be nothing or a colon: "pdf : lp -s" names the command "lp -s",
  // while "pdfprint" is no format and leaves command as it was. "pdf:" gives true with an empty
  // command, which printer_named() then refuses.
  const std::string_view rest = trim(setting.substr(format.size()));
  if (rest.empty()) {
    command = "lp";
    return true;
  }
  if (rest[0] != ':') return false;
  command = trim(rest.substr(1));
  return true;
}

// The words of a command line: blanks separate them, quotes keep blanks inside one.
std::vector<std::string> words(std::string_view line) {
  std::vector<std::string> out;
  std::string word;
  bool in_word = false;
  char quote = 0;
  for (char c : line) {
    if (quote) {
      if (c == quote)
        quote = 0;
      else
        word += c;
    } else if (c == '"' || c == '\'') {
      quote = c;
      // Set by the quote itself, so that "" makes an empty word. Quotes do not end a word either:
      // a"b c"d is the one word ab cd.
      in_word = true;
    } else if (c == ' ' || c == '\t') {
      if (in_word) out.push_back(std::move(word));
      // The string may just have been moved from; clearing it gives it a known state before the
      // next word.
      word.clear();
      in_word = false;
    } else {
      word += c;
      in_word = true;
    }
  }
  if (in_word) out.push_back(std::move(word));
  return out;
}

}  // namespace

std::span<const OptionEntry> option_table() {
  return kTable;
}

// The pointer is into the static table, so it stays valid, and equal pointers mean the same
// setting; read_options() finds repeated names by that.
const OptionEntry* find_option(std::string_view name) {
  for (const OptionEntry& e : kTable) {
    if (same_name(e.name, name)) return &e;
  }
  return nullptr;
}

bool set_option(Options& options, const OptionEntry& entry, std::string_view value,
                std::string& why) {
  switch (entry.type) {
    case OptionType::Number: {
      int n = 0;
      const char* end = value.data() + value.size();
      const auto [ptr, ec] = std::from_chars(value.data(), end, n);
      // from_chars takes no leading blank or plus sign and reports a number too large for int; ptr
      // == end refuses what stops early, such as "5x".
      if (ec == std::errc() && ptr == end && n >= entry.minimum && n <= entry.maximum) {
        options.*entry.number = n;
        return true;
      }
      why = std::string(entry.what) + " must be a whole number of " + std::string(entry.unit) +
            " from " + values_of(entry);
      return false;
    }
    case OptionType::Choice:
      for (std::string_view choice : entry.choices) {
        if (same_name(choice, value)) {
          // Stores the table's spelling, not the user's: "LETTER" is kept as "Letter".
          options.*entry.text = std::string(choice);
          return true;
        }
      }
      break;
    case OptionType::Printer:
      // The parsed Printer is dropped here; the setting is kept as text.
      if (printer_named(value)) {
        options.*entry.text = std::string(value);
        return true;
      }
      break;
  }
  why = std::string(entry.what) + " must be " + values_of(entry);
  return false;
}

bool read_options(std::string_view text, std::string_view file, Options& options,
                  std::string& error) {
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);  // a byte order mark
  std::vector<const OptionEntry*> given;
  int number = 0;
  for (std::size_t start = 0; start < text.size();) {
    // Without a last line feed, find() gives npos and min() the end of the text; start then
    // becomes size + 1, which ends the loop.
    const std::size_t end = std::min(text.find('\n', start), text.size());
    const std::string_view line = trim(text.substr(start, end - start));
    start = end + 1;
    ++number;
    if (line.empty() || line[0] == '#' || line[0] == ';') continue;
    const std::string where = std::string(file) + ", line " + std::to_string(number) + ": ";
    // The first equals sign divides the line, so a value may hold more of them: printer = lp -o
    // a=b gives the command "lp -o a=b".
    const auto eq = line.find('=');
    const std::string_view name = trim(line.substr(0, eq));
    if (eq == std::string_view::npos || name.empty()) {
      error = where + shown_value(line) + ": not a setting (one name = value a line)";
      return false;
    }
    const OptionEntry* entry = find_option(name);
    if (!entry) {
      error = where + shown_value(name) + ": no such setting (the settings are " + setting_names() +
              ")";
      return false;
    }
    const std::string_view value = trim(line.substr(eq + 1));
    const bool first = std::find(given.begin(), given.end(), entry) == given.end();
    // Noted before the test for an empty value, so an empty line counts as the first: "backups ="
    // followed by "backups = 9" leaves the default.
    given.push_back(entry);
    if (value.empty()) continue;  // the default
    // A later line of the same name does not count, but must be a setting all the same.
    Options later;
    std::string why;
    if (!set_option(first ? options : later, *entry, value, why)) {
      error = where + std::string(entry->name) + " = " + shown_value(value) + ": " + why;
      return false;
    }
  }
  return true;
}

bool read_options_file(const std::string& path, Options& options, std::string& error) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    // A settings file that does not exist is no error; options stays as the caller passed it.
    if (errno == ENOENT) return true;
    error = path + ": cannot be read (" + std::strerror(errno) + ")";
    return false;
  }
  std::string text;
  char buffer[8192];
  for (;;) {
    const auto n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      // The message is made before close(), which may change errno.
      error = path + ": cannot be read (" + std::strerror(errno) + ")";
      ::close(fd);
      return false;
    }
    if (n == 0) break;
    text.append(buffer, static_cast<std::size_t>(n));
    // Tested after each read, so text passes the limit by at most one buffer; a file of exactly 1
    // MiB is still accepted.
    if (text.size() > kMaxFileBytes) {
      error = path + ": larger than 1 MiB, which no settings file is";
      ::close(fd);
      return false;
    }
  }
  ::close(fd);
  return read_options(text, path, options, error);
}

std::string options_help() {
  std::string out;
  for (const OptionEntry& e : kTable) {
    out += "  " + std::string(e.name) + " = " + values_of(e) + "\n      " + std::string(e.help) +
           " (default: " + std::string(e.default_shown) + ")\n";
  }
  return out;
}

std::optional<Printer> printer_named(std::string_view setting) {
  Printer p;
  // Stands for a setting without a format; has_format() replaces it when one matches.
  // "pdf:file:out.pdf" becomes "file:out.pdf" with the Pdf format, and "lp -o raw" goes on whole
  // to be split into three words.
  std::string_view command = setting;
  if (has_format(setting, "pdf", command))
    p.format = Printer::Format::Pdf;
  else if (has_format(setting, "text", command))
    p.format = Printer::Format::Text;
  if (command.starts_with("file:")) {
    // A printer that is a file collects every print run, one after the other.
    p.file = std::string(trim(command.substr(5)));
    if (p.file.empty()) return std::nullopt;
    return p;
  }
  p.command = words(command);
  // The first word is the program to run, so a setting that begins with an empty pair of quotes is
  // refused like an empty one.
  if (p.command.empty() || p.command[0].empty()) return std::nullopt;
  return p;
}

std::string shown_in_message(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto b = static_cast<unsigned char>(text[i]);
    // U+0080 to U+009F are control characters too, written in UTF-8 as C2 and a byte of 80 to 9F.
    // The pair is shown as one escape of its second byte: C2 85 becomes \x85, and ++i below steps
    // over that byte. Other characters that start with C2, such as ©, pass unchanged.
    const bool c1 = b == 0xC2 && i + 1 < text.size() &&
                    static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
                    static_cast<unsigned char>(text[i + 1]) <= 0x9F;
    if (b < 0x20 || b == 0x7F || c1) {
      char code[8];
      std::snprintf(code, sizeof code, "\\x%02X", c1 ? static_cast<unsigned char>(text[++i]) : b);
      out += code;
    } else {
      out += text[i];
    }
  }
  return out;
}

}  // namespace kv::base
