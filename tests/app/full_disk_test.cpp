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
#include <optional>

#include "data/catalogue.hpp"
#include "engine/outcome.hpp"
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
    ArtistRecord artist;
    artist.ARTIST = "Artist";
    ASSERT_TRUE(cat.artists.add(artist).ok());
    CategoryRecord category;
    category.CATEGORY = "Jazz";
    ASSERT_TRUE(cat.categories.add(category).ok());
    MediaRecord medium;
    medium.MEDIA = "CD";
    ASSERT_TRUE(cat.media.add(medium).ok());
  }
  void TearDown() override {
    if (dir_.empty()) return;
    EXPECT_TRUE(cat.close().ok());
    ui::use_backend(nullptr);
    fs::current_path(home_);
    ::umount2(dir_.c_str(), MNT_DETACH);
    fs::remove(dir_);
  }
  void fresh_terminal() { vt = test::fresh_terminal(); }
  bool start() { return test::open_catalogue(cat) == test::StartEnd::Returned; }
  // A title with a long comment, straight through the store; its status.
  Status add(int32_t no) {
    TitleRecord t;
    t.TITLE_NO = no;
    t.TITLE = "Title " + std::to_string(no);
    t.COMMENT = std::string(72, 'c');
    return cat.titles.add(t);
  }
  bool has(int32_t no) {
    TitleRecord t;
    t.TITLE_NO = no;
    return cat.titles.get(TitleRecord::TITLE_NO_KEY, t).ok();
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

  data::Catalogue cat;
  VT* vt = nullptr;
  fs::path home_, dir_;
};

TEST_F(FullDisk, WritesAreRefusedAsDiskFullAndNothingCommittedIsLost) {
  int32_t stored = 0;
  Status status;
  while ((status = add(stored + 1)).ok()) {
    ++stored;
    ASSERT_LT(stored, 100000) << "the disk never filled";
  }
  EXPECT_EQ(status.code(), DISK_FULL) << status.text();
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
    TitleRecord title;
    title.TITLE_NO = 90000 + attempt;
    vt->type(std::string(40, 'T')).keys({k::Enter}).type("Artist").keys({k::Enter}).type("Jazz");
    vt->keys({k::Enter}).type("CD");
    for (int i = 0; i < 7; ++i) vt->keys({k::Enter});
    vt->keys({k::Enter, k::Esc, k::Esc, k::Esc});  // past the stop box, out of the form
    std::optional<engine::Done> done;
    try {
      done = titles::title_form(cat, engine::Mode::Add, title, 0).done;
    } catch (const ui::InputExhausted&) {
    }
    const std::string shown = stop_text();
    if (!shown.empty()) {
      ++refused;
      EXPECT_EQ(shown, "Error: DISK FULL Adding to KVTITLE");
      EXPECT_EQ(done, engine::Done::Failed) << "the form says it stored nothing";
      EXPECT_FALSE(has(90000 + attempt)) << "a refused add leaves nothing";
    } else {
      EXPECT_EQ(done, engine::Done::Added);
      EXPECT_TRUE(has(90000 + attempt));
      confirmed.push_back(90000 + attempt);
    }
  }
  EXPECT_EQ(refused, 5);

  // Room again: every title stored before is there, the files are sound.
  EXPECT_TRUE(cat.close().ok());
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
  EXPECT_TRUE(add(stored + 1).ok()) << "with room again the catalogue takes new titles";
}

}  // namespace
}  // namespace kv::app
