// The settings file: the lines it takes, the errors that name the file, the line and the
// setting, and the printer settings.
#include "base/options.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "base/columns.hpp"

namespace kv::base {
namespace {

namespace fs = std::filesystem;

struct Read {
  bool ok;
  Options options;
  std::string error;
};

// Parses text from memory, so no file is needed; the name passed here only serves the error
// messages. Every call starts from a fresh Options, so a setting the text leaves out shows its
// default and nothing carries over between cases.
Read read(std::string_view text) {
  Read r{false, {}, ""};
  r.ok = read_options(text, "KORVEN.INI", r.options, r.error);
  return r;
}

TEST(Options, GoodFilesGiveTheirSettingsAndTheDefaultsForTheRest) {
  // The member initialisers are the values expected when nothing is set, so a case lists fields
  // only up to the last one it changes. They fill in order: the case for no backups has to repeat
  // "lp -o raw", "" and 100 to reach its 0.
  struct Case {
    const char* name;
    std::string text;
    std::string printer = "lp -o raw";
    std::string paper = "";
    int escdelay = 100;
    int backups = 5;
  };
  // The first line that names a setting decides it, in any letter case: 250 then 300 gives 250. An
  // empty value decides too, so "escdelay =" followed by "escdelay = 5" still leaves 100. Paper
  // comes back in one spelling (a4 as A4, LETTER as Letter), while a printer is kept as typed.
  const Case cases[] = {
      {"empty", ""},
      {"comments and blank lines", "# settings\n; more\n\n   \n\t# indented = 5\n"},
      {"a command, as written", "; installation settings\n  Printer = dd of=x 'status=none'\n",
       "dd of=x 'status=none'"},
      {"every setting", "printer = pdf:./save-job\npaper = a4\nescdelay = 250\n", "pdf:./save-job",
       "A4", 250},
      {"no blanks, no last newline", "paper=LETTER", "lp -o raw", "Letter"},
      {"CR LF line ends", "escdelay = 40\r\npaper = letter\r\n", "lp -o raw", "Letter", 40},
      {"a byte order mark", "\357\273\277escdelay = 7\n", "lp -o raw", "", 7},
      {"the first line of a name counts", "EscDelay = 250\nescdelay = 300\n", "lp -o raw", "", 250},
      {"an empty value is the default", "escdelay =\npaper = \n"},
      {"also when a later line gives one", "escdelay =\nescdelay = 5\n"},
      {"the bounds", "escdelay = 0\n", "lp -o raw", "", 0},
      {"the upper bound", "escdelay = 10000\n", "lp -o raw", "", 10000},
      {"the value runs to the end of the line", "printer = sh -c 'a=b; lp'\n", "sh -c 'a=b; lp'"},
      {"a format in any letter case", "printer = TEXT:./save-job\n", "TEXT:./save-job"},
      {"no backups", "backups = 0\n", "lp -o raw", "", 100, 0},
      {"the most backups", "Backups = 1000\n", "lp -o raw", "", 100, 1000},
  };
  for (const Case& c : cases) {
    const Read r = read(c.text);
    EXPECT_TRUE(r.ok) << c.name << ": " << r.error;
    EXPECT_EQ(r.options.printer, c.printer) << c.name;
    EXPECT_EQ(r.options.paper, c.paper) << c.name;
    EXPECT_EQ(r.options.escdelay, c.escdelay) << c.name;
    EXPECT_EQ(r.options.backups, c.backups) << c.name;
  }
}

TEST(Options, ABadLineIsRefusedNamingTheFileTheLineAndTheSetting) {
  const std::string wait =
      "the wait after Esc must be a whole number of milliseconds from 0 to 10000";
  const std::string backups =
      "the backups kept must be a whole number of backups from 0 to 1000";
  const std::string printer =
      "the printer must be <command>, file:<path>, pdf[:<command>] or text[:<command>]";
  const struct {
    std::string text;
    std::string error;
  } cases[] = {
      {"escdelay = fast\n", "KORVEN.INI, line 1: escdelay = fast: " + wait},
      {"# slow link\n\nEscDelay = 1.5\n", "KORVEN.INI, line 3: escdelay = 1.5: " + wait},
      {"escdelay = -5", "KORVEN.INI, line 1: escdelay = -5: " + wait},
      {"escdelay = 10001", "KORVEN.INI, line 1: escdelay = 10001: " + wait},
      {"escdelay = 25ms", "KORVEN.INI, line 1: escdelay = 25ms: " + wait},
      {"escdelay = 5\nescdelay = soon\n", "KORVEN.INI, line 2: escdelay = soon: " + wait},
      {"paper = legal\r\n", "KORVEN.INI, line 1: paper = legal: the paper must be A4 or Letter"},
      {"printer = pdf:\n", "KORVEN.INI, line 1: printer = pdf:: " + printer},
      {"printer = file:  \n", "KORVEN.INI, line 1: printer = file:: " + printer},
      {"printer = text: file:\n", "KORVEN.INI, line 1: printer = text: file:: " + printer},
      {"printer = ''\n", "KORVEN.INI, line 1: printer = '': " + printer},
      {"paper = A4\ncolour = blue\n",
       "KORVEN.INI, line 2: colour: no such setting (the settings are printer, paper, "
       "escdelay, jcard, scan discs and backups)"},
      {"esc delay = 5",
       "KORVEN.INI, line 1: esc delay: no such setting (the settings are printer, paper, "
       "escdelay, jcard, scan discs and backups)"},
      {"backups = -1\n", "KORVEN.INI, line 1: backups = -1: " + backups},
      {"backups = 1001\n", "KORVEN.INI, line 1: backups = 1001: " + backups},
      {"backups = all\n", "KORVEN.INI, line 1: backups = all: " + backups},
      {"printer lp\n", "KORVEN.INI, line 1: printer lp: not a setting (one name = value a line)"},
      {"[korven]\n", "KORVEN.INI, line 1: [korven]: not a setting (one name = value a line)"},
      {"= 5\n", "KORVEN.INI, line 1: = 5: not a setting (one name = value a line)"},
      // What the file holds cannot act on the terminal the message is shown on.
      {"escdelay = \x1b[2J\x7f\xc2\x9b",
       "KORVEN.INI, line 1: escdelay = \\x1B[2J\\x7F\\x9B: " + wait},
      {"escdelay = " + std::string(100, '9'),
       "KORVEN.INI, line 1: escdelay = " + std::string(60, '9') + "...: " + wait},
  };
  for (const auto& c : cases) {
    const Read r = read(c.text);
    EXPECT_FALSE(r.ok) << c.text;
    EXPECT_EQ(r.error, c.error) << c.text;
  }
}

// One path goes through several states in turn: missing, good, with an unknown setting, too large,
// and a directory in its place. Each step builds on what the one before left on disk, so their
// order matters.
TEST(Options, TheFileIsReadWhereItIsAndIsNotNeeded) {
  const fs::path dir = fs::temp_directory_path() / ("kv-options-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const std::string ini = (dir / "KORVEN.INI").string();
  Options o;
  std::string error;
  // A missing file counts as success and leaves the defaults in place.
  EXPECT_TRUE(read_options_file(ini, o, error)) << "no file: " << error;
  EXPECT_EQ(o.printer, "lp -o raw");
  EXPECT_EQ(o.escdelay, 100);

  // The temporary stream is closed at the end of the statement, so the text is in the file before
  // the read that follows.
  std::ofstream(ini) << "escdelay = 20\nprinter = file:out.prn\n";
  EXPECT_TRUE(read_options_file(ini, o, error)) << error;
  EXPECT_EQ(o.escdelay, 20);
  EXPECT_EQ(o.printer, "file:out.prn");

  std::ofstream(ini) << "escdelay = 20\nlpt = 1\n";
  // Until here o holds 20 and file:out.prn from the read before; this puts the defaults back.
  o = {};
  EXPECT_FALSE(read_options_file(ini, o, error));
  EXPECT_EQ(error, ini +
                       ", line 2: lpt: no such setting (the settings are printer, paper, "
                       "escdelay, jcard, scan discs and backups)");

  // 1,048,577 bytes, one more than 1 MiB. They form a single comment line, which would otherwise
  // be accepted, so only the size can cause the refusal.
  std::ofstream(ini) << std::string((1 << 20) + 1, '#');
  EXPECT_FALSE(read_options_file(ini, o, error));
  EXPECT_EQ(error, ini + ": larger than 1 MiB, which no settings file is");

  // The name has to be free first: create_directory fails where a plain file stands.
  fs::remove(ini);
  fs::create_directory(ini);
  EXPECT_FALSE(read_options_file(ini, o, error));
  EXPECT_EQ(error, ini + ": cannot be read (Is a directory)");
  fs::remove_all(dir);
}

TEST(Options, APrinterSettingNamesTheFormAndWhereTheBytesGo) {
  using F = Printer::Format;
  using Words = std::vector<std::string>;
  // A format word is split off first, then the rest is read as file:<path> or a command:
  // "pdf:file:out.pdf" gives Pdf, the file out.pdf and no command. A format without a colon goes
  // to lp, and a word that merely begins like one ("pdfx") is a command. Quotes group words as in
  // a shell, so the argument of sh -c stays one word.
  const struct {
    const char* setting;
    F format;
    const char* file;
    Words command;
  } cases[] = {
      {"lp -o raw", F::Raw, "", {"lp", "-o", "raw"}},
      {"dd of=printed.bin 'status=none'", F::Raw, "", {"dd", "of=printed.bin", "status=none"}},
      {"sh -c 'echo \"a b\" >&2'", F::Raw, "", {"sh", "-c", "echo \"a b\" >&2"}},
      {"lp\t-d  \"my queue\"", F::Raw, "", {"lp", "-d", "my queue"}},
      {"file:spool.prn", F::Raw, "spool.prn", {}},
      {"file: spool.prn ", F::Raw, "spool.prn", {}},
      {"FILE:spool.prn", F::Raw, "", {"FILE:spool.prn"}},  // only file: in small letters
      {"pdf", F::Pdf, "", {"lp"}},
      {"PDF : lp -d laser", F::Pdf, "", {"lp", "-d", "laser"}},
      {"pdf:file:out.pdf", F::Pdf, "out.pdf", {}},
      {"pdfx", F::Raw, "", {"pdfx"}},
      {"text", F::Text, "", {"lp"}},
      {"Text:./save-job", F::Text, "", {"./save-job"}},
  };
  for (const auto& c : cases) {
    const auto p = printer_named(c.setting);
    // Fatal on failure, because the lines below dereference p.
    ASSERT_TRUE(p) << c.setting;
    EXPECT_EQ(p->format, c.format) << c.setting;
    EXPECT_EQ(p->file, c.file) << c.setting;
    EXPECT_EQ(p->command, c.command) << c.setting;
  }
  // Refused are a prefix with nothing after it and a command whose first word is empty: "\"\" lp"
  // has a second word, but no program name to run.
  for (const char* none : {"", "pdf:", "text: ", "file:", "pdf:file:", "''", "\"\" lp"}) {
    EXPECT_FALSE(printer_named(none)) << none;
  }
}

TEST(Options, TheHelpListsEverySettingWithItsDefault) {
  const std::string help = options_help();
  EXPECT_EQ(help,
            "  printer = <command>, file:<path>, pdf[:<command>] or text[:<command>]\n"
            "      where the reports and labels for the printer go (default: lp -o raw)\n"
            "  paper = A4 or Letter\n"
            "      the sheet of PDF pages (default: the locale's)\n"
            "  escdelay = 0 to 10000\n"
            "      milliseconds to wait after Esc for the rest of a key (default: 100)\n"
            "  jcard = standard or extended\n"
            "      the back flap of J-cards, 0.625 in or 1.5 in extended (default: standard)\n"
            "  scan discs = together or apart\n"
            "      --scan: one title per set of discs, or one per disc (default: together)\n"
            "  backups = 0 to 1000\n"
            "      how many backups of the catalogue KORVEN.BAK keeps (0: none) (default: 5)\n");
  // The loop ends because the help closes with a newline: end + 1 then equals help.size(). The
  // newline itself is left out of the width.
  for (std::size_t start = 0; start < help.size();) {
    const std::size_t end = help.find('\n', start);
    EXPECT_LE(line_columns(help.substr(start, end - start)), 79u)
        << help.substr(start, end - start);
    start = end + 1;
  }
  // The defaults it shows are those a file without the settings gives.
  const Options none;
  // An entry reaches its member of Options through number or text, depending on its type, so the
  // type has to be looked at before either pointer is used.
  for (const OptionEntry& e : option_table()) {
    switch (e.type) {
      case OptionType::Number:
        EXPECT_EQ(std::to_string(none.*e.number), e.default_shown) << e.name;
        break;
      case OptionType::Printer:
        EXPECT_EQ(none.*e.text, e.default_shown) << e.name;
        break;
      case OptionType::Choice:
        // The field of a Choice stays empty until the file gives a value, so its default cannot be
        // compared here and is only named in the failure message.
        EXPECT_EQ(none.*e.text, "") << e.name << ": not given, " << e.default_shown;
        break;
    }
  }
}

}  // namespace
}  // namespace kv::base
