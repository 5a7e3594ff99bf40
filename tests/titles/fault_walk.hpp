// A walk of disk faults under a screen's writes: a catalogue kept as a template, restored
// before each attempt, the operation run with a fault armed, the stop box's text read, and
// the catalogue opened again and checked.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "faults/fault_vfs.hpp"
#include "faults/integrity.hpp"
#include "support/catalogue.hpp"
#include "support/start_up.hpp"
#include "support/stop.hpp"
#include "ui/keys.hpp"
#include "ui/stop.hpp"
#include "ui/window.hpp"

namespace kv::titles::testing {

struct FaultOperation {
  const char* name;
  std::vector<std::string> texts;  // the operation texts the stop box may show
  // Reads what the operation works on, puts the key script in place and returns the
  // procedure to run.
  std::function<std::function<void()>(data::Catalogue&, ui::VirtualTerminal&)> prepare;
};

inline std::string bytes_of(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream b;
  b << in.rdbuf();
  return b.str();
}

template <class Walk>
class FaultWalkTest : public test::CatalogueTest, public ::testing::WithParamInterface<Walk> {
 protected:
  using VT = ui::VirtualTerminal;

  void TearDown() override {
    faults::disarm();
    CatalogueTest::TearDown();
  }

  // Every record the walk compares before and after, in record order.
  virtual std::string dump() = 0;

  // Keeps the catalogue as it is now as the template: the files named, or every file.
  void keep_template(const std::vector<std::string>& files = {}) {
    EXPECT_TRUE(cat.close().ok());
    if (!files.empty()) {
      for (const std::string& f : files) template_[f] = bytes_of(f);
      return;
    }
    for (const auto& e : std::filesystem::directory_iterator("."))
      if (e.is_regular_file()) template_[e.path().filename().string()] = bytes_of(e.path());
  }

  // The catalogue as the template has it, opened as at start; one that does not open
  // ends the test.
  void restore() {
    EXPECT_TRUE(cat.close().ok());
    for (const auto& e : std::filesystem::directory_iterator(".")) std::filesystem::remove_all(e.path());
    for (const auto& [name, bytes] : template_) std::ofstream(name, std::ios::binary) << bytes;
    vt = test::fresh_terminal();
    if (!start()) test::stop_test(__FILE__, __LINE__, "the restored catalogue does not open");
  }
  // The files opened as at start, answering the notice of a rolled-back change; false
  // when it stopped.
  bool start() {
    vt->keys({'x'});  // answers the notice of a rolled-back change, if one is shown
    return test::open_catalogue(cat) == test::StartEnd::Returned;
  }
  // The text of the stop box shown since the terminal was made, or "".
  std::string stop_text() const {
    for (const auto& g : vt->frames()) {
      bool box = false;
      for (int r = 1; r <= ui::kRows; ++r)
        box = box || VT::text(g, r).find("Program Stop") != std::string::npos;
      if (!box) continue;
      for (int r = 1; r <= ui::kRows; ++r) {
        const std::string line = VT::text(g, r);
        const auto at = line.find("Error: ");
        if (at == std::string::npos) continue;
        std::string text = line.substr(at);
        const auto end = text.find("  ");
        return end == std::string::npos ? text : text.substr(0, end);
      }
      return "(a stop box without an error)";
    }
    return "";
  }
  // Runs the operation on the restored catalogue, with the fault arm sets; returns the
  // stop box's text.
  std::string attempt(const FaultOperation& op, const std::function<void()>& arm = [] {}) {
    restore();
    vt = test::fresh_terminal();
    arm();
    vt->record_frames();
    auto procedure = op.prepare(cat, *vt);
    namespace k = ui::key;
    vt->keys({k::Enter, k::Esc, k::Esc, k::Esc});  // past a stop box, out of the forms
    try {
      run(procedure);
    } catch (const ui::ProgramEnd&) {
      ADD_FAILURE() << "the stop box ended the program: " << stop_text();
    }
    return stop_text();
  }
  // After the attempt: the catalogue opens again; the files named are sound; what it holds.
  std::string reopen(const std::vector<std::string>& files) {
    EXPECT_TRUE(cat.close().ok());
    vt = test::fresh_terminal();
    EXPECT_TRUE(start()) << "the catalogue opens after the fault";
    const std::string now = dump();
    EXPECT_TRUE(cat.close().ok());
    for (const std::string& f : files) EXPECT_EQ(faults::integrity(f), "ok") << f;
    return now;
  }

  std::map<std::string, std::string> template_;
};

}  // namespace kv::titles::testing
