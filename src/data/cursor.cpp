// Table: the sequence along a key (see table_impl.hpp for the position model).
#include <climits>

#include "data/table.hpp"
#include "data/table_impl.hpp"

namespace kv::data {

using detail::Bound;
using detail::Cursor;
using detail::valid_key;

// Returns both directions to the unstarted state. The statements are reset, not finalized, so the
// next peek starts afresh from fb or bb. The bounds themselves are left alone.
void Table::Impl::drop_cursors() {
  for (auto& c : cur) {
    if (c.cur) sqlite3_reset(c.cur);
    c = Cursor{};
  }
}

// Makes the next entry in direction d (0 forward, 1 back) ready without moving the position. OK
// comes with either a row waiting in cur[d].cur or done set, so callers must test done before
// reading the row. Repeated calls do not step again until take clears peeked.
int Table::Impl::peek(int d) {
  Cursor& c = cur[d];
  int m = static_cast<int>(keys[static_cast<std::size_t>(seq)].parts.size());
  int rc = SQLITE_OK;
  if (!c.valid) {
    if (c.cur) sqlite3_reset(c.cur);
    c = Cursor{};
    Bound b = d == 0 ? fb : bb;
    if (b == Bound::None) {
      c.valid = c.done = true;
      return OK;
    }
    if (b == Bound::Open) {
      c.cur = all_stmt(seq, d, rc);
      // The statement covers the whole sequence, so no further stage follows when it runs out.
      c.stage = m;  // terminal
    } else {
      // From a position the walk goes in stages 0 to m: a key of two parts may run three
      // statements before it is done.
      c.cur = stage_stmt(seq, d, 0, rc);
      if (c.cur) bind_key(c.cur, position(), d == 0 ? fr : br);
    }
    if (!c.cur) {
      c = Cursor{};
      return error_of(rc);
    }
    c.valid = true;
  }
  while (!c.peeked && !c.done) {
    rc = sqlite3_step(c.cur);
    if (rc == SQLITE_ROW) {
      c.peeked = true;
      break;
    }
    sqlite3_reset(c.cur);
    if (rc != SQLITE_DONE) {
      c = Cursor{};
      // The mask strips SQLite's extended codes: SQLITE_CORRUPT_INDEX, 779, becomes 11,
      // SQLITE_CORRUPT.
      return rc == SQLITE_CORRUPT || (rc & 0xFF) == SQLITE_CORRUPT ? KEY_FILE_MUST_BE_REBUILT
                                                                   : error_of(rc);
    }
    if (c.stage >= m) {
      c.done = true;
      c.cur = nullptr;
      break;
    }
    // The next stage keeps the leading components equal: those of the entries read so far
    // in this stage, which are those of the position it began from.
    c.stage += 1;
    c.cur = stage_stmt(seq, d, c.stage, rc);
    if (!c.cur) {
      c = Cursor{};
      return error_of(rc);
    }
    bind_key(c.cur, position(), 0);
  }
  return OK;
}

// Needs a row made ready by peek(d). It moves both bounds to that entry: after record 7, fr and br
// are both 7. This direction's statement runs on, but the other's started from the old position
// and must be dropped.
void Table::Impl::take(int d) {
  Cursor& c = cur[d];
  int64_t r = sqlite3_column_int64(c.cur, 0);
  hold_key(c.cur);
  fb = bb = Bound::At;
  fr = br = r;
  c.peeked = false;
  Cursor& other = cur[1 - d];
  if (other.cur) sqlite3_reset(other.cur);
  other = Cursor{};
}

Status Table::read_only(const std::vector<int>& fields) {
  if (!is_open()) return fail(RECORD_NOT_AVAILABLE);
  const std::size_t n = layout_.columns.size();
  std::vector<bool> mask(n, false);
  for (int f : fields) {
    if (f < 0 || static_cast<std::size_t>(f) >= n) return fail(INVALID_KEY_FILE);
    mask[static_cast<std::size_t>(f)] = true;
  }
  // The key's own columns are added to the mask whatever the caller asked for.
  for (int f : impl_->keys[static_cast<std::size_t>(impl_->seq)].parts)
    mask[static_cast<std::size_t>(f)] = true;
  int code = OK;
  detail::guarded([&] { impl_->use_read_mask(std::move(mask)); }, code);
  return fail(code);
}

Status Table::set(KeyId key) {
  if (!is_open()) return fail(RECORD_NOT_AVAILABLE);
  if (!valid_key(layout_, key)) return fail(INVALID_KEY_FILE);
  impl_->use_read_mask({});
  impl_->drop_cursors();
  impl_->seq = key.index;
  impl_->pos.clear();
  impl_->pos_held = false;
  impl_->fb = impl_->bb = Bound::Open;
  return fail(OK);
}

namespace {
// Positions the sequence at key value `value`, at the entry (value, recno) when exact.
int position_at(Table::Impl& impl, KeyId key, const Row& value, bool exact, int32_t recno) {
  // The key is built before the cursors, bounds or seq change, so a throw here leaves those as
  // they were.
  try {
    impl.pos = detail::key_of(impl.layout, key.index, value, true);
    impl.pos_held = false;
  } catch (...) {
    return TOO_MANY_OPEN_FILES;
  }
  impl.use_read_mask({});
  impl.drop_cursors();
  impl.seq = key.index;
  impl.fb = impl.bb = Bound::At;
  if (!exact) {  // every entry of that value, both ways
    impl.fr = INT64_MIN;
    impl.br = INT64_MAX;
  } else {
    // The bounds exclude their own number, so recno 7 gives 6 and 8, and next and previous both
    // meet entry 7 first. Widening before the arithmetic avoids overflow at the int32_t limits.
    impl.fr = static_cast<int64_t>(recno) - 1;
    impl.br = static_cast<int64_t>(recno) + 1;
  }
  return OK;
}
}  // namespace

Status Table::set_at(KeyId key, const Row& value) {
  if (!is_open()) return fail(RECORD_NOT_AVAILABLE);
  if (!valid_key(layout_, key)) return fail(INVALID_KEY_FILE);
  return fail(position_at(*impl_, key, value, false, 0));
}

Status Table::set_at(KeyId key, const Row& value, int32_t recno) {
  if (!is_open()) return fail(RECORD_NOT_AVAILABLE);
  if (!valid_key(layout_, key)) return fail(INVALID_KEY_FILE);
  return fail(position_at(*impl_, key, value, true, recno));
}

Status Table::set_record_order() {
  if (!is_open()) return fail(RECORD_NOT_AVAILABLE);
  impl_->use_read_mask({});
  impl_->drop_cursors();
  // Record order has its own slot in keys, so peek walks it like a key.
  impl_->seq = impl_->record_order();
  impl_->pos.clear();
  impl_->pos_held = false;
  impl_->fb = impl_->bb = Bound::Open;
  return fail(OK);
}

namespace {
void read_step(Table& t, Table::Impl& impl, int d, Row& row, int& code) {
  if (!t.is_open()) {
    code = RECORD_NOT_AVAILABLE;
    return;
  }
  code = impl.peek(d);
  if (code != OK) return;
  if (impl.cur[d].done) {
    code = RECORD_NOT_AVAILABLE;
    return;
  }
  try {
    // The row is read before take moves the bounds, so if the read throws, a retry starts from the
    // same entry.
    impl.read_row(impl.cur[d].cur, row);
    impl.current = static_cast<int32_t>(sqlite3_column_int64(impl.cur[d].cur, 0));
    impl.take(d);
  } catch (...) {
    impl.drop_cursors();
    code = TOO_MANY_OPEN_FILES;
  }
}
}  // namespace

Status Table::next(Row& row) {
  int code = OK;
  read_step(*this, *impl_, 0, row, code);
  return fail(code);
}

Status Table::previous(Row& row) {
  int code = OK;
  read_step(*this, *impl_, 1, row, code);
  return fail(code);
}

Status Table::skip(int n) {
  if (!is_open()) return fail(RECORD_NOT_AVAILABLE);
  int d = n >= 0 ? 0 : 1;
  // Widened before negation, since -INT_MIN does not fit an int.
  long long steps = n >= 0 ? n : -static_cast<long long>(n);
  try {
    for (long long i = 0; i < steps; ++i) {
      int code = impl_->peek(d);
      if (code != OK) return fail(code);
      if (impl_->cur[d].done) {  // ran off this end: next (previous) now finds nothing
        // Running off is not an error. With three entries left, skip(5) takes three, then next
        // finds nothing and previous starts from the last entry.
        impl_->drop_cursors();
        impl_->fb = d == 0 ? Bound::None : Bound::Open;
        impl_->bb = d == 0 ? Bound::Open : Bound::None;
        break;
      }
      impl_->take(d);
    }
  } catch (...) {
    impl_->drop_cursors();
    return fail(TOO_MANY_OPEN_FILES);
  }
  return fail(OK);
}

bool Table::at_end() const {
  if (!is_open()) return true;
  try {
    // A failed peek counts as the end, so loops on at_end stop. A row found stays ready for next.
    return impl_->peek(0) != OK || impl_->cur[0].done;
  } catch (...) {
    return true;
  }
}

bool Table::at_start() const {
  if (!is_open()) return true;
  try {
    return impl_->peek(1) != OK || impl_->cur[1].done;
  } catch (...) {
    return true;
  }
}

}  // namespace kv::data
