/*
 * Checks, with tables of media names, that the tape and cassette tests look for their words at
 * fixed character positions and ignore case.
 */
#include "base/medium.hpp"

#include <gtest/gtest.h>

namespace kv::base {
namespace {

TEST(Medium, TapesAreFoundOnlyAtTheirWordsPositions) {
  struct Case {
    const char* media;
    bool tape;
  };
  // Positions count characters, not bytes: "ÄÖÜ TAPE" has its word at character 5, though at byte
  // 8, and matches; "ÄÖÜTAPE" has it at character 4 and does not.
  const Case cases[] = {
      {"CASSETTE", true}, {"cassette", true},  {"Cass C-90", true}, {"TAPECASS", true},
      {"vhs tape", true}, {"ReelToReel", true}, {"DAT TAPE", true}, {"MC-CASS", false},
      {"CD", false},      {"Vinyl", false},     {"", false},        {"ÄÖÜTAPE", false},
      {"ÄÖÜ TAPE", true}, {"xxxxxxxxxxTAPE", false},
  };
  for (const auto& c : cases) EXPECT_EQ(is_tape(c.media), c.tape) << c.media;
}

TEST(Medium, CassettesHoldCassAtCharacterOneOrFive) {
  struct Case {
    const char* media;
    bool cassette;
  };
  const Case cases[] = {
      {"CASSETTE", true}, {"cassette", true}, {"MC  CASS", true}, {"MC-CASS", false},
      {"TAPE", false},    {"MC CASS", false},  {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(is_cassette(c.media), c.cassette) << c.media;
}

}  // namespace
}  // namespace kv::base
