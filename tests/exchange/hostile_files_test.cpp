// korven-import against hostile inputs, as a command: each case gets its exit status, one
// message with its place, the catalogue byte for byte as it was (where the input is
// refused), and a peak memory within the bound whatever the input's size. The inputs are
// generated, and the large ones are larger than the bound, so that a reader that held
// them whole would exceed it.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <fstream>

#include "exchange/fixture.hpp"

namespace kv::exchange::test {
namespace {

namespace fs = std::filesystem;

// The peak memory an import may reach. Under the sanitizers their shadow memory and
// quarantine come on top (about three times as much), still far below what holding one of
// these inputs whole would take.
#if defined(__SANITIZE_ADDRESS__)
constexpr long kBoundKiB = 320 * 1024;
#else
constexpr long kBoundKiB = 64 * 1024;
#endif
constexpr std::size_t kLarge = 96u << 20;  // bytes of a large input: more than the bound

struct Child {
  int status = -1;
  std::string out, err;
  long peak_kib = 0;  // its peak resident memory
};

class HostileFiles : public ExchangeTest {
 public:  // for the cases' makers
  using ExchangeTest::write;

  // Starts korven-import with args in the catalogue's folder, standard input from input;
  // its output goes to files named after tag.
  pid_t start_import(const std::vector<std::string>& args, const std::string& input = "/dev/null",
                     const std::string& tag = "") {
    const fs::path out = root / ("stdout" + tag), err = root / ("stderr" + tag);
    std::vector<std::string> argv = {KORVEN_IMPORT_BIN, "--dir", dir.string()};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> c;
    for (auto& a : argv) c.push_back(a.data());
    c.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
      const int in = ::open(input.c_str(), O_RDONLY | O_NONBLOCK);
      const int o = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      const int e = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      if (in < 0 || o < 0 || e < 0) ::_exit(126);
      ::fcntl(in, F_SETFL, 0);
      ::dup2(in, 0);
      ::dup2(o, 1);
      ::dup2(e, 2);
      ::alarm(120);  // an import that blocks fails the case instead of hanging the suite
      ::execv(c[0], c.data());
      ::_exit(127);
    }
    return pid;
  }
  // Waits for an import started with tag: its status, output and peak memory.
  Child finish(pid_t pid, const std::string& tag = "") {
    Child r;
    int status = 0;
    rusage usage{};
    if (pid > 0 && ::wait4(pid, &status, 0, &usage) == pid) {
      r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      r.peak_kib = usage.ru_maxrss;
    }
    r.out = read(root / ("stdout" + tag));
    r.err = read(root / ("stderr" + tag));
    return r;
  }
  Child import_command(const std::vector<std::string>& args, const std::string& input = "/dev/null") {
    return finish(start_import(args, input));
  }

  // A file of the test's folder made of head, then count copies of unit, then tail.
  std::string generate(const std::string& name, const std::string& head, const std::string& unit,
                       std::size_t count, const std::string& tail) {
    const fs::path p = root / name;
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << head;
    std::string block;
    const std::size_t per_block = std::max<std::size_t>(1, (1u << 20) / std::max<std::size_t>(1, unit.size()));
    for (std::size_t i = 0; i < per_block; ++i) block += unit;
    std::size_t left = count;
    for (; left >= per_block; left -= per_block) out.write(block.data(), static_cast<std::streamsize>(block.size()));
    for (; left > 0; --left) out << unit;
    out << tail;
    return p.string();
  }
};

const std::string kJsonFormat = "{\"format\": \"korven-catalogue\",\n";
const std::string kJsonHead = kJsonFormat + "\"version\": 2, ";
const std::string kTellicoHead =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<tellico xmlns=\"http://periapsis.org/tellico/\" syntaxVersion=\"11\">\n"
    " <collection type=\"4\">\n";

// A zip of one file whose sizes (in the local header and the central directory) are
// replaced by claimed: what a damaged file or a zip bomb may say.
std::string claiming(const std::string& zip, uint32_t claimed) {
  std::string z = zip;
  auto put = [&](std::size_t at) {
    for (int i = 0; i < 4; ++i) z[at + static_cast<std::size_t>(i)] = static_cast<char>((claimed >> (8 * i)) & 0xFF);
  };
  for (std::size_t at = 0; (at = z.find(std::string("PK\x03\x04", 4), at)) != std::string::npos; at += 4) put(at + 22);
  for (std::size_t at = 0; (at = z.find(std::string("PK\x01\x02", 4), at)) != std::string::npos; at += 4) put(at + 24);
  return z;
}

struct Refused {
  const char* name;
  std::function<std::string(HostileFiles&)> input;  // the path to import
  std::string message;                               // after "korven-import: PATH, "
};

TEST_F(HostileFiles, EachIsRefusedWithItsPlaceInBoundedMemoryAndChangesNothing) {
  const std::vector<Refused> cases = {
      {"version 1e400", [](HostileFiles& t) { return t.write("big-version.json", kJsonFormat + "\"version\": 1e400}"); },
       "line 2, column 12: a number out of range (1e400)"},
      {"copyright -1e999",
       [](HostileFiles& t) {
         return t.write("big-copyright.json",
                        kJsonHead + "\"titles\": [{\"title\": \"T\",\n \"copyright\": -1e999}]}");
       },
       "line 3, column 15: a number out of range (-1e999)"},
      {"copyright past the largest signed number",
       [](HostileFiles& t) {
         return t.write("huge-copyright.json",
                        kJsonHead + "\"titles\": [{\"title\": \"T\",\n \"copyright\": 18446744073709551615}]}");
       },
       "title 1: \"copyright\" 18446744073709551615 is out of range (-32768 to 32767)"},
      {"version past the largest signed number",
       [](HostileFiles& t) {
         return t.write("huge-version.json", kJsonFormat + "\"version\": 18446744073709551615}");
       },
       "line 1: the file is of a later version (18446744073709551615) than this korven-import reads (2)"},
      {"repeated key",
       [](HostileFiles& t) {
         return t.write("twice.json",
                        kJsonHead + "\"titles\": [{\"title\": \"A\",\n \"title\": \"B\"}]}");
       },
       "line 3, column 2: the key \"title\" repeats in one object"},
      {"title of 100 MB of songs",
       [](HostileFiles& t) {
         return t.generate("many-songs.json", kJsonHead + "\"titles\": [{\"title\": \"T\", \"x\": [", "0,",
                           kLarge / 2, "0]}]}");
       },
       "line 2, column 1048601: a value of more than 1 MiB (a title is far smaller)"},
      {"nested deep",
       [](HostileFiles& t) {
         return t.generate("deep.json", kJsonHead + "\"titles\": [{\"title\": \"T\", \"x\": ", "[",
                           kLarge, "");
       },
       "line 2, column 77: values nested more than 32 deep"},
      {"a number of 100 MB",
       [](HostileFiles& t) { return t.generate("long-number.json", kJsonFormat + "\"version\": ", "1", kLarge, "}"); },
       "line 2, column 12: a number or word of more than 16384 bytes"},
      {"tc claiming 4 GiB",
       [](HostileFiles& t) {
         return t.write("claims.tc", claiming(zipped("tellico.xml", kTellicoHead + " </collection>\n</tellico>\n"),
                                              0xFFFFFFF0u));
       },
       "tellico.xml in the zip file claims 4294967280 bytes, more than the 1 GiB korven-import expands "
       "(a damaged file or a zip bomb)"},
      {"tc expanding past its claim",
       [](HostileFiles& t) {
         std::string xml = kTellicoHead + std::string(kLarge, ' ') + " </collection>\n</tellico>\n";
         return t.write("expands.tc", claiming(zipped("tellico.xml", xml), 1u << 20));
       },
       "tellico.xml in the zip file"},
      {"external entity",
       [](HostileFiles& t) {
         return t.write("external.xml",
                        "<?xml version=\"1.0\"?>\n<!DOCTYPE tellico [<!ENTITY ext SYSTEM \"/etc/passwd\">]>\n"
                        "<tellico>\n <collection type=\"4\">\n  <entry id=\"1\"><title>&ext;</title></entry>\n"
                        " </collection>\n</tellico>\n");
       },
       "line 5, column 24: an external entity &ext; (/etc/passwd): nothing outside the file is read"},
      {"undefined entity",
       [](HostileFiles& t) {
         return t.write("undefined.xml",
                        "<?xml version=\"1.0\"?>\n<!DOCTYPE tellico SYSTEM \"tellico.dtd\">\n"
                        "<tellico>\n <collection type=\"4\">\n  <entry id=\"1\"><title>&odd;</title></entry>\n"
                        " </collection>\n</tellico>\n");
       },
       "line 5, column 24: an entity that is not defined in the file: &odd;"},
      {"xinclude",
       [](HostileFiles& t) {
         return t.write("xinclude.xml",
                        kTellicoHead + "  <entry id=\"1\"><title><xi:include "
                                       "xmlns:xi=\"http://www.w3.org/2001/XInclude\" href=\"other.xml\"/>"
                                       "</title></entry>\n </collection>\n</tellico>\n");
       },
       "line 4: an XInclude of other.xml: nothing outside the file is read"},
      {"comment of 100 MB",
       [](HostileFiles& t) { return t.generate("comment.xml", kTellicoHead + "<!--", "-x", kLarge / 2, "-->"); },
       "line 4: a tag or comment of more than 1 MiB"},
      {"invalid UTF-16",
       [](HostileFiles& t) { return t.write("lone.csv", std::string("\xFF\xFEt\0i\0t\0l\0e\0\n\0\x00\xD8x\0", 18)); },
       "invalid UTF-16 (a lone surrogate at byte 15)"},
  };
  ASSERT_TRUE(import({write("start.csv", "title,artist,song\nKept,A,S\n")}).ok);
  const auto before = folder(dir);
  for (const Refused& c : cases) {
    const std::string path = c.input(*this);
    const Child r = import_command({path});
    EXPECT_EQ(r.status, 1) << c.name << ": " << r.err;
    const std::string expected = "korven-import: " + path + (c.message.rfind("line", 0) == 0 || c.message.rfind("title", 0) == 0 ? ", " : ": ") + c.message;
    EXPECT_EQ(r.err.substr(0, expected.size()), expected) << c.name;
    EXPECT_NE(r.err.find("nothing was written; the catalogue is as it was"), std::string::npos) << c.name;
    EXPECT_EQ(folder(dir), before) << c.name;
    EXPECT_LE(r.peak_kib, kBoundKiB) << c.name;
    fs::remove(path);
  }
}

// What is not a regular file is refused before the catalogue is touched, at once: a FIFO
// nobody writes to does not keep the import waiting, nor /dev/zero reading.
TEST_F(HostileFiles, WhatIsNotARegularFileIsRefusedAtOnce) {
  const std::string fifo = (root / "fifo.csv").string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0) << std::strerror(errno);
  const std::string folder_path = (root / "a-folder").string();
  fs::create_directories(folder_path);
  const std::vector<std::pair<std::string, std::string>> cases = {
      {fifo, "is a FIFO, not a regular file (give - to read standard input)"},
      {"/dev/zero", "is a device, not a regular file"},
      {folder_path, "is a folder, not a file"},
  };
  ASSERT_TRUE(import({write("start.csv", "title\nKept\n")}).ok);
  const auto before = folder(dir);
  for (const auto& [path, why] : cases) {
    const Child r = import_command({write("fine.csv", "title\nOther\n"), path});
    EXPECT_EQ(r.status, 1) << path;
    EXPECT_EQ(r.err.substr(0, r.err.find('\n')), "korven-import: " + path + ": " + why);
    EXPECT_EQ(folder(dir), before) << path;
    EXPECT_LE(r.peak_kib, kBoundKiB) << path;
  }
}

// Standard input is read to its end into a file of its own, then imported like a file.
TEST_F(HostileFiles, StandardInputIsImportedAsAFile) {
  const std::string in = write("in.csv", "title,song\nFrom Stdin,One\nFrom Stdin,Two\n");
  const Child r = import_command({"-"}, in);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("standard input: read as a spreadsheet's CSV, UTF-8, commas"), std::string::npos) << r.out;
  const auto t = titles();
  ASSERT_EQ(t.size(), 1u);
  EXPECT_EQ(t[0].title.TITLE.str(), "From Stdin");
  EXPECT_EQ(t[0].songs.size(), 2u);
  const Child twice = import_command({"-", "-"}, in);
  EXPECT_EQ(twice.status, 1);
  EXPECT_NE(twice.err.find("standard input (-) can be given once"), std::string::npos) << twice.err;
}

// UTF-16 with a byte-order mark, either order, is read as its text.
TEST_F(HostileFiles, Utf16WithAMarkIsRead) {
  const std::u16string text = u"title,artist\nZo\u00eb \U0001F3B5,\u00c5sa\n";
  for (bool big : {false, true}) {
    std::string bytes = big ? "\xFE\xFF" : "\xFF\xFE";
    for (char16_t u : text) {
      const char hi = static_cast<char>(u >> 8), lo = static_cast<char>(u & 0xFF);
      bytes += big ? std::string{hi, lo} : std::string{lo, hi};
    }
    ASSERT_TRUE(new_catalogue(dir / (big ? "be" : "le")));
    const auto r = import_into(dir / (big ? "be" : "le"), {write(big ? "be.csv" : "le.csv", bytes)});
    ASSERT_TRUE(r.ok) << r.error;
    ASSERT_EQ(r.files.size(), 1u);
    EXPECT_EQ(r.files[0].info.encoding, big ? Encoding::Utf16Be : Encoding::Utf16Le);
    const auto t = titles(dir / (big ? "be" : "le"));
    ASSERT_EQ(t.size(), 1u);
    EXPECT_EQ(t[0].title.TITLE.str(), "Zo\u00eb \U0001F3B5");
    EXPECT_EQ(t[0].title.ARTIST.str(), "\u00c5sa");
  }
}

// A value longer than any field is cut as it is read, and said so; the rest is imported.
// The files are larger than the bound, so the import keeps no more than a piece of them.
TEST_F(HostileFiles, AHugeValueIsCutAsItIsReadInBoundedMemory) {
  struct Case {
    const char* name;
    std::function<std::string(HostileFiles&)> input;
    std::string notice;  // on standard error, after "korven-import: PATH, "
  };
  const std::vector<Case> cases = {
      {"csv field",
       [](HostileFiles& t) { return t.generate("field.csv", "title,artist\nT,", "a", kLarge, "\nNext,B\n"); },
       "line 2, column 2: field of more than 16384 bytes cut there as it was read"},
      {"csv quoted field",
       [](HostileFiles& t) { return t.generate("quoted.csv", "title,artist\n\"", "b,\n", kLarge / 3, "\",B\n"); },
       "line 2, column 1: field of more than 16384 bytes cut there as it was read"},
      {"json text",
       [](HostileFiles& t) {
         return t.generate("text.json", kJsonHead + "\"titles\": [{\"title\": \"T\", \"comment\": \"", "c",
                           kLarge, "\"}]}");
       },
       "title 1: a text of more than 16384 bytes cut there as it was read"},
      {"tellico text",
       [](HostileFiles& t) {
         return t.generate("text.xml", kTellicoHead + "  <entry id=\"1\"><title>T</title><comments>", "d",
                           kLarge, "</comments></entry>\n </collection>\n</tellico>\n");
       },
       "line 4: a value of more than 16384 bytes cut there as it was read"},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(new_catalogue(root / c.name));
    dir = root / c.name;
    const std::string path = c.input(*this);
    const Child r = import_command({path});
    EXPECT_EQ(r.status, 0) << c.name << ": " << r.err;
    EXPECT_NE(r.err.find("korven-import: " + path + ", " + c.notice + "\n"), std::string::npos)
        << c.name << ": " << r.err.substr(0, 400);
    EXPECT_LE(r.err.size(), 4096u) << c.name << ": only excerpts of the value are quoted";
    EXPECT_LE(r.peak_kib, kBoundKiB) << c.name;
    EXPECT_FALSE(titles().empty()) << c.name;
    fs::remove(path);
  }
}

// A large file whose rows add nothing: read through in bounded memory, and nothing is
// written to the catalogue (its files keep their bytes and their times).
TEST_F(HostileFiles, ALargeFileThatAddsNothingIsReadInBoundedMemoryAndWritesNothing) {
  ASSERT_TRUE(import({write("start.csv", "title,song\nKept,S\n")}).ok);
  const auto before = folder(dir);
  struct stat titles_before {}, songs_before {};
  ASSERT_EQ(::stat((dir / "KVTITLE.DAT").c_str(), &titles_before), 0);
  ASSERT_EQ(::stat((dir / "KVCUT.DAT").c_str(), &songs_before), 0);
  const std::string path = generate("blank.csv", "title,song\nKept,S\n", ",\n", kLarge / 2, "");
  const Child r = import_command({path});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("  titles imported                  0\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("  duplicates skipped               1\n"), std::string::npos) << r.out;
  EXPECT_LE(r.peak_kib, kBoundKiB);
  EXPECT_EQ(folder(dir), before);
  struct stat titles_after {}, songs_after {};
  ASSERT_EQ(::stat((dir / "KVTITLE.DAT").c_str(), &titles_after), 0);
  ASSERT_EQ(::stat((dir / "KVCUT.DAT").c_str(), &songs_after), 0);
  EXPECT_EQ(titles_after.st_mtim.tv_nsec, titles_before.st_mtim.tv_nsec);
  EXPECT_EQ(titles_after.st_mtim.tv_sec, titles_before.st_mtim.tv_sec);
  EXPECT_EQ(songs_after.st_mtim.tv_nsec, songs_before.st_mtim.tv_nsec);
  EXPECT_EQ(songs_after.st_mtim.tv_sec, songs_before.st_mtim.tv_sec);
}

// Control characters of a file never reach the terminal as they are: ESC, BEL, a window
// title, a C1 CSI from JSON's \u009b are shown escaped.
TEST_F(HostileFiles, ControlCharactersInMessagesAreShownEscaped) {
  const std::string csv = write("controls.csv", "title,year\nT,\x1b]0;owned\a\x1b[2J\n");
  const Child a = import_command({csv});
  EXPECT_EQ(a.status, 1);
  EXPECT_NE(a.err.find("year \"\\x1b]0;owned\\x07\\x1b[2J\" is no year"), std::string::npos) << a.err;
  const std::string json = write("controls.json", kJsonHead + "\"titles\": [{\"title\": \"T\", \"songs\": "
                                                              "[{\"length\": \"\\u009b2J\\u0007\"}]}]}");
  const Child b = import_command({json});
  EXPECT_EQ(b.status, 1);
  EXPECT_NE(b.err.find("length \"\\u009b2J\\x07\" is no time"), std::string::npos) << b.err;
  for (const std::string& err : {a.err, b.err}) {
    for (char c : err) EXPECT_TRUE(c == '\n' || static_cast<unsigned char>(c) >= 0x20) << err;
    EXPECT_EQ(err.find("\xC2\x9B"), std::string::npos) << err;
  }
}

// An import that has something to say of every row says it all, in order, in bounded
// memory: past the first notices they wait in a temporary file, not in memory.
TEST_F(HostileFiles, NoticesOfEveryRowAreAllToldInBoundedMemory) {
#if defined(__SANITIZE_ADDRESS__)
  // The sanitizers' quarantine keeps what is freed: the memory says nothing there, so a
  // smaller file shows the order and the count (past the notices held in memory).
  const std::size_t rows = 30000;
#else
  const std::size_t rows = 150000;  // held in memory, their notices took 114 MB
#endif
  std::string csv = "title,artist,song\n";
  csv.reserve(rows * 120);
  const std::string long_title(60, 't'), long_artist(50, 'a');
  for (std::size_t i = 1; i <= rows; ++i) {
    const std::string n = std::to_string(i);
    csv += long_title + n + "," + long_artist + n + ",S\n";
  }
  const std::string path = write("many-notices.csv", csv);
  const Child r = import_command({path});
  ASSERT_EQ(r.status, 0) << r.err.substr(0, 2000);
  std::size_t lines = 0;
  for (std::size_t at = 0; (at = r.err.find("title cut to 40 characters", at)) != std::string::npos; ++at) {
    ++lines;
  }
  EXPECT_EQ(lines, rows) << "one notice of each title cut";
  EXPECT_NE(r.err.find(path + ", line 2: title cut"), std::string::npos);
  EXPECT_LT(r.err.find(path + ", line 2: "), r.err.find(path + ", line " + std::to_string(rows + 1) + ": "))
      << "in the order of the file";
  EXPECT_EQ(r.err.find("could not be kept"), std::string::npos);
#if !defined(__SANITIZE_ADDRESS__)
  EXPECT_LE(r.peak_kib, kBoundKiB);
#endif
}

// Two imports at once: the second waits for the first (up to --wait) and then imports; one
// that waits no longer than the first holds the catalogue is refused for that reason.
TEST_F(HostileFiles, AnImportWaitsForAnotherAndIsRefusedForThatReason) {
  ASSERT_TRUE(import({write("start.csv", "title\nKept\n")}).ok);
  {
    // Held as an import holds it.
    const int fd = ::open((dir / "KORVEN.LCK").c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_EX), 0);
    const auto before = folder(dir);
    const Child r = import_command({"--wait=0", write("second.csv", "title\nSecond\n")});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "korven-import: another import holds the catalogue (waited 0 seconds; --wait gives "
                     "it longer)\nkorven-import: nothing was written; the catalogue is as it was\n");
    EXPECT_EQ(folder(dir), before);
    ::close(fd);
  }
  const int rounds = 8;
  for (int round = 0; round < rounds; ++round) {
    const std::string a = write("a.csv", "title,song\nA " + std::to_string(round) + ",S\n");
    const std::string b = write("b.csv", "title,song\nB " + std::to_string(round) + ",S\n");
    const pid_t first = start_import({"--wait=60", a}, "/dev/null", "a");
    const pid_t second = start_import({"--wait=60", b}, "/dev/null", "b");
    const Child ra = finish(first, "a"), rb = finish(second, "b");
    EXPECT_EQ(ra.status, 0) << "round " << round << ": " << ra.err;
    EXPECT_EQ(rb.status, 0) << "round " << round << ": " << rb.err;
  }
  EXPECT_EQ(titles().size(), 1u + 2 * rounds);
}

}  // namespace
}  // namespace kv::exchange::test
