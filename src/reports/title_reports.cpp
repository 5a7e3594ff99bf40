// RPT_CAT, RPT_MEDIA, RPT_1_CAT and RPT_1_MEDIA: the titles grouped by category or by
// medium, and within a group by artist; all groups or the one chosen.
#include <string>

#include "base/fold.hpp"
#include "base/playing_time.hpp"
#include "data/records.hpp"
#include "engine/report_run.hpp"
#include "engine/session.hpp"
#include "reports/reports.hpp"
#include "titles/titles.hpp"
#include "ui/screen.hpp"

namespace kv::reports {

using namespace data;
using namespace engine;

namespace {

// What differs between the four reports.
struct Family {
  KeyId key;
  const char* heading;        // header line 2
  int heading_col;
  bool media = false;         // grouped by medium, else by category
  void (*picker)() = nullptr;  // the prompt of a one-group report
};

// The group field's value (stored without trailing blanks, so that comparing two values
// is the blank-padded comparison).
const std::string& group_of(const Family& f) {
  return f.media ? TIT.MEDIA.str() : TIT.CATEGORY.str();
}
void set_group(const Family& f, const std::string& v) {
  if (f.media) {
    TIT.MEDIA = v;
  } else {
    TIT.CATEGORY = v;
  }
}

std::string length() {
  return base::time_text(TIT.TOTAL_LENGTH);
}

PageLayout page(const Family& f) {
  PageLayout p;
  p.body = 51;
  p.header.blanks(14).field(45, [] { return DEF.HEADING.str(); }).bytes("\n\r");
  p.header.blanks(f.heading_col).bytes(f.heading).bytes("\n\r");
  p.header.blanks(33).field(8, ui::today).bytes("\n\n\n\r");
  p.header.blanks(19);
  if (f.media) {
    p.header.bytes("Title                         Category        NR     Length\n\r")
        .bytes("------------------------------------------ -------------------- -----  --------");
  } else {
    p.header.bytes("Title                       Media     NR    Length   Ref.\n\r")
        .bytes("-------------------------------------------- ---------- ----- --------  ----");
  }
  p.header.bytes("\r\n\r");
  p.footer.bytes("\r\n\r\f\r");
  return p;
}

struct Sections {
  Section group, artist, detail, footer, total;
};

Sections sections(const Family& f, const long long& count) {
  Sections s;
  if (f.media) {
    s.group.bytes("\n\r ").field(10, [] { return DEF.BOLD_ON.str(); }).bytes("\rMedia:").blanks(2);
    s.group.field(10, [] { return TIT.MEDIA.str(); }).bytes("\r\n\r");
    s.artist.bytes("\n\r ").field(10, [] { return DEF.BOLD_OFF.str(); }).bytes("\r");
    s.artist.field(30, [] { return TIT.ARTIST.str(); }).bytes("\r\n\r");
    s.detail.blanks(2).field(40, [] { return TIT.TITLE.str(); }).blanks(1);
    s.detail.field(20, [] { return TIT.CATEGORY.str(); }).blanks(1);
    s.detail.field(5, [] { return TIT.NOISE_RED.str(); }).blanks(2).field(8, length);
    s.detail.bytes("\r\n\r");
  } else {
    s.group.bytes("\n\r ").field(10, [] { return DEF.BOLD_ON.str(); }).bytes("\rCategory:");
    s.group.blanks(2).field(20, [] { return TIT.CATEGORY.str(); }).bytes("\r\n\r");
    s.artist.bytes("\n\r ").field(10, [] { return DEF.BOLD_OFF.str(); }).bytes("\r").blanks(2);
    s.artist.field(30, [] { return TIT.ARTIST.str(); }).bytes("\r\n\r");
    s.detail.blanks(4).field(40, [] { return TIT.TITLE.str(); }).blanks(1);
    s.detail.field(10, [] { return TIT.MEDIA.str(); }).blanks(1);
    s.detail.field(5, [] { return TIT.NOISE_RED.str(); }).blanks(1).field(8, length).blanks(2);
    s.detail.field(4, [] { return TIT.REF_NO.str(); }).bytes("\r\n\r");
  }
  s.footer.bytes("\r");
  s.total.bytes("\n\rTotal Number of Titles:").blanks(2);
  s.total.field(5, [&count] { return grouped(count, 5); }).bytes("\r\n\r");
  return s;
}

class TitleReport {
 public:
  explicit TitleReport(const Family& f) : f_(f), s_(sections(f, count_)) {}

  void run() {
    bool end = false;
    if (f_.picker) f_.picker();
    SELDEV();
    if (GLO.ACTION == action::Done) return;
    if (!run_.start(GLO.DEVICE.str())) return;
    const bool one = f_.picker != nullptr;
    const std::string chosen = one ? group_of(f_) : std::string();
    KVTITLE.clear(Fill::Lowest);
    if (one) set_group(f_, chosen);
    count_ = 0;
    if (!run_.probe()) {
      run_.finish(false);
      return;
    }
    if (one) {
      KVTITLE.set_at(f_.key);
    } else {
      KVTITLE.set(f_.key);
    }
    end = !read(chosen);
    run_.open(page(f_));
    try {
      level_ = 0;
      headers();
      while (!end) {
        run_.print(s_.detail);
        previous_ = TIT;
        ++count_;
        end = !read(chosen);
        if (!end) group_break();
      }
      level_ = 0;
      footers();
      run_.print(s_.total);
    } catch (const Aborted&) {
      run_.finish(false);
      return;
    }
    run_.finish(true);
  }

 private:
  // The next title of the report; false at the end of the key or of the chosen group.
  bool read(const std::string& chosen) {
    if (!run_.next_title()) {
      if (f_.picker) restore(chosen);
      return false;
    }
    run_.reviewed();
    if (f_.picker && !same_group(chosen)) {
      restore(chosen);
      return false;
    }
    run_.printed();
    return true;
  }
  // The key ignores letter case, and so does the filter: a category typed in small
  // letters finds its titles.
  bool same_group(const std::string& chosen) const {
    return same_key(group_of(f_), chosen);
  }
  void restore(const std::string& chosen) {
    KVTITLE.clear(Fill::Lowest);
    set_group(f_, chosen);
  }

  // The groups follow the key: values that differ only in letter case are one group, and
  // its header shows the first title's spelling.
  void group_break() {
    if (!same_key(group_of(f_), saved_group_)) {
      level_ = 1;
    } else if (!same_key(TIT.ARTIST.str(), saved_artist_)) {
      level_ = 2;
    } else {
      return;
    }
    footers();
    headers();
  }

  void headers() {
    if (level_ <= 1) run_.print(s_.group);
    if (level_ <= 2) run_.print(s_.artist);
    saved_group_ = group_of(f_);
    saved_artist_ = TIT.ARTIST.str();
  }

  // The footers see the last title printed, the previous group's; then the title that
  // caused the break is in the buffer again. Both are kept in memory: reading them back
  // from the file (and stepping the key back and forth) cost a third of a report's time.
  // The position along the key and the file's pointer are not touched.
  void footers() {
    if (count_ == 0) {
      print_footers();
      return;
    }
    const TitleRecord current = TIT;
    TIT = previous_;
    print_footers();
    TIT = current;
  }
  void print_footers() {
    if (level_ <= 2) run_.print(s_.footer);
    if (level_ <= 1) run_.print(s_.footer);
  }

  const Family& f_;
  long long count_ = 0;
  Sections s_;
  ReportRun run_;
  int level_ = 0;
  TitleRecord previous_;  // the last title printed
  std::string saved_group_, saved_artist_;
};

const Family kByCategory{
    .key = TitleRecord::CAT_KEY, .heading = "Report by Categories", .heading_col = 27};
const Family kOneCategory{.key = TitleRecord::CAT_KEY,
                          .heading = "Report One Category",
                          .heading_col = 28,
                          .picker = titles::SEL_CAT};
const Family kByMedia{
    .key = TitleRecord::MEDIA_KEY, .heading = "Report by Media", .heading_col = 30, .media = true};
const Family kOneMedia{.key = TitleRecord::MEDIA_KEY,
                       .heading = "Report One Media Type",
                       .heading_col = 27,
                       .media = true,
                       .picker = titles::SEL_MEDIA};

}  // namespace

void RPT_CAT() {
  TitleReport(kByCategory).run();
}
void RPT_MEDIA() {
  TitleReport(kByMedia).run();
}
void RPT_1_CAT() {
  TitleReport(kOneCategory).run();
}
void RPT_1_MEDIA() {
  TitleReport(kOneMedia).run();
}

}  // namespace kv::reports
