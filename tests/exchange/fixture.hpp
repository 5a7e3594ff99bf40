// A catalogue folder for import and export tests: KVDEF.DAT as korven-init leaves it,
// input files written by the test, and the catalogue read back as plain records.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "data/catalogue.hpp"
#include "data/records.hpp"
#include "exchange/export.hpp"
#include "exchange/import.hpp"

namespace kv::exchange::test {

struct StoredTitle {
  data::TitleRecord title;
  std::vector<data::CutRecord> songs;
  std::optional<data::DetailRecord> details;
  std::vector<data::SongDetailRecord> song_details;  // in song-number order
  std::vector<data::LoanRecord> loans;               // oldest first
};

class ExchangeTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Makes the folder (under the test's folder) a catalogue with KVDEF.DAT only.
  [[nodiscard]] ::testing::AssertionResult new_catalogue(const std::filesystem::path& d);
  // Writes bytes to a file of the test's folder; its path.
  std::string write(const std::string& name, const std::string& bytes);
  std::string read(const std::filesystem::path& p) const;

  ImportResult import(const std::vector<std::string>& files, ImportOptions options = {});
  ImportResult import_into(const std::filesystem::path& catalogue,
                           const std::vector<std::string>& files, ImportOptions options = {});
  std::string export_text(ExportFormat f, const std::filesystem::path& catalogue);
  std::string export_text(ExportFormat f) { return export_text(f, dir); }

  // Runs f on the catalogue in its folder with its data files open (to prepare or inspect it).
  // Fails fatally when they do not open or f does: callers wrap it in ASSERT_NO_FATAL_FAILURE.
  void with_files(const std::function<void(data::Catalogue&)>& f,
                  const std::filesystem::path& catalogue = {});

  // The catalogue in title-number order with each title's details, songs and loans, and
  // the lookup tables in key order.
  std::vector<StoredTitle> titles(const std::filesystem::path& catalogue);
  std::vector<StoredTitle> titles() { return titles(dir); }
  std::vector<std::string> artists();
  std::vector<std::string> categories();
  std::vector<std::string> media();

  // Every file of the catalogue folder with the size and a digest of its bytes (not the
  // record of clean closes).
  std::map<std::string, std::string> folder(const std::filesystem::path& catalogue) const;

  std::filesystem::path root;  // the test's folder
  std::filesystem::path dir;   // its catalogue
};

// A zip archive holding one file, as Tellico's .tc files are.
std::string zipped(const std::string& name, const std::string& content);

// The notices' texts, each with its place: "line 3: title cut to ...".
std::vector<std::string> notice_texts(const ImportResult& r);

}  // namespace kv::exchange::test
