// Random walks along the keys of a store of a few thousand titles with many duplicate and
// accented values, each step checked against a plain sorted model of the same records.
// Writes in the walk (add, put, remove) check that positions survive them.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <map>
#include <random>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "base/fold.hpp"
#include "data/file.hpp"
#include "data/records.hpp"
#include "support/bound_file.hpp"
#include "fixture.hpp"

namespace kv::data {
using kv::test::BoundFile;

namespace {

using testing::StoreTest;

// A text's key in the model: cut to the field's width, folded and blank-padded. The words
// below fold to no more characters than the widths, so that text parts laid end to end
// sort like the key's components.
std::string model_key(const std::string& s, std::size_t width) {
  return pad(base::fold(cut(s, width)), width);
}

struct Title {
  std::string title, artist, category;
  int32_t no;
};

// A key value in the model, as bytes that sort like the key: text parts padded to their
// full width one after the other, numbers as 8 big-endian bytes with the sign flipped.
using MKey = std::string;

std::string number(long long n) {
  auto u = static_cast<unsigned long long>(n) ^ (1ULL << 63);
  std::string b(8, '\0');
  for (int i = 7; i >= 0; --i, u >>= 8)
    b[static_cast<std::size_t>(i)] = static_cast<char>(u & 0xFF);
  return b;
}

MKey key_of(int key, const Title& t, int32_t recno) {
  switch (key) {
    case 0:
      return model_key(t.title, 40);
    case 2:
      return number(t.no);
    case 3:
      return model_key(t.category, 20) + model_key(t.artist, 30);
    default:
      return number(recno);  // record order: only the number
  }
}

struct Model {
  std::map<int32_t, Title> recs;
  int key = -1;  // -1 record order
  enum B { Open, None, At } fb = Open, bb = Open;
  MKey pos;
  long long fr = 0, br = 0;
  int32_t current = 0;

  using Entry = std::pair<MKey, long long>;
  std::map<int, std::set<Entry>> order;  // per key (-1 record order): its entries, sorted
  static constexpr int kKeys[] = {-1, 0, 2, 3};
  void insert(int32_t n, const Title& t) {
    recs[n] = t;
    for (int k : kKeys) order[k].insert({k < 0 ? MKey{} : key_of(k, t, n), n});
  }
  void erase(int32_t n) {
    for (int k : kKeys) order[k].erase({k < 0 ? MKey{} : key_of(k, recs.at(n), n), n});
    recs.erase(n);
  }
  // The entry next (dir 0) or previous (dir 1) reads; 0 when none.
  int32_t find(int dir) {
    B b = dir == 0 ? fb : bb;
    if (b == None) return 0;
    const auto& v = order[key];
    if (v.empty()) return 0;
    if (b == Open) return static_cast<int32_t>(dir == 0 ? v.begin()->second : v.rbegin()->second);
    Entry at{pos, dir == 0 ? fr : br};
    if (dir == 0) {
      auto it = v.upper_bound(at);
      return it == v.end() ? 0 : static_cast<int32_t>(it->second);
    }
    auto it = v.lower_bound(at);
    return it == v.begin() ? 0 : static_cast<int32_t>(std::prev(it)->second);
  }
  void on(int32_t n) {
    pos = key < 0 ? MKey{} : key_of(key, recs.at(n), n);
    fb = bb = At;
    fr = br = n;
  }
};

const char* kWords[] = {"été",   "Été",  "ETE", "ete", "Émile", "émile", "EMILE", "abc",
                        "ABC",   "Abc ", "zoë", "ZOË", "Zoe",   "ÿ",     "÷x",    "Ñandú",
                        "ñandú", "a",    "",    "Øre", "øre",   "b",   "Straße", "STRASSE",
                        "Łódź",  "ŁÓDŹ", "Ωmega", "ωMEGA", "Кино", "КИНО", "中島みゆき", "ＡＢＣ"};
const char* kCats[] = {"Rock", "ROCK", "rock", "Jazz", "jazz", "Pop", "Électro", "électro", ""};

class Model_ : public StoreTest {};

TEST_F(Model_, RandomWalksMatchASortedModel) {
  for (unsigned seed : {1u, 2u, 3u}) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    testing::TempDir sub;
    std::mt19937 rng(seed);
    auto pick = [&](auto& arr) { return std::string(arr[rng() % std::size(arr)]); };
    auto word = [&] {
      std::string w = pick(kWords);
      if (rng() % 4 == 0) w += " " + pick(kWords);
      return w;
    };
    TitleRecord tit;
    BoundFile<TitleRecord> f(tit);
    f.create();
    ASSERT_EQ(f.error_code(), 0);
    Model m;
    int32_t next_no = 1;
    auto add = [&] {
      Title t{word(), pick(kWords), pick(kCats), next_no++};
      f.clear();
      tit.TITLE = t.title;
      tit.ARTIST = t.artist;
      tit.CATEGORY = t.category;
      tit.TITLE_NO = t.no;
      f.add();
      ASSERT_EQ(f.error_code(), 0);
      int32_t n = m.recs.empty() ? 1 : m.recs.rbegin()->first + 1;
      ASSERT_EQ(f.pointer(), n);
      m.insert(n, t);
      m.current = n;
    };
    f.stream();
    for (int i = 0; i < 3000; ++i) ASSERT_NO_FATAL_FAILURE(add());
    f.flush();

    const KeyId keys[] = {TitleRecord::TITLE_KEY, TitleRecord::TITLE_NO_KEY, TitleRecord::CAT_KEY};
    KeyId key = TitleRecord::TITLE_KEY;
    auto fill_search = [&](int how) {  // a search value in the buffer and the model
      f.clear(how == 1 ? Fill::Lowest : how == 2 ? Fill::Highest : Fill::Blank);
      Title t{word(), pick(kWords), pick(kCats), static_cast<int32_t>(rng() % 3200) - 100};
      if (how == 0) {
        tit.TITLE = t.title;
        tit.ARTIST = t.artist;
        tit.CATEGORY = t.category;
        tit.TITLE_NO = t.no;
        m.pos = key_of(key.index, t, 0);
      } else {
        std::string lo = how == 1 ? "" : std::string(200, '\xFF');  // below / above all
        long long n = how == 1 ? INT32_MIN : INT32_MAX;
        m.pos = key.index == 2 ? number(n) : lo;
      }
    };
    for (int step = 0; step < 6000; ++step) {
      SCOPED_TRACE("step " + std::to_string(step));
      int op = static_cast<int>(rng() % 100);
      if (op < 3) {  // switch key: set to its start
        int k = static_cast<int>(rng() % 4);
        if (k == 3) {
          f.set_record_order();
          m.key = -1;
        } else {
          key = keys[k];
          f.set(key);
          m.key = key.index;
        }
        m.fb = m.bb = Model::Open;
      } else if (op < 8 && m.key >= 0) {  // set at a value
        fill_search(static_cast<int>(rng() % 6 == 0 ? 1 + rng() % 2 : 0));
        f.set_at(key);
        m.fb = m.bb = Model::At;
        m.fr = LLONG_MIN;
        m.br = LLONG_MAX;
      } else if (op < 13 && m.key >= 0) {  // set at a value and record: an entry or near one
        auto it = m.recs.begin();
        std::advance(it, static_cast<long>(rng() % m.recs.size()));
        int32_t n = rng() % 4 == 0 ? static_cast<int32_t>(rng() % 3100) : it->first;
        const Title& t = it->second;
        f.clear();
        tit.TITLE = t.title;
        tit.ARTIST = t.artist;
        tit.CATEGORY = t.category;
        tit.TITLE_NO = t.no;
        f.set_at(key, n);
        m.pos = key_of(key.index, t, 0);
        m.fb = m.bb = Model::At;
        m.fr = n - 1LL;
        m.br = n + 1LL;
      } else if (op < 18) {  // skip
        int n = static_cast<int>(rng() % 7) - 3;
        f.skip(n);
        for (int i = 0; i < std::abs(n); ++i) {
          int d = n > 0 ? 0 : 1;
          int32_t e = m.find(d);
          if (!e) {
            m.fb = d == 0 ? Model::None : Model::Open;
            m.bb = d == 0 ? Model::Open : Model::None;
            break;
          }
          m.on(e);
        }
      } else if (op < 20) {  // end and start tests
        EXPECT_EQ(f.at_end(), m.find(0) == 0);
        EXPECT_EQ(f.at_start(), m.find(1) == 0);
      } else if (op < 21) {  // add
        ASSERT_NO_FATAL_FAILURE(add());
      } else if (op < 22) {  // remove the current record
        f.remove();
        if (m.current && m.recs.count(m.current)) {
          ASSERT_EQ(f.error_code(), 0);
          m.erase(m.current);
        } else {
          EXPECT_EQ(f.error_code(), 33);
        }
        m.current = 0;
        EXPECT_EQ(f.pointer(), 0);
      } else if (op < 23 && m.current) {  // rewrite the current record
        Title t = m.recs.at(m.current);
        m.erase(m.current);
        t.title = word();
        t.category = pick(kCats);
        m.insert(m.current, t);
        tit.TITLE = t.title;
        tit.CATEGORY = t.category;
        tit.TITLE_NO = t.no;
        tit.ARTIST = t.artist;
        f.put();
        ASSERT_EQ(f.error_code(), 0);
      } else {  // read next or previous
        int d = op < 62 ? 0 : 1;
        int32_t want = m.find(d);
        int32_t before = f.pointer();
        if (d == 0) {
          f.next();
        } else {
          f.previous();
        }
        if (!want) {
          ASSERT_EQ(f.error_code(), 33);
          ASSERT_EQ(f.pointer(), before);
        } else {
          ASSERT_EQ(f.error_code(), 0);
          ASSERT_EQ(f.pointer(), want);
          const Title& t = m.recs.at(want);
          ASSERT_EQ(tit.TITLE, t.title);
          ASSERT_EQ(tit.TITLE_NO, t.no);
          ASSERT_EQ(tit.CATEGORY, t.category);
          m.on(want);
          m.current = want;
        }
      }
    }
    EXPECT_EQ(f.records(), static_cast<int64_t>(m.recs.size()));
    f.close();
  }
}

}  // namespace
}  // namespace kv::data
