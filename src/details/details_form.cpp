// The details form of a title: everything a collector keeps beyond the title's fields.
#include <string>

#include "base/calendar.hpp"
#include "details/details.hpp"
#include "details/field_rules.hpp"
#include "engine/form.hpp"
#include "ui/stop.hpp"

namespace kv::details {

using namespace data;
using engine::Form;

namespace {

constexpr ui::Colors kWindow{15, 1};   // white on blue
constexpr ui::Colors kLabel{11, 1};    // light cyan on blue
constexpr ui::Colors kMessage{14, 1};  // yellow on blue
constexpr int kRows = 23;
constexpr int kCols = 78;
constexpr int kEntryCol = 17;
// A list of values on one line: every value at its longest, with the separators between.
constexpr int kListChars =
    DetailRecord::kValues * DetailRecord::kValueWidth + (DetailRecord::kValues - 1) * 2;

// These numbers are positions in the form: the invisible first field is 1 and the entries follow
// from 2, in the order of d.entries. An entry added or moved there must be added or moved here
// too, or check applies its rules to the wrong field.
enum Field {
  kLabelNo = 2,
  kCatalogNos,
  kBarcode,
  kReleased,
  kDiscs,
  kCountry,
  kFormat,
  kMediaCond,
  kSleeveCond,
  kRating,
  kAdded,
  kBought,
  kPrice,
  kCurrency,
  kWhereBought,
  kLocation,
  kTags,
  kDiscogsId,
  kMbId,
  kFullTitle,
  kFullArtist,
};

// A label ending at column 15, before its entry at column 17.
ui::FixedText label(int row, std::string text) {
  // "Label:" has 6 characters, so it starts at 17 - 1 - 6 = 10 and fills columns 10 to 15.
  const int col = kEntryCol - 1 - static_cast<int>(text.size());
  return ui::text(row, col, std::move(text), kLabel);
}

// A grade chosen from the Goldmine grades, "None" for no grade (stored blank). A stored
// value that is no grade (an import's) is offered after them, so that it stays unless
// another is chosen.
ui::ChoiceField grade(int row, int col, Str<3>& value) {
  std::vector<ui::Item> items{{row, col, "None"}};
  // "None" takes 4 columns and a blank, so with col 17 the first grade stands at 22. Each further
  // one starts after the length of the last plus one blank.
  int c = col + 5;
  bool graded = value.blank();
  for (const char* g : kGrades) {
    items.push_back({row, c, g});
    c += static_cast<int>(std::string_view(g).size()) + 1;
    graded = graded || value == g;
  }
  if (!graded) items.push_back({row, c, value.str()});
  // Both functions hold a reference to value, so the record must outlive the field. "None" exists
  // only on the screen: it is shown for a blank value and turned back into one when chosen.
  return ui::choice(
      row, std::move(items),
      {[&value] { return value.blank() ? std::string("None") : value.str(); },
       [&value](std::string_view v) { value = v == "None" ? std::string_view() : v; }});
}

// Tests the form only, three capitals A to Z; whether such a currency exists is not looked up.
bool is_currency(std::string_view c) {
  if (c.size() != 3) return false;
  for (const char ch : c)
    if (ch < 'A' || ch > 'Z') return false;
  return true;
}

// Changes ASCII letters only; the bytes of other UTF-8 characters pass through untouched.
std::string capitals(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

// Text fields and the rating are edited directly in the form's record. The disc count, the price
// and the two lists need converting, so they are edited in members of this class, and check moves
// them into the record once they pass.
class DetailsForm : public Form<DetailRecord> {
 public:
  DetailsForm(Catalogue& cat, const TitleRecord& title, const DetailRecord& d, bool stored)
      : Form(cat.details, stored ? engine::Mode::Change : engine::Mode::Add, d),
        title_(title),
        discs_(d.DISCS),
        price_(price_text(d.PRICE)),
        catalog_nos_(list_line(d.CATALOG_NOS)),
        tags_(list_line(d.TAGS)),
        shown_price_(price_),
        shown_catalog_nos_(catalog_nos_),
        shown_tags_(tags_) {
    // Called in the body, when the members exist, because the description binds fields to them by
    // reference.
    describe(description());
  }

 private:
  Description description() {
    Description d;
    ui::WindowSpec& s = d.screen =
        ui::boxed({.rows = kRows, .cols = kCols, .colors = kWindow, .help = "HLP_DETAIL"});
    s.add(ui::text(2, 36, "Details"))
        .add(label(3, "Title:"))
        .add(ui::show(3, kEntryCol, 40, [this] { return title_.TITLE.str(); }))
        .add(label(4, "Artist:"))
        .add(ui::show(4, kEntryCol, 30, [this] { return title_.ARTIST.str(); }))
        .add(ui::tee(5, 1, kCols, ui::Line::Double))
        .add(message_field(6, 25, kMessage))
        .add(label(7, "Label:"))
        .add(label(8, "Catalogue No:"))
        .add(label(9, "Barcode:"))
        .add(ui::text(9, 34, "Released:", kLabel))
        .add(ui::text(9, 57, "Discs:", kLabel))
        .add(label(10, "Country:"))
        .add(label(11, "Format:"))
        .add(label(12, "Media Cond:"))
        .add(label(13, "Sleeve Cond:"))
        .add(label(14, "Rating:"))
        .add(ui::text(14, 22, "Date Added:", kLabel))
        .add(ui::text(14, 48, "Bought:", kLabel))
        .add(label(15, "Price:"))
        .add(ui::text(15, 31, "Currency:", kLabel))
        .add(label(16, "Where Bought:"))
        .add(label(17, "Location:"))
        .add(label(18, "Tags:"))
        .add(label(19, "Discogs Id:"))
        .add(label(20, "MusicBrainz:"))
        .add(label(21, "Full Title:"))
        .add(label(22, "Full Artist:"))
        .add(ui::text(kRows, 33, "[ F1 - Help ]"))
        .add(ui::text(kRows, 70, std::string(8, ' ')))
        .add(ui::show(kRows, 71, 5, [] { return ui::memory_text(5); }))
        .add(ui::text(kRows, 76, "k"));
    // A reference to the form's own record, not a copy: what is typed in the bound entries lands
    // in it at once.
    DetailRecord& r = record();
    d.first = ui::invisible(kRows, 76);
    d.entries = {
        ui::entry(7, kEntryCol, 60, ui::bind_text(r.LABEL)),
        ui::long_entry(8, kEntryCol, 60, kListChars, ui::bind_text(catalog_nos_)),
        ui::entry(9, kEntryCol, 14, ui::bind_text(r.BARCODE)),
        ui::entry(9, 44, 10, ui::bind_text(r.RELEASED)),
        ui::number(9, 64, 3, ui::bind_num(discs_)),
        ui::entry(10, kEntryCol, 30, ui::bind_text(r.COUNTRY)),
        ui::entry(11, kEntryCol, 60, ui::bind_text(r.FORMAT)),
        grade(12, kEntryCol, r.MEDIA_COND),
        grade(13, kEntryCol, r.SLEEVE_COND),
        ui::number(14, kEntryCol, 1, ui::bind_num(r.RATING)),
        ui::entry(14, 34, 10, ui::bind_text(r.ADDED)),
        ui::entry(14, 56, 10, ui::bind_text(r.BOUGHT)),
        ui::entry(15, kEntryCol, 11, ui::bind_text(price_)),
        ui::entry(15, 41, 3, ui::bind_text(r.CURRENCY)),
        ui::entry(16, kEntryCol, 40, ui::bind_text(r.WHERE_BOUGHT)),
        ui::entry(17, kEntryCol, 40, ui::bind_text(r.LOCATION)),
        ui::long_entry(18, kEntryCol, 60, kListChars, ui::bind_text(tags_)),
        ui::entry(19, kEntryCol, 20, ui::bind_text(r.DISCOGS_ID)),
        ui::entry(20, kEntryCol, 36, ui::bind_text(r.MB_ID)),
        ui::long_entry(21, kEntryCol, 60, 200, ui::bind_text(r.FULL_TITLE)),
        ui::long_entry(22, kEntryCol, 60, 200, ui::bind_text(r.FULL_ARTIST)),
    };
    d.last = ui::invisible(22, 77);
    d.confirm = ui::pause(22, 77);
    d.writes = false;  // the caller stores the details: alone, or with their title
    return d;
  }

  // Applies the rule of one field, given by its number in Field. refuse is used for a value that
  // breaks a rule, say for a remark on a value that is kept; fields without a rule fall to the
  // default.
  void check(int field) override {
    DetailRecord& r = record();
    switch (field) {
      case kCatalogNos:
        take_list(field, catalog_nos_, shown_catalog_nos_, r.CATALOG_NOS, "catalogue numbers",
                  "Catalogue no.");
        break;
      case kTags:
        take_list(field, tags_, shown_tags_, r.TAGS, "tags", "Tag");
        break;
      case kBarcode:
        // Only a remark: the barcode stays as typed, since the warning does not refuse it.
        if (const std::string w = barcode_warning(r.BARCODE.str()); !w.empty()) say(w);
        break;
      case kReleased:
        // A release date may stop at the year or the month, so "1973" and "1973-05" pass as well
        // as a full date. The dates added and bought must be complete.
        if (!r.RELEASED.blank() && !base::is_partial_date(r.RELEASED.str()))
          refuse(field, "Release date: YYYY[-MM[-DD]]");
        break;
      case kDiscs:
        // The entry is 3 wide, so numbers up to 999 can be typed. The test comes before the cast,
        // because 256 would turn into 0 in a uint8_t.
        if (discs_ > 255) {
          refuse(field, "At most 255 discs");
        } else {
          r.DISCS = static_cast<uint8_t>(discs_);
        }
        break;
      case kRating:
        // The one-digit entry can still give 6 to 9, which are refused here.
        if (r.RATING > 5) refuse(field, "Rating is 0 to 5");
        break;
      case kAdded:
      case kBought: {
        const Str<10>& date = field == kAdded ? r.ADDED : r.BOUGHT;
        if (!date.blank() && !base::is_iso_date(date.str()))
          refuse(field, "Date must be YYYY-MM-DD");
        break;
      }
      case kPrice:
        // Comparing texts rather than amounts means that a price nobody touched is not parsed
        // again and cannot be altered or refused.
        if (price_ == shown_price_) break;  // as stored: kept as it was
        if (const auto p = parse_price(price_)) {
          r.PRICE = *p;
          // Both texts take the standard form of the amount, so the next check finds them equal
          // and does nothing. A refused price leaves shown_price_ alone and is therefore tested
          // again.
          price_ = shown_price_ = price_text(*p);
          window().display(field);
        } else {
          refuse(field, "Price as 12.50");
        }
        break;
      case kCurrency:
        // Capitals come before the test, so "eur" is accepted and kept as "EUR". A blank currency
        // is allowed.
        r.CURRENCY = capitals(r.CURRENCY.str());
        window().display(field);
        if (!r.CURRENCY.blank() && !is_currency(r.CURRENCY.str()))
          refuse(field, "Currency: 3 letters (EUR)");
        break;
      default:
        break;
    }
  }

  // A list typed on one line into its field, shown again as kept; what was cut is said.
  // A line left as it was shown keeps the stored values as they are.
  template <int N>
  void take_list(int field, std::string& line, std::string& shown, Str<N>& value,
                 const std::string& plural, const std::string& one) {
    // Without this, merely passing through the field would split and rebuild the stored list, and
    // could change values that do not survive the trip through one line.
    if (line == shown) return;
    const ListTaken t = list_from_line(line, DetailRecord::kValueWidth, DetailRecord::kValues);
    value = t.field;
    // The line is rebuilt from what the field now holds, so the user sees the result of any cut,
    // and the next check finds line and shown equal.
    line = shown = list_line(t.field);
    window().display(field);
    // When values were both left out and cut, only the first is told, as the greater loss.
    if (t.left_out > 0) {
      say("Only " + std::to_string(DetailRecord::kValues) + " " + plural + " kept");
    } else if (t.cut > 0) {
      say(one + " cut to " + std::to_string(DetailRecord::kValueWidth) + " chars");
    }
  }

  TitleRecord title_;
  long long discs_;          // checked before it goes into its byte
  std::string price_;        // as typed: "25.00"
  std::string catalog_nos_;  // the list on one line: "SD 7200; K 50019"
  std::string tags_;
  // Declared after the texts they copy: members are initialised in the order of declaration, and
  // the constructor fills these from price_, catalog_nos_ and tags_.
  std::string shown_price_;  // the texts as the fields showed them from the record
  std::string shown_catalog_nos_;
  std::string shown_tags_;
};

}  // namespace

std::optional<DetailRecord> details_form(Catalogue& cat, const TitleRecord& title,
                                         const DetailRecord& d, bool stored) {
  DetailsForm form(cat, title, d, stored);
  engine::Outcome<DetailRecord> o = form.run();
  // Any other way of leaving the form gives none, so the caller stores nothing.
  if (o.done != engine::Done::Edited) return std::nullopt;
  // The number comes from the title and not from the form, so the details belong to this title
  // whatever d held.
  o.record.TITLE_NO = title.TITLE_NO;
  return o.record;
}

void edit_details(Catalogue& cat, const TitleRecord& title) {
  bool stored = false;
  const DetailRecord d = details_of(cat, title.TITLE_NO, &stored);
  std::optional<DetailRecord> edited = details_form(cat, title, d, stored);
  if (!edited) return;
  // The unit is opened only after the form has closed, so it is not held open while the user
  // types.
  AtomicUnit unit(cat.store());
  Status s = store_details(cat, *edited);
  // The commit is tried only when storing succeeded, and its own failure lands in the same status,
  // so one message covers both steps.
  if (s.ok()) s = unit.commit();
  // stored still tells how things were before the edit, which decides whether the message speaks
  // of changing or adding.
  if (!s.ok())
    ui::stop("Error: " + s.text() + (stored ? " Changing " : " Adding to ") + cat.details.name());
}

}  // namespace kv::details
