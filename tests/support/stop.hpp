// Ending a test from a helper that hands back a value, where an ASSERT_ cannot stand.
#pragma once

#include <gtest/gtest.h>

#include <string>

namespace kv::test {

// Records a fatal failure at file:line and leaves the test at once, by the exception
// GoogleTest takes for a failure already reported: the rest of the test is skipped, its
// TearDown runs.
[[noreturn]] inline void stop_test(const char* file, int line, const std::string& why) {
  [&] { GTEST_FAIL_AT(file, line) << why; }();
  throw ::testing::AssertionException(
      ::testing::TestPartResult(::testing::TestPartResult::kFatalFailure, file, line, why.c_str()));
}

}  // namespace kv::test
