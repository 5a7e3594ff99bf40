// The page-table browse that every list of the catalogue follows.
//
// A list is a description (its window, file, key, columns, page size, list area and
// locator) plus the hooks where it differs. The browse keeps at most one page of entries
// in memory (the page table), refills it from the key whenever the user scrolls or a
// record changes, and never counts its way to a position: every step is one read along
// the key from a saved position (key value plus record number).
//
// The window has three input fields: two invisible ones and the list. A list runs on its
// own (run()) or as a picker for a caller (pick(): Enter chooses the highlighted entry,
// which pick() returns). Records pass as values: the browse reads into a record of its
// own, hands its form a copy and takes back the form's outcome. After every call of a
// form or a hook's screen, stored or abandoned, the page is read again from the file: a
// screen opened from it may have changed other entries (a rename in a picker).
#pragma once

#include <climits>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/file.hpp"
#include "engine/outcome.hpp"
#include "engine/page_table.hpp"
#include "ui/keys.hpp"
#include "ui/screen.hpp"
#include "ui/window.hpp"

namespace kv::engine {

// Where the list rows are, in window rows and columns.
struct ListArea {
  int row;
  int col;
  int rows;  // the page size
  int cols;
};

// An incremental search field.
struct Locator {
  int row;
  int col;
  int limit;  // characters kept; further ones are dropped
};

template <class R>
struct ListColumn {
  int col;    // window column
  int width;  // characters
  std::function<std::string(const R&)> text;
};

// Where the list's invisible fields sit and which keys end the wait besides the list's.
struct ListFields {
  int row;
  int col;
};

template <class R>
class Browse {
 public:
  using Entry = typename PageTable<R>::Entry;

  // The list's first page: shown on entry, or built once field 1 has completed, after the
  // opening() hook (the song list totals its songs there first).
  enum class FirstPage { OnEntry, AfterOpening };

  struct Description {
    ui::WindowSpec screen;  // texts, frames, areas and display fields; the browse adds its fields
    data::File<R>* file = nullptr;
    data::KeyId key{0};
    ListArea area{};
    ListFields fields{};
    std::vector<ListColumn<R>> columns;
    std::optional<Locator> locator;
    // Writes the locator text into the key's value field of a record.
    std::function<void(R&, std::string_view)> locate_value;
    std::vector<int> keys;  // registered besides Ctrl-Esc and Ctrl-Enter (F-keys)
    bool has_form = true;   // Ins, Enter, Ctrl-Enter and Del open a form
    // One entry per value of the key (folded as the key compares): a step passes every
    // other record of the value at the page's edge (the names used in a file, say).
    bool distinct = false;
    FirstPage first_page = FirstPage::OnEntry;
  };

  explicit Browse(Description d) : d_(std::move(d)), file_(*d_.file) {}
  virtual ~Browse() = default;
  Browse(const Browse&) = delete;
  Browse& operator=(const Browse&) = delete;

  // Runs the list until the user leaves it.
  void run() { loop(false, data::cleared<R>()); }
  // Runs the list as a picker, opened at the first entry from near's key value on: the
  // entry chosen with Enter, or none when the user left.
  std::optional<R> pick(const R& near) {
    picked_.reset();
    loop(true, near);
    return std::move(picked_);
  }

 protected:
  // Hooks: what a list adds to the design. The defaults are those of the title browse.
  virtual void refresh() {}                // before every wait: put variables into display fields
  virtual void opening() {}                // FirstPage::AfterOpening: before the first page
  virtual void position_start();           // top_page's positioning
  virtual void position_end();             // end_page's positioning
  virtual bool belongs(const R& /*rec*/) { return true; }  // the record read belongs to the list
  // What a new entry starts with, before the form adds it: fresh is a cleared record, and
  // the hook may read the file to fill it (a new title's number).
  virtual void fill_new(R& /*fresh*/) {}
  // The record form of the list, on rec (number recno; 0 for an add).
  virtual Outcome<R> form(Mode mode, const R& /*rec*/, int32_t /*recno*/) {
    (void)mode;
    return {};
  }
  // A form of the list stored its work: before is the entry as the list showed it (none
  // for an add), after the entry as stored (none for a delete, or a change after which
  // the entry no longer belongs to the list), once the page shows it.
  virtual void stored(const R* /*before*/, const R* /*after*/) {}
  virtual void on_key(int /*key*/, bool /*list_has_control*/) {}  // a registered F-key

  // What a hook may ask of the browse.
  // The highlighted entry read again from the file; none without one or when the read
  // failed (the failure is in status()).
  std::optional<R> load_highlighted();
  int32_t highlighted_recno() const {
    const Entry* e = highlighted();
    return e ? e->recno : 0;
  }
  void refresh_page();      // the page built again from its first entry, read again
  // The page built around record recno (whose contents are rec), highlighted.
  void locate(int32_t recno, const R& rec);
  const Entry* highlighted() const {
    return bar_ >= 1 && bar_ <= static_cast<int>(table_.size()) ? &table_[bar_ - 1] : nullptr;
  }
  data::File<R>& file() { return file_; }
  data::KeyId key() const { return d_.key; }
  bool picking() const { return picker_; }

 private:
  static constexpr int kListField = 3;
  int page() const { return d_.area.rows; }

  void loop(bool picker, const R& near);
  // The page routines.
  void first_page();
  void top_page();
  void end_page();
  void page_forward();
  void page_backward();
  void locate_page();
  void after_bottom() { read_past(true); }
  void before_top() { read_past(false); }
  void step_forward() { step(true); }
  void step_backward() { step(false); }
  void paint_page();
  void read_past(bool forward);
  void step(bool forward);
  // The empty-list rule and Ins: add through the form.
  void add_entry(bool from_empty_list);
  // Runs the form on the highlighted entry; true when it did its work. A form that did
  // not leaves the page built again from the file, the bar on its row.
  bool run_form(Mode mode, const R& rec, int32_t recno);
  void rebuild_page();  // refresh_page(), the bar kept on its row
  void paint_row(int i);  // entry i (1 up) on its row
  void show_locator();
  std::u32string_view locator_shown() const;
  void clear_locator();
  bool locator_key(int key);  // true: the search waits for typing to pause
  void dispatch(int key);

  Description d_;
  data::File<R>& file_;
  // The record the page routines read into and position from: the key value of the entry
  // a locate_page looks for.
  R buf_{};
  std::optional<ui::Window> window_;
  PageTable<R> table_;
  // The runs of list-area columns that no column covers, blanked on a row with an entry.
  struct Gap {
    int col;
    int cols;
  };
  std::vector<Gap> gaps_;
  int bar_ = 1;
  int32_t target_ = 0;
  int found_ = 0;
  std::u32string locator_;
  int locator_length_ = 0;
  int records_ = 1;
  bool picker_ = false;
  bool done_ = false;
  bool opened_ = false;
  std::optional<R> picked_;
  // A stored add or change, told to stored() when paint_page shows its target entry.
  struct Pending {
    std::optional<R> before;
  };
  std::optional<Pending> pending_;
};

}  // namespace kv::engine

#include "engine/browse_impl.hpp"
