// Shared test fixture of the record store: each test runs in a fresh temporary directory,
// which becomes the current directory (the store keeps its files there) and is removed
// afterwards.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <ostream>
#include <string>

#include "data/layout.hpp"
#include "data/status.hpp"
#include "data/table.hpp"

namespace kv::data {

// How a failed expectation shows a status: "ok", or "33 RECORD NOT AVAILABLE".
inline void PrintTo(const Status& s, std::ostream* os) {
  if (s.ok()) {
    *os << "ok";
  } else {
    *os << s.code() << ' ' << s.text();
  }
}

}  // namespace kv::data

namespace kv::data::testing {

inline constexpr Status kOk{};

class TempDir {
 public:
  TempDir() {
    old_ = std::filesystem::current_path();
    std::string tmpl = (std::filesystem::temp_directory_path() / "kvdata-XXXXXX").string();
    char* p = mkdtemp(tmpl.data());
    if (!p) throw std::runtime_error("mkdtemp failed");
    path_ = p;
    std::filesystem::current_path(path_);
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::current_path(old_, ec);
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all, ec);
    std::filesystem::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path old_, path_;
};

class StoreTest : public ::testing::Test {
 protected:
  TempDir dir_;
};

// Row helpers for tests that talk to Table directly.
inline Value txt(std::string s) {
  return Value{0, std::move(s), Mark::Value};
}
inline Value num(long long n) {
  return Value{n, {}, Mark::Value};
}
inline Value lowest() {
  return Value{0, {}, Mark::Lowest};
}
inline Value highest() {
  return Value{0, {}, Mark::Highest};
}

}  // namespace kv::data::testing
