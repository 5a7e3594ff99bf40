// The title reports: the titles grouped by category or by medium, and within a group by
// artist; all groups or the one chosen.
#include <optional>
#include <string>

#include "base/fold.hpp"
#include "base/playing_time.hpp"
#include "engine/report_run.hpp"
#include "reports/reports.hpp"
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
  std::string (*picker)(Catalogue&) = nullptr;  // the prompt of a one-group report
};

// The group field's value (stored without trailing blanks, so that comparing two values
// is the blank-padded comparison).
const std::string& group_of(const Family& f, const TitleRecord& t) {
  return f.media ? t.MEDIA.str() : t.CATEGORY.str();
}
void set_group(const Family& f, TitleRecord& t, const std::string& v) {
  if (f.media) {
    t.MEDIA = v;
  } else {
    t.CATEGORY = v;
  }
}

// A group value held with its folded key: a title whose value is spelt the same needs no
// fold, and a new spelling is folded once however many titles hold it.
class HeldKey {
 public:
  void hold(const std::string& v) {
    if (v != seen_) see(v);
    text_ = v;
    key_ = seen_key_;
  }
  // Whether v is one key with the held value (same_key).
  bool same(const std::string& v) {
    if (v == text_) return true;
    if (v != seen_) see(v);
    return seen_key_ == key_;
  }

 private:
  void see(const std::string& v) {
    seen_ = v;
    seen_key_.assign(trim_right(base::fold(v)));
  }
  std::string text_, key_;       // the held value and its key
  std::string seen_, seen_key_;  // the last value folded
};

PageLayout page(const Family& f, const SettingsRecord& def) {
  PageLayout p;
  p.body = 51;
  p.header.blanks(14).field(45, [&def] { return def.HEADING.str(); }).bytes("\n\r");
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

// The sections print the title t and the settings def as they are when printed.
Sections sections(const Family& f, const SettingsRecord& def, const TitleRecord& t,
                  const long long& count) {
  const auto length = [&t] { return base::time_text(t.TOTAL_LENGTH); };
  Sections s;
  if (f.media) {
    s.group.bytes("\n\r ").field(10, [&def] { return def.BOLD_ON.str(); }).bytes("\rMedia:").blanks(2);
    s.group.field(10, [&t] { return t.MEDIA.str(); }).bytes("\r\n\r");
    s.artist.bytes("\n\r ").field(10, [&def] { return def.BOLD_OFF.str(); }).bytes("\r");
    s.artist.field(30, [&t] { return t.ARTIST.str(); }).bytes("\r\n\r");
    s.detail.blanks(2).field(40, [&t] { return t.TITLE.str(); }).blanks(1);
    s.detail.field(20, [&t] { return t.CATEGORY.str(); }).blanks(1);
    s.detail.field(5, [&t] { return t.NOISE_RED.str(); }).blanks(2).field(8, length);
    s.detail.bytes("\r\n\r");
  } else {
    s.group.bytes("\n\r ").field(10, [&def] { return def.BOLD_ON.str(); }).bytes("\rCategory:");
    s.group.blanks(2).field(20, [&t] { return t.CATEGORY.str(); }).bytes("\r\n\r");
    s.artist.bytes("\n\r ").field(10, [&def] { return def.BOLD_OFF.str(); }).bytes("\r").blanks(2);
    s.artist.field(30, [&t] { return t.ARTIST.str(); }).bytes("\r\n\r");
    s.detail.blanks(4).field(40, [&t] { return t.TITLE.str(); }).blanks(1);
    s.detail.field(10, [&t] { return t.MEDIA.str(); }).blanks(1);
    s.detail.field(5, [&t] { return t.NOISE_RED.str(); }).blanks(1).field(8, length).blanks(2);
    s.detail.field(4, [&t] { return t.REF_NO.str(); }).bytes("\r\n\r");
  }
  s.footer.bytes("\r");
  s.total.bytes("\n\rTotal Number of Titles:").blanks(2);
  s.total.field(5, [&count] { return grouped(count, 5); }).bytes("\r\n\r");
  return s;
}

class TitleReport {
 public:
  TitleReport(Catalogue& cat, const Family& f)
      : cat_(cat), f_(f), s_(sections(f, cat.settings, title_, count_)), run_(cat, f.heading) {}

  void run() {
    bool end = false;
    // A one-group report goes on with what its prompt leaves, chosen or not.
    const bool one = f_.picker != nullptr;
    const std::string chosen = one ? f_.picker(cat_) : std::string();
    const std::optional<std::string> device = choose_device(cat_);
    if (!device) return;
    if (!run_.start(*device)) return;
    title_ = cleared<TitleRecord>(Fill::Lowest);
    if (one) set_group(f_, title_, chosen);
    count_ = 0;
    if (!run_.probe()) {
      run_.finish(false);
      return;
    }
    if (one) {
      cat_.titles.set_at(f_.key, title_);
    } else {
      cat_.titles.set(f_.key);
    }
    // The walk reads what the sections print (the key's fields come with it); should
    // that fail, it reads every field, which prints the same.
    if (f_.media) {
      (void)cat_.titles.read_only(&TitleRecord::TITLE, &TitleRecord::CATEGORY, &TitleRecord::NOISE_RED,
                            &TitleRecord::TOTAL_LENGTH);
    } else {
      (void)cat_.titles.read_only(&TitleRecord::TITLE, &TitleRecord::MEDIA, &TitleRecord::NOISE_RED,
                            &TitleRecord::TOTAL_LENGTH, &TitleRecord::REF_NO);
    }
    chosen_.hold(chosen);
    end = !read();
    run_.open(page(f_, cat_.settings));
    try {
      level_ = 0;
      headers();
      while (!end) {
        run_.print(s_.detail);
        previous_ = title_;
        ++count_;
        end = !read();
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
  bool read() {
    TitleRecord next = title_;
    if (!run_.next_title(next)) return false;
    run_.reviewed();
    // The key ignores letter case, and so does the filter: a category typed in small
    // letters finds its titles.
    if (f_.picker && !chosen_.same(group_of(f_, next))) return false;
    title_ = next;
    run_.printed();
    return true;
  }

  // The groups follow the key: values that differ only in letter case are one group, and
  // its header shows the first title's spelling.
  void group_break() {
    if (!saved_group_.same(group_of(f_, title_))) {
      level_ = 1;
    } else if (!saved_artist_.same(title_.ARTIST.str())) {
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
    saved_group_.hold(group_of(f_, title_));
    saved_artist_.hold(title_.ARTIST.str());
  }

  // The footers see the last title printed, the previous group's; then the title that
  // caused the break is the one printed again. Both are kept in memory: reading them back
  // from the file (and stepping the key back and forth) cost a third of a report's time.
  void footers() {
    if (count_ == 0) {
      print_footers();
      return;
    }
    const TitleRecord current = title_;
    title_ = previous_;
    print_footers();
    title_ = current;
  }
  void print_footers() {
    if (level_ <= 2) run_.print(s_.footer);
    if (level_ <= 1) run_.print(s_.footer);
  }

  Catalogue& cat_;
  const Family& f_;
  TitleRecord title_;  // the title the sections print
  long long count_ = 0;
  Sections s_;
  ReportRun run_;
  int level_ = 0;
  TitleRecord previous_;  // the last title printed
  HeldKey saved_group_, saved_artist_, chosen_;
};

const Family kByCategory{
    .key = TitleRecord::CAT_KEY, .heading = "Report by Categories", .heading_col = 27};
const Family kOneCategory{.key = TitleRecord::CAT_KEY,
                          .heading = "Report One Category",
                          .heading_col = 28,
                          .picker = choose_category};
const Family kByMedia{
    .key = TitleRecord::MEDIA_KEY, .heading = "Report by Media", .heading_col = 30, .media = true};
const Family kOneMedia{.key = TitleRecord::MEDIA_KEY,
                       .heading = "Report One Media Type",
                       .heading_col = 27,
                       .media = true,
                       .picker = choose_medium};

}  // namespace

void category_report(Catalogue& cat) { TitleReport(cat, kByCategory).run(); }
void media_report(Catalogue& cat) { TitleReport(cat, kByMedia).run(); }
void one_category_report(Catalogue& cat) { TitleReport(cat, kOneCategory).run(); }
void one_medium_report(Catalogue& cat) { TitleReport(cat, kOneMedia).run(); }

}  // namespace kv::reports
