// The program and its terminal, on a pseudo-terminal of the test's own: the terminal going
// away, signals, a terminal that cannot show the screen, no terminal at all, and the wait
// after Esc that tells a lone Esc from the start of an arrow key.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <thread>

#include "data/catalogue.hpp"
#include "e2e/catalogue_support.hpp"
#include "e2e/process.hpp"
#include "e2e/pty.hpp"

namespace kv::e2e {
namespace {

namespace fs = std::filesystem;

class Terminal : public CatalogueE2E {
 protected:
  std::unique_ptr<Pty> korven(Pty::Options o = {}) {
    o.workdir = dir.string();
    return std::make_unique<Pty>(std::vector<std::string>{KORVEN_BIN}, o);
  }
  // The catalogue opens (no other program holds it) and holds no title (fails fatally when
  // it does not open).
  void expect_unlocked_and_no_title(const std::string& what) {
    SCOPED_TRACE(what);
    ASSERT_NO_FATAL_FAILURE(
        with_files([](data::Catalogue& cat) { EXPECT_EQ(cat.titles.records(), 0); }));
  }
};

std::string status_text(std::optional<int> st) {
  if (!st) return "still running";
  if (WIFEXITED(*st)) return "exit " + std::to_string(WEXITSTATUS(*st));
  if (WIFSIGNALED(*st)) return std::string("signal ") + strsignal(WTERMSIG(*st));
  return "?";
}

// A title half typed into the form when the terminal goes: nothing is written, the
// program ends (status 1, or by the hang-up signal that came with it), the lock is free.
TEST_F(Terminal, EndsWhenItsTerminalGoesAwayWritingNothingHalfDone) {
  ASSERT_TRUE(init());
  struct Case {
    const char* name;
    bool ignore_hangup;  // no hang-up signal reaches it: only its reads tell
    std::set<std::string> status;  // the read error and the signal race when both come
  };
  for (const auto& c : {Case{"no hang-up signal", true, {"exit 1"}},
                        Case{"with the hang-up signal", false, {"exit 1", "signal Hangup"}}}) {
    auto p = korven({.ignore_hangup = c.ignore_hangup});
    ASSERT_TRUE(p->wait_until_shown(" Quit ")) << c.name;
    p->send("\r");  // List Titles by Title: the empty list starts with the title form
    ASSERT_TRUE(p->wait_until_shown("Record will be Added")) << c.name;
    p->send("Half typed");
    ASSERT_TRUE(p->wait_until_shown("Half typed")) << c.name;
    p->hang_up();
    const std::string status = status_text(p->wait_exit());
    EXPECT_TRUE(c.status.contains(status)) << c.name << ": " << status;
    ASSERT_NO_FATAL_FAILURE(expect_unlocked_and_no_title(c.name));
  }
}

TEST_F(Terminal, AHangUpSignalEndsItBetweenChangesAndGivesTheTerminalBack) {
  ASSERT_TRUE(init());
  auto p = korven();
  ASSERT_TRUE(p->wait_until_shown(" Quit "));
  p->send("\r");
  ASSERT_TRUE(p->wait_until_shown("Record will be Added"));
  p->send("Half typed");
  ASSERT_TRUE(p->wait_until_shown("Half typed"));
  kill(p->pid(), SIGHUP);
  EXPECT_EQ(status_text(p->wait_exit()), "signal Hangup");
  EXPECT_EQ(p->modes().c_lflag & (ICANON | ECHO), static_cast<tcflag_t>(ICANON | ECHO));
  ASSERT_NO_FATAL_FAILURE(expect_unlocked_and_no_title("hang-up"));
}

// Each of these ends the program at once: the terminal is given back first (its modes, the
// shell's screen), then the signal ends it as it would have.
TEST_F(Terminal, EndingAndFatalSignalsGiveTheTerminalBackThenEndByTheSignal) {
  ASSERT_TRUE(init());
  for (int sig : {SIGSEGV, SIGBUS, SIGABRT, SIGFPE, SIGTERM, SIGINT, SIGQUIT}) {
    const std::string name = strsignal(sig);
    auto p = korven();
    ASSERT_TRUE(p->wait_until_shown(" Quit ")) << name;
    ASSERT_EQ(p->modes().c_lflag & (ICANON | ECHO), 0u) << name << ": the program runs it raw";
    const std::size_t before = p->output().size();
    kill(p->pid(), sig);
    EXPECT_EQ(status_text(p->wait_exit()), "signal " + name);
    EXPECT_EQ(p->modes().c_lflag & (ICANON | ECHO), static_cast<tcflag_t>(ICANON | ECHO)) << name;
    EXPECT_TRUE(p->wait_until_written("\x1b[?1049l")) << name << ": the shell's screen is back";
    EXPECT_NE(p->output().find("\x1b[?1049l", before), std::string::npos) << name;
    ASSERT_NO_FATAL_FAILURE(expect_unlocked_and_no_title(name));
  }
}

// Refused before the screen is taken over: one line on standard error (here the terminal
// itself), status 1, no data file created.
TEST_F(Terminal, ATerminalItCannotDrawOnIsRefusedWithOneLine) {
  ASSERT_TRUE(init());
  struct Case {
    const char* name;
    Pty::Options options;
    std::string message;
  };
  const Case cases[] = {
      {"dumb", {.env = {{"TERM", "dumb"}}},
       "korven: terminal type 'dumb' cannot place the cursor; a full-screen terminal is needed"},
      {"unknown", {.env = {{"TERM", "no-such-terminal"}}},
       "korven: terminal type 'no-such-terminal' is not known"},
      {"unset", {.unset = {"TERM"}}, "korven: TERM is not set, so the terminal type is unknown"},
      {"bad escdelay", {.env = {{"ESCDELAY", "soon"}}},
       "korven: ESCDELAY=soon: the wait after Esc must be a whole number of milliseconds from 0 "
       "to 10000"},
  };
  for (const auto& c : cases) {
    auto p = korven(c.options);
    EXPECT_EQ(status_text(p->wait_exit()), "exit 1") << c.name;
    EXPECT_TRUE(p->wait_until_written(c.message)) << c.name;
    EXPECT_EQ(p->output(), c.message + "\r\n") << c.name << ": nothing else is drawn";
    EXPECT_FALSE(fs::exists(dir / "KVTITLE.DAT")) << c.name;
  }
}

// A setting of KORVEN.INI that is not one, or a value it does not take, stops the program
// before the screen is taken over, with the file, the line and the setting.
TEST_F(Terminal, ABadSettingIsRefusedWithOneLine) {
  ASSERT_TRUE(init());
  const std::string wait =
      "the wait after Esc must be a whole number of milliseconds from 0 to 10000";
  struct Case {
    const char* name;
    std::string ini;
    std::map<std::string, std::string> env;
    std::string message;
  };
  const Case cases[] = {
      {"bad escdelay", "# slow link\nescdelay = fast\n", {},
       "korven: KORVEN.INI, line 2: escdelay = fast: " + wait},
      {"bad escdelay under ESCDELAY", "escdelay = 1.5\n", {{"ESCDELAY", "100"}},
       "korven: KORVEN.INI, line 1: escdelay = 1.5: " + wait},
      {"unknown setting", "printer = lp\ncolour = blue\n", {},
       "korven: KORVEN.INI, line 2: colour: no such setting (the settings are printer, paper, "
       "escdelay, jcard, scan discs and backups)"},
      {"bad paper", "paper = legal\n", {},
       "korven: KORVEN.INI, line 1: paper = legal: the paper must be A4 or Letter"},
  };
  for (const auto& c : cases) {
    std::ofstream(dir / "KORVEN.INI") << c.ini;
    auto p = korven({.env = c.env});
    EXPECT_EQ(status_text(p->wait_exit()), "exit 1") << c.name;
    EXPECT_TRUE(p->wait_until_written(c.message)) << c.name;
    EXPECT_EQ(p->output(), c.message + "\r\n") << c.name << ": nothing else is drawn";
    EXPECT_FALSE(fs::exists(dir / "KVTITLE.DAT")) << c.name;
  }
  // Without a terminal the settings are still read first.
  const Finished f = run_program({KORVEN_BIN}, {.workdir = dir.string()});
  EXPECT_EQ(f.status, 1);
  EXPECT_EQ(f.err, cases[3].message + "\n");
}

TEST_F(Terminal, StandardOutputThatIsNotATerminalIsRefused) {
  ASSERT_TRUE(init());
  const fs::path out = dir / "screen.out";
  auto p = korven({.stdout_file = out.string()});
  EXPECT_EQ(status_text(p->wait_exit()), "exit 1");
  EXPECT_TRUE(p->wait_until_written("korven: standard output is not a terminal\r\n"));
  EXPECT_EQ(fs::file_size(out), 0u);
  EXPECT_FALSE(fs::exists(dir / "KVTITLE.DAT"));
}

// Without a terminal (a pipe, /dev/null, a job without one) it refuses at once, never
// spinning on reads that return nothing and never taking piped keys as the user's.
TEST_F(Terminal, WithoutATerminalItRefusesAtOnce) {
  ASSERT_TRUE(init());
  struct Case {
    const char* name;
    std::optional<std::string> input;
  };
  for (const auto& c : {Case{"/dev/null", std::nullopt}, Case{"Ctrl-X piped", "\x18"},
                        Case{"Enter piped", "\r\r\r\r"}}) {
    const Finished f = run_program({KORVEN_BIN}, {.workdir = dir.string(), .input = c.input,
                                                  .env = {{"TERM", "xterm-256color"}}});
    EXPECT_EQ(f.status, 1) << c.name;
    EXPECT_EQ(f.err, "korven: standard input is not a terminal\n") << c.name;
    EXPECT_EQ(f.out, "") << c.name;
    EXPECT_FALSE(fs::exists(dir / "KVTITLE.DAT")) << c.name;
  }
}

// An arrow key is Esc [ B. Over a slow link its bytes arrive apart; within the Esc wait
// they are still the arrow, after it a lone Esc and two typed characters. The wait is
// 100 ms by default, KORVEN.INI's escdelay sets it, and ESCDELAY overrides both.
TEST_F(Terminal, TheEscWaitTellsASlowArrowKeyFromALoneEsc) {
  struct Case {
    const char* name;
    std::map<std::string, std::string> env;
    const char* ini;  // KORVEN.INI, or nullptr for none
    int gap_ms;       // between the Esc and the rest of the arrow
    const char* typed;  // what the name entry holds at the end
  };
  const Case cases[] = {
      {"default: 60 ms apart is still an arrow", {}, nullptr, 60, ""},
      {"ESCDELAY shorter than the gap", {{"ESCDELAY", "10"}}, nullptr, 250, "[B"},
      {"KORVEN.INI longer than the gap", {}, "escdelay = 1000\n", 300, ""},
      {"ESCDELAY over KORVEN.INI", {{"ESCDELAY", "1000"}}, "escdelay = 10\n", 300, ""},
      {"KORVEN.INI shorter than the gap", {}, "# slow link\nescdelay = 10\n", 250, "[B"},
  };
  for (const auto& c : cases) {
    fs::remove(dir / "KORVEN.INI");
    fs::remove(dir / "result.txt");
    if (c.ini) std::ofstream(dir / "KORVEN.INI") << c.ini;
    Pty p({UI_DEMO_BIN, "result.txt"}, {.workdir = dir.string(), .env = c.env});
    ASSERT_TRUE(p.wait_until_shown("UI Demo")) << c.name;
    p.send("\x1b");
    std::this_thread::sleep_for(std::chrono::milliseconds(c.gap_ms));  // the slow link
    p.send("[B");
    p.send("\n");  // Ctrl-J, Ctrl-Enter's alternate: the demo writes what it holds and ends
    EXPECT_EQ(status_text(p.wait_exit()), "exit 0") << c.name;
    std::ifstream in(dir / "result.txt");
    std::stringstream s;
    s << in.rdbuf();
    EXPECT_NE(s.str().find(std::string("\nname=") + c.typed + "\n"), std::string::npos)
        << c.name << ":\n"
        << s.str();
  }
}

}  // namespace
}  // namespace kv::e2e
