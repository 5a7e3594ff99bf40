// The details of a title through the real program in tmux at 80x25: F6, Details in the
// title list, fields typed and stored, seen again after a restart.
#include <gtest/gtest.h>

#include <string>

#include "data/catalogue.hpp"
#include "e2e/catalogue_support.hpp"

namespace kv::e2e {
namespace {

using namespace data;

class DetailsE2E : public CatalogueE2E {};

TEST_F(DetailsE2E, DetailsTypedFromTheMoreMenuAreStoredAndShownAgain) {
  ASSERT_TRUE(init());
  ASSERT_NO_FATAL_FAILURE(add_lookups());
  ASSERT_NO_FATAL_FAILURE(add_title(1, "Giant Steps"));
  start();
  ASSERT_TRUE(wait(" Quit "));
  keys({"Enter"});
  ASSERT_TRUE(wait("F6 - More"));
  keys({"F6"});
  ASSERT_TRUE(wait(" Details "));
  keys({"Enter"});
  ASSERT_TRUE(wait("Catalogue No:"));
  EXPECT_NE(screen().find("Record will be Added"), std::string::npos);
  EXPECT_NE(screen().find("Title: Giant Steps"), std::string::npos);
  type("Atlantic");
  keys({"Enter"});
  type("SD 1311;ATL 1311");
  keys({"Enter"});
  type("075678155528");
  keys({"Enter"});
  ASSERT_TRUE(wait("UPC-A check digit should be 9"));  // told, not refused
  type("1960-01");
  keys({"Enter"});
  type("1");
  keys({"Enter"});
  type("US");
  enters(2);  // and the format
  type("V");  // the media's condition: VG+
  enters(2);
  type("5");
  keys({"C-j"});  // Ctrl-Enter: check every field and take them
  ASSERT_TRUE(wait("Find by Title:"));
  keys({"Escape"});
  ASSERT_TRUE(wait(" Quit "));
  ASSERT_TRUE(quit());

  ASSERT_NO_FATAL_FAILURE(with_files([](Catalogue& cat) {
    DetailRecord d;
    d.TITLE_NO = 1;
    ASSERT_TRUE(cat.details.get(DetailRecord::TITLE_NO_KEY, d).ok());
    EXPECT_EQ(d.LABEL.str(), "Atlantic");
    EXPECT_EQ(d.CATALOG_NOS.str(), "SD 1311\nATL 1311");
    EXPECT_EQ(d.BARCODE.str(), "075678155528") << "kept as typed";
    EXPECT_EQ(d.RELEASED.str(), "1960-01");
    EXPECT_EQ(d.DISCS, 1);
    EXPECT_EQ(d.COUNTRY.str(), "US");
    EXPECT_EQ(d.MEDIA_COND.str(), "VG+");
    EXPECT_EQ(d.RATING, 5);
    EXPECT_FALSE(d.ADDED.blank()) << "today's date";
  }));

  start();
  ASSERT_TRUE(wait(" Quit "));
  keys({"Enter"});
  ASSERT_TRUE(wait("F6 - More"));
  keys({"F6"});
  ASSERT_TRUE(wait(" Details "));
  keys({"Enter"});
  ASSERT_TRUE(wait("Record will be Changed"));
  const std::string shown = screen();
  EXPECT_NE(shown.find("Label: Atlantic"), std::string::npos) << shown;
  EXPECT_NE(shown.find("Catalogue No: SD 1311; ATL 1311"), std::string::npos) << shown;
  EXPECT_NE(shown.find("Barcode: 075678155528"), std::string::npos) << shown;
  EXPECT_NE(shown.find("Released: 1960-01"), std::string::npos) << shown;
  EXPECT_NE(shown.find("Rating: 5"), std::string::npos) << shown;
  keys({"Escape"});  // from the first field: leaves the form
  ASSERT_TRUE(wait("Find by Title:"));
  keys({"Escape"});
  ASSERT_TRUE(wait(" Quit "));
  ASSERT_TRUE(quit());
}

}  // namespace
}  // namespace kv::e2e
