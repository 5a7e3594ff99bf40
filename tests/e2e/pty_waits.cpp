// The waits of Pty that a test asserts on; apart from pty.cpp, which the benchmarks share
// without GoogleTest.
#include <gtest/gtest.h>

#include "e2e/pty.hpp"

namespace kv::e2e {

namespace {

// The end of what came, enough for the last screen or two.
std::string tail(const std::string& s) {
  constexpr std::size_t kShown = 1500;
  return s.size() <= kShown ? s : "..." + s.substr(s.size() - kShown);
}

}  // namespace

::testing::AssertionResult Pty::wait_until_written(const std::string& text, Duration bound) const {
  if (wait_for_output(text, bound)) return ::testing::AssertionSuccess();
  const std::string out = output();
  return ::testing::AssertionFailure()
         << "waited " << bound.count() << " ms for the output " << ::testing::PrintToString(text)
         << "; the program wrote " << out.size()
         << " bytes: " << ::testing::PrintToString(tail(out));
}

::testing::AssertionResult Pty::wait_until_shown(const std::string& text, Duration bound) const {
  if (wait_for_text(text, bound)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "waited " << bound.count() << " ms for the text \"" << text
         << "\"; what the program showed, blanks left out: \"" << tail(shown()) << "\"";
}

}  // namespace kv::e2e
