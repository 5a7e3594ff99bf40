// The store's resident memory stays flat however much of a file is read: no page read
// stays mapped into the program, and the page cache is bounded.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "data/file.hpp"
#include "data/records.hpp"
#include "support/bound_file.hpp"
#include "fixture.hpp"

namespace kv::data {
using kv::test::BoundFile;

namespace {

using testing::StoreTest;

long long resident_kb() {
  std::ifstream in("/proc/self/status");
  for (std::string line; std::getline(in, line);)
    if (line.rfind("VmRSS:", 0) == 0) return std::stoll(line.substr(6));
  return -1;
}

class Memory : public StoreTest {};

TEST_F(Memory, ReadingAWholeFileAlongEveryKeyKeepsTheResidentSetFlat) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizer's own allocations make the resident set move on their own";
#endif
  TitleRecord tit;
  BoundFile<TitleRecord> f(tit);
  f.create();
  ASSERT_EQ(f.error_code(), 0);
  f.stream();
  for (int i = 1; i <= 60000; ++i) {
    f.clear();
    tit.TITLE = "Title number " + std::to_string(i * 7919 % 60000);
    tit.TITLE_NO = i;
    tit.ARTIST = "Artist " + std::to_string(i % 997);
    tit.CATEGORY = "Category " + std::to_string(i % 13);
    tit.MEDIA = "Media " + std::to_string(i % 7);
    tit.REF_NO = std::to_string(i % 5000);
    f.add();
  }
  f.flush();
  f.close();
  const auto file_kb = static_cast<long long>(std::filesystem::file_size(tit.layout().path()) / 1024);
  constexpr long long kAllowedKb = 4 * 1024;  // the page cache (1 MiB) and the allocator's slack
  ASSERT_GT(file_kb, 3 * kAllowedKb) << "the file must be much larger than what may stay resident";

  f.open();
  ASSERT_EQ(f.error_code(), 0);
  // A first step along each key, so that the statements exist.
  for (KeyId key : {TitleRecord::TITLE_KEY, TitleRecord::ARTIST_KEY, TitleRecord::CAT_KEY,
                    TitleRecord::MEDIA_KEY, TitleRecord::REF_NO_KEY}) {
    f.set(key);
    f.next();
  }
  const long long before = resident_kb();
  long long read = 0;
  for (KeyId key : {TitleRecord::TITLE_KEY, TitleRecord::ARTIST_KEY, TitleRecord::CAT_KEY,
                    TitleRecord::MEDIA_KEY, TitleRecord::REF_NO_KEY}) {
    f.set(key);
    for (f.next(); f.error_code() == 0; f.next()) ++read;
  }
  const long long after = resident_kb();
  EXPECT_EQ(read, 5 * 60000);
  EXPECT_LT(after - before, kAllowedKb) << "of a file of " << file_kb << " KiB";
}

}  // namespace
}  // namespace kv::data
