// Figures over a record file: how many records share a value, and sums of a measure
// per value. A key answers the counts from its index alone; what no key holds (a sum of
// lengths, a numeric field's buckets) is answered by one pass over the records that
// reads only the fields it needs.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kv::data {

// One group of records sharing a value.
struct Group {
  std::string key;      // the value as a key compares it (folded text), opaque; text groups
  int64_t bucket = 0;   // numeric groups: the field's value divided by the bucket width
  int32_t first = 0;    // the lowest record number in the group
  int64_t count = 0;    // records in the group
  int64_t sum = 0;      // the sum of the measure over them (Table::tally)
};

// What a tally sums over a numeric field, each record's value converted first (stored
// values are never added up as they are).
enum class Measure {
  TimeSeconds,    // a time value (hundredths of a second plus one): whole seconds, 0 for none
  LengthSeconds,  // a song length (minutes times 100 plus seconds): seconds
};
int64_t measured(Measure m, int64_t stored);

// One way of grouping in a tally: by a text field's key value (folded as the keys fold,
// so that values differing only in letter case or accents are one group), or by a
// numeric field's value divided by `bucket` (rounded down). The groups come out in the
// order of their key values or buckets.
struct Tally {
  int field = 0;
  int bucket = 0;  // 0: a text field
  std::vector<Group> groups;
};

}  // namespace kv::data
