// Where korven-export writes: a file replaced once complete, a stream in place, links
// followed, the catalogue's own files refused.
#include "exchange/export_output.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include "exchange/fixture.hpp"

namespace kv::exchange::test {
namespace {

namespace fs = std::filesystem;

class ExportOutputTest : public ExchangeTest {
 protected:
  // Opens path for the catalogue's export and writes bytes; "" or the error of open or of
  // the write (the output is then left unfinished).
  std::string start(ExportOutput& out, const fs::path& path, const std::string& bytes) {
    std::string error;
    data::Catalogue files(dir.string());  // only its names: nothing is opened
    if (!out.open(path.string(), files, error)) return error;
    out.stream() << bytes;
    out.stream().flush();
    return out.write_error();
  }
  // The same, finished.
  std::string export_to(const fs::path& path, const std::string& bytes) {
    ExportOutput out;
    if (std::string e = start(out, path, bytes); !e.empty()) return e;
    std::string error;
    out.finish(error);
    return error;
  }
  static fs::file_type type(const fs::path& p) { return fs::symlink_status(p).type(); }
};

TEST_F(ExportOutputTest, AFileIsReplacedOnlyOnceTheExportIsComplete) {
  const fs::path backup = root / "backup.json";
  write("backup.json", "the earlier backup");
  {
    ExportOutput out;
    ASSERT_EQ(start(out, backup, std::string(200000, 'x')), "");
    EXPECT_EQ(read(backup), "the earlier backup") << "untouched while it is written";
    EXPECT_TRUE(fs::exists(root / "backup.json.partial"));
  }  // given up
  EXPECT_EQ(read(backup), "the earlier backup");
  EXPECT_FALSE(fs::exists(root / "backup.json.partial"));
  EXPECT_EQ(export_to(backup, "new"), "");
  EXPECT_EQ(read(backup), "new");
  EXPECT_FALSE(fs::exists(root / "backup.json.partial"));
  EXPECT_EQ(export_to(root / "fresh.csv", "made"), "");
  EXPECT_EQ(read(root / "fresh.csv"), "made");
}

// A link is followed, as a report's output follows it: what it leads to is written (made
// when it is not there yet) and the link stays a link.
TEST_F(ExportOutputTest, ALinkIsFollowedAndStays) {
  fs::create_directory(root / "kept");
  write("kept/backup.json", "old");
  fs::create_symlink("kept/backup.json", root / "latest.json");
  fs::create_symlink(root / "latest.json", root / "chain.json");
  fs::create_symlink("kept/later.json", root / "dangling.json");
  struct Case {
    const char* link;
    const char* target;
  };
  for (const Case& c : {Case{"latest.json", "kept/backup.json"}, Case{"chain.json", "kept/backup.json"},
                        Case{"dangling.json", "kept/later.json"}}) {
    EXPECT_EQ(export_to(root / c.link, std::string("through ") + c.link), "") << c.link;
    EXPECT_EQ(type(root / c.link), fs::file_type::symlink) << c.link;
    EXPECT_EQ(read(root / c.target), std::string("through ") + c.link) << c.link;
    EXPECT_FALSE(fs::exists(root / (std::string(c.target) + ".partial"))) << c.link;
  }
}

// A FIFO and a device are written in place as streams: never replaced by a regular file,
// and a write the device refuses is an error that says why.
TEST_F(ExportOutputTest, AFifoOrADeviceIsWrittenAsAStream) {
  const fs::path fifo = root / "pipe";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  EXPECT_EQ(export_to(fifo, "{\"format\": 1}\n"), "");
  char got[64] = {};
  EXPECT_EQ(::read(reader, got, sizeof got), 14);
  EXPECT_EQ(std::string(got), "{\"format\": 1}\n");
  ::close(reader);
  EXPECT_EQ(type(fifo), fs::file_type::fifo);
  EXPECT_FALSE(fs::exists(root / "pipe.partial"));

  // A full device: a node of its own where one can be made, else the machine's, through a
  // link (which a rename would have replaced, leaving the device alone).
  fs::path full = root / "full";
  if (::mknod(full.c_str(), S_IFCHR | 0600, makedev(1, 7)) != 0) {
    if (!fs::exists("/dev/full")) GTEST_SKIP() << "no full device here";
    fs::create_symlink("/dev/full", root / "full-link");
    full = root / "full-link";
  }
  ExportOutput out;
  EXPECT_EQ(start(out, full, std::string(1 << 17, 'x')),
            full.string() + ": cannot be written (No space left on device)");
  std::string error;
  EXPECT_FALSE(out.finish(error));
  EXPECT_EQ(error, full.string() + ": cannot be written (No space left on device)");
  EXPECT_EQ(fs::status(full).type(), fs::file_type::character);
  EXPECT_FALSE(fs::exists(full.string() + ".partial"));
  // A little, which only the end of the export writes out, fails as well.
  EXPECT_EQ(export_to(full, "{}"), full.string() + ": cannot be written (No space left on device)");
}

TEST_F(ExportOutputTest, AFolderAndTheCataloguesOwnFilesAreRefused) {
  const std::string kvdef = read(dir / "KVDEF.DAT");
  fs::create_symlink(dir / "KVDEF.DAT", root / "settings.json");
  fs::create_symlink(dir / "KVTITLE.DAT-journal", root / "journal.json");
  const std::pair<fs::path, std::string> cases[] = {
      {dir / "KVDEF.DAT", ": is one of the catalogue's own files; name another file"},
      {dir / "kvtitle.dat", ": is one of the catalogue's own files; name another file"},
      {root / "settings.json", ": is one of the catalogue's own files; name another file"},
      {root / "journal.json", ": is one of the catalogue's own files; name another file"},
      {dir / "KORVEN.LCK", ": is one of the catalogue's own files; name another file"},
      {root, ": is a folder; name a file in it"},
  };
  for (const auto& [path, why] : cases) EXPECT_EQ(export_to(path, "x"), path.string() + why);
  EXPECT_EQ(read(dir / "KVDEF.DAT"), kvdef);
  EXPECT_FALSE(fs::exists(dir / "KVTITLE.DAT-journal"));
  EXPECT_FALSE(fs::exists(dir / "KVDEF.DAT.partial"));
  EXPECT_EQ(type(root / "settings.json"), fs::file_type::symlink);
}

}  // namespace
}  // namespace kv::exchange::test
