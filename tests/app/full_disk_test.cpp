// A real full disk: the catalogue on a small tmpfs, filled until the disk refuses. Needs
// root (to mount); skipped with a message otherwise.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/app.hpp"
#include "app/settings_defaults.hpp"
#include "data/records.hpp"
#include "engine/session.hpp"
#include "faults/integrity.hpp"
#include "support/start_up.hpp"
#include "titles/titles.hpp"
#include "ui/keys.hpp"
#include "ui/stop.hpp"
#include "ui/virtual_terminal.hpp"
#include "ui/window.hpp"

namespace kv::app {
namespace {

using namespace data;
namespace fs = std::filesystem;
namespace k = ui::key;
using VT = ui::VirtualTerminal;

class FullDisk : public ::testing::Test {
 protected:
  void SetUp() override {
    if (::geteuid() != 0) GTEST_SKIP() << "a real full disk needs root, to mount a small tmpfs";
    home_ = fs::current_path();
    char name[] = "/tmp/korven-full-XXXXXX";
    ASSERT_NE(::mkdtemp(name), nullptr);
    dir_ = name;
    if (::mount("tmpfs", name, "tmpfs", 0, "size=384k,mode=0700") != 0) {
      fs::remove(dir_);
      dir_.clear();
      GTEST_SKIP() << "cannot mount a tmpfs here: " << std::strerror(errno);
    }
    fs::current_path(dir_);
    ASSERT_EQ(prepare_catalogue("."), "");
    fresh_terminal();
    ASSERT_TRUE(start());
    KVART.clear();
    ART.ARTIST = "Artist";
    KVART.add();
    KVCAT.clear();
    CAT.CATEGORY = "Jazz";
    KVCAT.add();
    KVMEDIA.clear();
    MED.MEDIA = "CD";
    KVMEDIA.add();
  }
  void TearDown() override {
    if (dir_.empty()) return;
    close_files();
    ui::use_backend(nullptr);
    fs::current_path(home_);
    ::umount2(dir_.c_str(), MNT_DETACH);
    fs::remove(dir_);
  }
  void fresh_terminal() { vt = test::fresh_terminal(); }
  static bool start() { return test::open_catalogue() == test::StartEnd::Returned; }
  // A title with a long comment, straight through the store; its error code.
  int add(int32_t no) {
    KVTITLE.clear();
    TIT.TITLE_NO = no;
    TIT.TITLE = "Title " + std::to_string(no);
    TIT.COMMENT = std::string(72, 'c');
    KVTITLE.add();
    return KVTITLE.error_code();
  }
  bool has(int32_t no) {
    KVTITLE.clear();
    TIT.TITLE_NO = no;
    KVTITLE.get(TIT.TITLE_NO_KEY);
    return KVTITLE.error_code() == 0;
  }
  std::string stop_text() const {
    for (const auto& g : vt->frames())
      for (int r = 1; r <= ui::kRows; ++r) {
        const std::string line = VT::text(g, r);
        const auto at = line.find("Error: ");
        if (at != std::string::npos) return line.substr(at, line.find("  ", at) - at);
      }
    return "";
  }

  VT* vt = nullptr;
  fs::path home_, dir_;
};

TEST_F(FullDisk, WritesAreRefusedAsDiskFullAndNothingCommittedIsLost) {
  int32_t stored = 0;
  int code = 0;
  while ((code = add(stored + 1)) == 0) {
    ++stored;
    ASSERT_LT(stored, 100000) << "the disk never filled";
  }
  EXPECT_EQ(code, DISK_FULL) << KVTITLE.error_text();
  ASSERT_GT(stored, 10);
  {
    // What room a smaller record might still find goes to a file of its own.
    std::ofstream filler("filler", std::ios::binary);
    const std::string block(4096, 'f');
    while (filler.write(block.data(), static_cast<std::streamsize>(block.size())) && filler.flush()) {
    }
  }

  // The user's adds through the form: those that still fit the pages the files have are
  // stored, then each is refused with the true cause.
  int refused = 0;
  std::vector<int32_t> confirmed;
  for (int attempt = 0; attempt < 400 && refused < 5; ++attempt) {
    fresh_terminal();
    vt->record_frames();
    KVTITLE.clear();
    TIT.TITLE_NO = 90000 + attempt;
    KVTITLE.get(0);
    GLO.ACTION = action::Add;
    vt->type(std::string(40, 'T')).keys({k::Enter}).type("Artist").keys({k::Enter}).type("Jazz");
    vt->keys({k::Enter}).type("CD");
    for (int i = 0; i < 7; ++i) vt->keys({k::Enter});
    vt->keys({k::Enter, k::Esc, k::Esc, k::Esc});  // past the stop box, out of the form
    try {
      titles::ADD_TITLE();
    } catch (const ui::InputExhausted&) {
    }
    const std::string shown = stop_text();
    if (!shown.empty()) {
      ++refused;
      EXPECT_EQ(shown, "Error: DISK FULL Adding to KVTITLE");
      EXPECT_FALSE(has(90000 + attempt)) << "a refused add leaves nothing";
    } else {
      EXPECT_TRUE(has(90000 + attempt));
      confirmed.push_back(90000 + attempt);
    }
  }
  EXPECT_EQ(refused, 5);

  // Room again: every title stored before is there, the files are sound.
  close_files();
  for (const auto& e : fs::directory_iterator(".")) {
    if (e.path().extension() == ".DAT") {
      EXPECT_EQ(faults::integrity(e.path()), "ok") << e.path();
    }
  }
  fs::remove("filler");
  fresh_terminal();
  ASSERT_TRUE(start());
  for (int32_t n = 1; n <= stored; ++n) ASSERT_TRUE(has(n)) << "title " << n;
  for (int32_t n : confirmed) ASSERT_TRUE(has(n)) << "title " << n;
  EXPECT_EQ(add(stored + 1), 0) << "with room again the catalogue takes new titles";
}

}  // namespace
}  // namespace kv::app
