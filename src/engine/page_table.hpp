// The page table of a browse: the entries of one page, in key order, with their record
// numbers. Entries are added at either end and dropped at the other as the page scrolls.
//
// The entries live in a ring of slots; a slot dropped or cleared keeps its record's storage
// for the next entry, so that paging copies records into buffers that are already large
// enough instead of allocating a record (and a node) per step. The ring holds a page and
// one more, rounded up to a power of two.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace kv::engine {

template <class R>
class PageTable {
 public:
  struct Entry {
    R rec;
    int32_t recno = 0;
  };

  std::size_t size() const { return count_; }
  bool empty() const { return count_ == 0; }
  const Entry& operator[](std::size_t i) const { return slots_[(head_ + i) % slots_.size()]; }
  const Entry& front() const { return (*this)[0]; }
  const Entry& back() const { return (*this)[count_ - 1]; }

  void push_back(const R& rec, int32_t recno) {
    if (count_ == slots_.size()) grow();
    fill(slots_[(head_ + count_) % slots_.size()], rec, recno);
  }
  void push_front(const R& rec, int32_t recno) {
    if (count_ == slots_.size()) grow();
    head_ = (head_ + slots_.size() - 1) % slots_.size();
    fill(slots_[head_], rec, recno);
  }
  void pop_back() { --count_; }
  void pop_front() {
    head_ = (head_ + 1) % slots_.size();
    --count_;
  }
  void clear() { count_ = 0; }
  // Gives every slot's storage back (the browse ends).
  void release() {
    slots_.clear();
    slots_.shrink_to_fit();
    head_ = count_ = 0;
  }

 private:
  void fill(Entry& e, const R& rec, int32_t recno) {
    e.rec = rec;  // a string field reuses the buffer its slot already has
    e.recno = recno;
    ++count_;
  }
  // Twice the slots, the entries moved to the start in their order.
  void grow() {
    std::vector<Entry> more(slots_.empty() ? 4 : slots_.size() * 2);
    for (std::size_t i = 0; i < count_; ++i)
      more[i] = std::move(slots_[(head_ + i) % slots_.size()]);
    slots_ = std::move(more);
    head_ = 0;
  }

  std::vector<Entry> slots_;
  std::size_t head_ = 0;   // slot of the first entry
  std::size_t count_ = 0;  // entries, from head_ on (the other slots are spare)
};

}  // namespace kv::engine
