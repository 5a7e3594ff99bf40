// korven-export's output as a user meets it: standard output, a FIFO, a device, a link
// and the catalogue's own files, each with its exit status and message; and its short
// options.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "e2e/catalogue_support.hpp"
#include "e2e/process.hpp"

namespace kv::e2e {
namespace {

namespace fs = std::filesystem;

class ExportE2E : public CatalogueE2E {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(CatalogueE2E::SetUp());
    ASSERT_TRUE(init());
    ASSERT_NO_FATAL_FAILURE(add_lookups());
    ASSERT_NO_FATAL_FAILURE(add_title(1, "Abbey Road"));
    const Finished f = exported({});
    ASSERT_EQ(f.status, 0) << f.err;
    json = f.out;
    ASSERT_NE(json.find("Abbey Road"), std::string::npos) << json;
  }
  // korven-export with args, in the catalogue's folder.
  Finished exported(std::vector<std::string> args) {
    args.insert(args.begin(), KORVEN_EXPORT_BIN);
    return run_program(args, {.workdir = dir.string()});
  }
  // A shell command line in the catalogue's folder, $0 being korven-export.
  Finished shell(const std::string& line) {
    return run_program({"sh", "-c", line, KORVEN_EXPORT_BIN}, {.workdir = dir.string()});
  }
  std::string read(const fs::path& p) const {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  std::string json;  // the export of the catalogue
};

// --bom puts the UTF-8 mark before the CSV, nothing else changes, and the import takes
// the file back; a mark on JSON is refused as bad usage.
TEST_F(ExportE2E, ByteOrderMarkBeforeTheCsvOnly) {
  const Finished plain = exported({"--format", "csv"});
  ASSERT_EQ(plain.status, 0) << plain.err;
  ASSERT_FALSE(plain.out.starts_with("\xEF\xBB\xBF"));
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--format", "csv", "--bom"}, {"-b", "-f", "csv"}}) {
    const Finished marked = exported(args);
    ASSERT_EQ(marked.status, 0) << marked.err;
    EXPECT_EQ(marked.out, "\xEF\xBB\xBF" + plain.out);
  }
  const fs::path file = dir / "with-bom.csv";
  ASSERT_EQ(exported({"-f", "csv", "-b", "-o", file.string()}).status, 0);
  EXPECT_EQ(read(file), "\xEF\xBB\xBF" + plain.out);
  const Finished back =
      run_program({KORVEN_IMPORT_BIN, "--dry-run", "--allow-duplicates", file.string()},
                  {.workdir = dir.string()});
  EXPECT_EQ(back.status, 0) << back.err;
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--bom"}, {"--format", "json", "--bom"}}) {
    const Finished refused = exported(args);
    EXPECT_EQ(refused.status, 2);
    EXPECT_NE(refused.err.find("--bom is for --format csv"), std::string::npos) << refused.err;
    EXPECT_TRUE(refused.out.empty());
  }
}

TEST_F(ExportE2E, ShortOptionsForHelpAndVersion) {
  const Finished help = exported({"-h"}), long_help = exported({"--help"});
  EXPECT_EQ(help.status, 0) << help.err;
  EXPECT_TRUE(help.out.starts_with("Usage: korven-export [OPTION]...\n")) << help.out;
  EXPECT_EQ(help.out, long_help.out);
  EXPECT_NE(help.out.find("  -h, --help "), std::string::npos) << help.out;
  const Finished version = exported({"-V"});
  EXPECT_EQ(version.status, 0) << version.err;
  EXPECT_EQ(version.out, exported({"--version"}).out);
  EXPECT_TRUE(version.out.starts_with("korven-export ")) << version.out;
  EXPECT_TRUE(version.err.empty()) << version.err;
}

// Standard output and a FIFO are streams: their reader gets the export; a stream that
// cannot take it is an error with its reason, never a success.
TEST_F(ExportE2E, StandardOutputAndAFifoAreWrittenAsStreams) {
  EXPECT_EQ(exported({"-o", "-"}).out, json);
  ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
  const Finished fifo = shell("\"$0\" -o pipe & cat pipe > got; wait $!");
  EXPECT_EQ(fifo.status, 0) << fifo.err;
  EXPECT_EQ(read(dir / "got"), json);
  EXPECT_EQ(fs::symlink_status(dir / "pipe").type(), fs::file_type::fifo);
  EXPECT_FALSE(fs::exists(dir / "pipe.partial"));
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
  const Finished full = shell("exec \"$0\" > /dev/full");
  EXPECT_EQ(full.status, 1);
  EXPECT_EQ(full.err, "korven-export: standard output: cannot be written (No space left on device)\n");
}

// A device is written in place: /dev/full through a link (a rename would replace the link
// here, never the machine's device) and a full device of the folder's own where one can
// be made. Its refusal is the export's failure.
TEST_F(ExportE2E, ADeviceIsWrittenInPlaceAndItsRefusalIsAFailure) {
  std::vector<std::string> devices;
  if (::mknod((dir / "full").c_str(), S_IFCHR | 0600, makedev(1, 7)) == 0) devices.push_back("full");
  if (fs::exists("/dev/full")) {
    fs::create_symlink("/dev/full", dir / "full-link");
    devices.push_back("full-link");
  }
  if (devices.empty()) GTEST_SKIP() << "no full device here";
  for (const std::string& d : devices) {
    const Finished f = exported({"-o", d});
    EXPECT_EQ(f.status, 1) << d;
    EXPECT_EQ(f.err, "korven-export: " + d + ": cannot be written (No space left on device)\n");
    EXPECT_EQ(fs::status(dir / d).type(), fs::file_type::character) << d;
    EXPECT_FALSE(fs::exists(dir / (d + ".partial"))) << d;
  }
  if (fs::exists(dir / "full-link")) {
    EXPECT_EQ(fs::symlink_status(dir / "full-link").type(), fs::file_type::symlink);
  }
}

// A link is followed and stays: the file it leads to is replaced (or made) once complete.
TEST_F(ExportE2E, ALinkIsFollowedAndTheFileItLeadsToReplaced) {
  fs::create_directory(dir / "backups");
  { std::ofstream(dir / "backups" / "monday.json") << "the earlier backup"; }
  fs::create_symlink("backups/monday.json", dir / "latest.json");
  fs::create_symlink("backups/tuesday.json", dir / "next.json");
  for (const char* link : {"latest.json", "next.json"}) {
    const Finished f = exported({"--output", link});
    EXPECT_EQ(f.status, 0) << link << ": " << f.err;
    EXPECT_EQ(fs::symlink_status(dir / link).type(), fs::file_type::symlink) << link;
    EXPECT_EQ(read(dir / link), json) << link;
  }
  EXPECT_EQ(read(dir / "backups" / "monday.json"), json);
  EXPECT_EQ(read(dir / "backups" / "tuesday.json"), json);
}

// The catalogue's own files are refused by name and through a link, and keep their bytes.
TEST_F(ExportE2E, TheCataloguesOwnFilesAreRefused) {
  const std::string titles = read(dir / "KVTITLE.DAT"), songs = read(dir / "KVCUT.DAT");
  fs::create_symlink("KVCUT.DAT", dir / "songs.json");
  fs::create_symlink(dir / "KVTITLE.DAT-journal", dir / "journal.json");
  for (const char* name : {"KVTITLE.DAT", "./kvcut.dat", "songs.json", "journal.json"}) {
    const Finished f = exported({"-f", "csv", "-o", name});
    EXPECT_EQ(f.status, 1) << name;
    EXPECT_EQ(f.err, "korven-export: " + std::string(name) +
                         ": is one of the catalogue's own files; name another file\n");
  }
  EXPECT_EQ(read(dir / "KVTITLE.DAT"), titles);
  EXPECT_EQ(read(dir / "KVCUT.DAT"), songs);
  EXPECT_FALSE(fs::exists(dir / "KVTITLE.DAT-journal"));
  EXPECT_EQ(fs::symlink_status(dir / "songs.json").type(), fs::file_type::symlink);
}

}  // namespace
}  // namespace kv::e2e
