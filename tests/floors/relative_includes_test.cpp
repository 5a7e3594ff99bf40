// No include climbs out of its folder with "..": a floor's include root decides what it
// sees, and a relative path would reach past it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace kv::floors {
namespace {

namespace fs = std::filesystem;

// The path an #include (or #include_next) line names, in quotes or angle brackets.
std::optional<std::string_view> included_path(std::string_view line) {
  auto skip_blanks = [&line] {
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
  };
  // Consumes the word only when the line starts with it; on a mismatch the line stays as it was,
  // so a caller may ignore the result for an optional part.
  auto take = [&line](std::string_view word) {
    if (!line.starts_with(word)) return false;
    line.remove_prefix(word.size());
    return true;
  };
  skip_blanks();
  if (!take("#")) return std::nullopt;
  skip_blanks();
  if (!take("include")) return std::nullopt;
  take("_next");
  skip_blanks();
  // An include that names a macro has no opening quote or bracket and ends here without a path.
  if (line.empty() || (line.front() != '"' && line.front() != '<')) return std::nullopt;
  const char close = line.front() == '"' ? '"' : '>';
  line.remove_prefix(1);
  const auto end = line.find(close);
  if (end == std::string_view::npos) return std::nullopt;
  // The view points into the caller's line, so it is valid only until that string changes.
  return line.substr(0, end);
}

// Compares whole components, so "data/..errors.hpp" passes while "ui/../data/records.hpp" is
// caught at its second one.
bool has_parent_step(std::string_view path) {
  while (true) {
    const auto slash = path.find('/');
    // Without a slash left, find gives npos and substr takes the whole rest. The last component is
    // thus tested before the loop ends: "data/.." is caught on the second pass.
    if (path.substr(0, slash) == "..") return true;
    if (slash == std::string_view::npos) return false;
    path.remove_prefix(slash + 1);
  }
}

// The lines (from 1) of the text's includes whose path has a ".." component.
std::vector<int> relative_includes(std::istream& in, int* includes = nullptr) {
  std::vector<int> found;
  std::string line;
  for (int n = 1; std::getline(in, line); ++n) {
    const auto path = included_path(line);
    if (!path) continue;
    // Added to, not reset, so one counter can run over many files.
    if (includes) ++*includes;
    if (has_parent_step(*path)) found.push_back(n);
  }
  return found;
}

TEST(RelativeIncludes, AreFoundInEverySpellingOfAnInclude) {
  struct Case {
    std::string line;
    bool refused;
  };
  const std::vector<Case> cases = {
      {"#include \"../data/errors.hpp\"", true},
      {"#include <../data/errors.hpp>", true},
      {"  #  include\t\"../../base/fold.hpp\"", true},
      {"#include \"ui/../data/records.hpp\"", true},
      {"#include \"data/..\"", true},
      {"#include_next \"../fold.hpp\"", true},
      {"#include\"../fold.hpp\"", true},
      {"#include \"data/errors.hpp\"", false},
      {"#include <string>", false},
      {"#include \"data/..errors.hpp\"", false},
      {"#include \"data/errors..hpp\"", false},
      {"#include \"./fold.hpp\"", false},
      {"// #include \"../data/errors.hpp\"", false},
      {"const char* s = \"#include \\\"../x.hpp\\\"\";", false},
      {"#define INCLUDE \"../x.hpp\"", false},
  };
  std::string text;
  std::vector<int> expected;
  for (std::size_t i = 0; i < cases.size(); ++i) {
    // One case to a line: case i stands on line i + 1, and expected comes out in the ascending
    // order the scan reports.
    text += cases[i].line + "\n";
    if (cases[i].refused) expected.push_back(static_cast<int>(i) + 1);
  }
  std::istringstream in(text);
  EXPECT_EQ(relative_includes(in), expected);
}

// The walk also reads this file. Its sample includes do not count, because their lines start with
// a brace and not with "#".
TEST(RelativeIncludes, NoSourceTestOrBenchmarkHasOne) {
  const std::set<std::string> extensions = {".cpp", ".hpp", ".h", ".cc", ".cxx", ".hh", ".ipp"};
  for (const char* top : {"src", "tests", "bench"}) {
    const fs::path root = fs::path(KORVEN_SOURCE_DIR) / top;
    int files = 0;
    int includes = 0;
    // Throws when the folder does not exist, which fails the test too.
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
      if (!entry.is_regular_file() || !extensions.contains(entry.path().extension().string())) {
        continue;
      }
      std::ifstream in(entry.path());
      ASSERT_TRUE(in) << entry.path();
      ++files;
      const std::string file = fs::relative(entry.path(), KORVEN_SOURCE_DIR).string();
      for (int line : relative_includes(in, &includes)) {
        // Not fatal, so one run reports every offending line, each at its own file and line.
        ADD_FAILURE_AT(file.c_str(), line) << "an include climbs out of its folder with \"..\"";
      }
    }
    // The walk saw the folder's code.
    EXPECT_GT(files, 0) << top;
    // Guards against passing because the scan recognised no include at all.
    EXPECT_GT(includes, 0) << top;
  }
}

}  // namespace
}  // namespace kv::floors
