// Finding titles by any word of them: the query language and its answers.
//
// A query is words, each a term, all of which a title must match (in any of its records:
// the title, its songs, its details):
//   word        the word in any field             "a phrase"   the words in this order
//   word*       a word beginning so               -term        titles the term does not match
//   field:term  the term in one field: artist: title: song: author: category: medium:
//               comment: label: catno: barcode: tag: loaned: (out now, to that borrower;
//               loaned: alone: every title out now)
//   year:1970..1979  year:1977  year:>1990  year:<=1960  length:>60:00  length:40:00..50:00
//               a range of the copyright year or of the title's playing time
//               (m, m:ss or h:mm:ss); a title without a year or a time is in none.
// Words are folded as the keys fold (base::fold) and cut as the index cuts them
// (base::each_search_word), so case, accents and width never matter; a word of a script
// written without spaces is found inside a run, one such character as any pair it is in.
// A field name is known in any case; an unknown "name:" is a word like any other.
//
// Titles come in title order (TITLE_KEY: folded title, then record number), a page at a
// time from a position, either way.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "data/catalogue.hpp"
#include "data/status.hpp"

namespace kv::data {

enum class SearchField {
  Any, Title, Artist, Song, Author, Category, Medium, Comment, Label, CatNo, Barcode, Tag,
  Loaned, Year, Length
};

struct SearchTerm {
  SearchField field = SearchField::Any;
  bool exclude = false;
  bool prefix = false;  // the last word is a beginning
  std::string text;     // the words as typed (not for ranges)
  long long low = 0, high = 0;  // a range, both ends in: years, or time values
  bool operator==(const SearchTerm&) const = default;
};

struct SearchQuery {
  std::vector<SearchTerm> terms;
  // Whether nothing in it selects a title (no terms, or only words without letters).
  bool empty() const { return terms.empty(); }
};

// Parses a query. A bad range ("year:19x", "length:>abc") is an error: false, with a
// message naming it. Terms without any word to look for ("-", "!!") are left out.
bool parse_search(std::string_view text, SearchQuery& query, std::string& error);

// The field name as typed before the colon ("artist"), "" for Any.
std::string_view search_field_name(SearchField f);

// Where a page of answers starts: the folded title key and record number of a title.
struct SearchPosition {
  std::string key;
  int32_t recno = 0;
};

struct SearchHit {
  int32_t recno = 0;
  std::string key;  // its position, as SearchPosition::key
  TitleRecord title;
};

// The answers to queries over one catalogue, whose files are open.
class TitleSearch {
 public:
  explicit TitleSearch(Catalogue& cat);
  ~TitleSearch();
  TitleSearch(const TitleSearch&) = delete;
  TitleSearch& operator=(const TitleSearch&) = delete;

  // Up to n titles of the query in title order: the first ones (from == nullptr), or
  // those after *from (forward) or before it (backward, nearest first).
  Status page(const SearchQuery& query, const SearchPosition* from, bool forward, int n,
              std::vector<SearchHit>& out);
  // Whether there is any title of the query beyond `from` that way (nullptr: at all).
  Status any(const SearchQuery& query, const SearchPosition* from, bool forward, bool& found);

  // The statement page() runs, with the parameters it binds in order (chosen after a
  // count of the rows each word has in the index): for benchmarks and plan tests.
  struct Statement {
    std::string sql;
    std::vector<std::string> texts;  // ?1.. of the match expressions and words
  };
  Statement statement(const SearchQuery& query, bool positioned, bool forward);
  // Below how many rows of the index a word counts as rare (5000), which decides how the
  // titles are found: for tests of both ways.
  void rare_below(int rows);

  // What of the title matched its first term that the title's row does not show, as a
  // line of text: "Song 3: Angie - Jagger/Richards", "Comment: ...", "Label: ...";
  // "" when only its title or artist did (or nothing could be read).
  std::string matched(const SearchQuery& query, const TitleRecord& title);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// The FTS5 match expression of one word or phrase term (not ranges or loans): for tests.
std::string search_match(const SearchTerm& term);

}  // namespace kv::data
