/*
 * Reads song lengths, times, numbers and years from text, and writes lengths and times back. The
 * parse functions judge the text alone and give nullopt when it is no time; the read functions
 * call them, throw FileError for nullopt and report what was cut or read differently. A song
 * length is held as minutes times 100 plus seconds, a time value as hundredths of a second plus 1.
 */
#include "exchange/times.hpp"

#include "base/shown.hpp"

#include <cstdio>
#include <limits>
#include <vector>

namespace kv::exchange {

namespace {

// Line breaks are not taken off, so a text that ends in one fails the digit tests.
std::string_view trimmed(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

bool digits(std::string_view s) {
  // With twelve digits at most, number() and the sums made from it stay within long long: even as
  // hours they come to less than 4e17 hundredths.
  if (s.empty() || s.size() > 12) return false;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// s must have passed digits(), as nothing is checked here.
long long number(std::string_view s) {
  long long n = 0;
  for (char c : s) n = n * 10 + (c - '0');
  return n;
}

// "h:mm:ss", "m:ss" or "ss" parts of a clock time; the last part may have a fraction
// (".d..."), returned in hundredths (rounded) through frac.
bool clock_parts(std::string_view s, std::vector<long long>& parts, long long& hundredths) {
  parts.clear();
  hundredths = 0;
  std::string_view last = s;
  for (std::size_t colon; (colon = last.find(':')) != std::string_view::npos;) {
    if (!digits(last.substr(0, colon))) return false;
    parts.push_back(number(last.substr(0, colon)));
    last.remove_prefix(colon + 1);
  }
  // A text without a colon is turned down; the callers have already taken bare digits for
  // milliseconds.
  if (parts.empty() || parts.size() > 2) return false;
  const std::size_t dot = last.find_first_of(".,");
  std::string_view whole = last.substr(0, dot);
  // The last part needs exactly two digits: "3:05" is a time, "3:5" is not.
  if (whole.size() != 2 || !digits(whole)) return false;
  parts.push_back(number(whole));
  if (dot != std::string_view::npos) {
    std::string_view frac = last.substr(dot + 1);
    if (!digits(frac)) return false;
    long long thousandths = 0;
    // Digits after the third are ignored and missing ones count as 0: ".5" gives 500 and so 50
    // hundredths, ".678" gives 68. ".999" rounds up to 100, a full second, which the callers' sums
    // take in.
    for (std::size_t i = 0; i < 3; ++i) thousandths = thousandths * 10 + (i < frac.size() ? frac[i] - '0' : 0);
    hundredths = (thousandths + 5) / 10;
  }
  return true;
}

}  // namespace

std::optional<SongLength> parse_song_length(std::string_view text, Seconds mode) {
  const std::string_view s = trimmed(text);
  SongLength r;
  // Empty text is no error: it gives the SongLength as it starts out.
  if (s.empty()) return r;
  auto from_seconds = [&](long long seconds) {
    if (seconds > 99 * 60 + 59) {
      r.value = kLongestSong;
      r.cut = true;
    } else {
      // 225 seconds give 3 * 100 + 45 = 345, which stands for 3:45.
      r.value = static_cast<int32_t>(seconds / 60 * 100 + seconds % 60);
    }
    return r;
  };
  // Rounded to the nearest second: 225499 gives 225, 225500 gives 226.
  if (digits(s)) return from_seconds((number(s) + 500) / 1000);  // milliseconds
  std::vector<long long> p;
  long long hundredths = 0;
  if (!clock_parts(s, p, hundredths)) return std::nullopt;
  const long long rounded = hundredths >= 50 ? 1 : 0;
  if (p.size() == 2) {
    const long long minutes = p[0], seconds = p[1];
    // Digits that need no change are stored directly. "3:75" is kept as 375 with
    // Seconds::AsWritten; otherwise it is 255 seconds, carried to 4:15.
    if (hundredths == 0 && minutes <= 99 && (seconds <= 59 || mode == Seconds::AsWritten)) {
      r.value = static_cast<int32_t>(minutes * 100 + seconds);
      return r;
    }
    r.carried = seconds > 59;
    return from_seconds(minutes * 60 + seconds + rounded);
  }
  const long long h = p[0], m = p[1], sec = p[2];
  if (m > 99) return std::nullopt;
  r.carried = m > 59 || sec > 59;
  const long long seconds = (h * 60 + m) * 60 + sec + rounded;
  const long long minutes = h * 60 + m;  // when it ends in :00, the whole of it
  // Too long for a song, yet ending in :00, so the first two parts are taken for minutes and
  // seconds: "3:45:00" has 225 minutes and gives 345, or 3:45. "1:30:00" fits as 90 minutes and
  // does not come here.
  if (seconds > 99 * 60 + 59 && sec == 0 && hundredths == 0 && minutes / 60 <= 99) {
    r.value = static_cast<int32_t>(minutes / 60 * 100 + minutes % 60);
    r.as_minutes = true;
    return r;
  }
  return from_seconds(seconds);
}

std::optional<TimeValue> parse_time_value(std::string_view text) {
  const std::string_view s = trimmed(text);
  TimeValue r;
  if (s.empty()) return r;
  constexpr long long kMax = std::numeric_limits<int32_t>::max();
  auto from_hundredths = [&](long long h) {
    // One is added so that "0:00" is stored as 1 and stays distinct from 0, which
    // time_value_text() shows as empty. The test is made in long long, before the value is
    // narrowed.
    if (h + 1 > kMax) {
      r.value = static_cast<int32_t>(kMax);
      r.cut = true;
    } else {
      r.value = static_cast<int32_t>(h + 1);
    }
    return r;
  };
  if (digits(s)) return from_hundredths((number(s) + 5) / 10);  // milliseconds
  std::vector<long long> p;
  long long hundredths = 0;
  if (!clock_parts(s, p, hundredths)) return std::nullopt;
  if (p.size() == 2) {
    r.carried = p[1] > 59;
    // "3:45" gives 22500 hundredths and is stored as 22501. Seconds above 59 just add up: "1:75"
    // comes to 2:15.
    return from_hundredths((p[0] * 60 + p[1]) * 100 + hundredths);
  }
  if (p[1] > 99) return std::nullopt;
  r.carried = p[1] > 59 || p[2] > 59;
  return from_hundredths(((p[0] * 60 + p[1]) * 60 + p[2]) * 100 + hundredths);
}

std::string song_length_text(int32_t length) {
  if (length < 0) return std::to_string(length);
  char buf[32];
  // Nothing is carried here, so 375 is shown as "03:75".
  std::snprintf(buf, sizeof buf, "%02d:%02d", length / 100, length % 100);
  return buf;
}

std::string time_value_text(int32_t value) {
  if (value <= 0) return value == 0 ? "" : std::to_string(value);
  const int32_t h = value - 1;
  char buf[48];
  // Undoes the added 1: 22501 gives 22500 and so "00:03:45". Hundredths are shown only when they
  // are not 0.
  int n = std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", h / 360000, h / 6000 % 60, h / 100 % 60);
  if (h % 100 != 0) std::snprintf(buf + n, sizeof buf - static_cast<std::size_t>(n), ".%02d", h % 100);
  return buf;
}

int32_t read_song_length(std::string_view text, const char* field, const Place& place,
                         Report& report, Seconds seconds) {
  const auto r = parse_song_length(text, seconds);
  if (!r) throw FileError(place, std::string(field) + " \"" + base::shown(text, base::kExcerpt) + "\" is no time");
  // At most one notice is given, and the cut comes first, since a length that was cut may have
  // been carried too.
  if (r->cut) {
    report.cut(place, field, '"' + base::shown(text, base::kExcerpt) + "\" cut to 99:59, the longest a song can be");
  } else if (r->as_minutes) {
    ++report.summary.lengths_as_minutes;
    report.note(place, std::string(field) + " \"" + base::shown(text, base::kExcerpt) + "\" read as " +
                           song_length_text(r->value) + " (minutes:seconds)");
  } else if (r->carried) {
    report.note(place, std::string(field) + " \"" + base::shown(text, base::kExcerpt) + "\" read as " +
                           song_length_text(r->value));
  }
  return r->value;
}

int32_t read_time_value(std::string_view text, const char* field, const Place& place,
                        Report& report) {
  const auto r = parse_time_value(text);
  if (!r) throw FileError(place, std::string(field) + " \"" + base::shown(text, base::kExcerpt) + "\" is no time");
  if (r->cut) {
    report.cut(place, field,
               '"' + base::shown(text, base::kExcerpt) + "\" cut to " + time_value_text(r->value) +
                   ", the longest it can be");
  } else if (r->carried) {
    report.note(place, std::string(field) + " \"" + base::shown(text, base::kExcerpt) + "\" read as " +
                           time_value_text(r->value));
  }
  return r->value;
}

long read_number(std::string_view text, long lo, long hi, long empty_value, const char* field,
                 const Place& place) {
  const std::string_view s = trimmed(text);
  // Returned without the range test, so empty_value may lie outside lo to hi and mark an empty
  // field.
  if (s.empty()) return empty_value;
  const bool negative = s.front() == '-';
  // A minus sign alone leaves "", which digits() refuses; a plus sign is not accepted.
  const std::string_view d = negative ? s.substr(1) : s;
  if (!digits(d)) {
    throw FileError(place, std::string(field) + " \"" + base::shown(text, base::kExcerpt) + "\" is no number");
  }
  const long long n = negative ? -number(d) : number(d);
  if (n < lo || n > hi) {
    throw FileError(place, std::string(field) + " " + base::shown(s, base::kExcerpt) + " is out of range (" +
                               std::to_string(lo) + " to " + std::to_string(hi) + ")");
  }
  return static_cast<long>(n);
}

}  // namespace kv::exchange

namespace kv::exchange {

namespace {

// One or two digits of a value up to most.
bool date_part(std::string_view s, int most) {
  return (s.size() == 1 || s.size() == 2) && digits(s) && number(s) <= most;
}

// What follows the year of a date: "-05", "-05-12", "-05-12T10:11:12" (or with "/", ".").
bool rest_of_date(std::string_view rest) {
  // rest must not be empty; read_year() passes it with the separator in front. The same separator
  // must follow the month, so "-05/12" does not pass.
  const char sep = rest.front();
  rest.remove_prefix(1);
  const std::size_t next = rest.find(sep);
  if (!date_part(rest.substr(0, next), 12)) return false;
  if (next == std::string_view::npos) return true;
  std::string_view day = rest.substr(next + 1);
  // Whatever follows the "T" or blank is not looked at.
  const std::size_t time = day.find_first_of("T ");
  return date_part(day.substr(0, time), 31);
}

}  // namespace

int16_t read_year(std::string_view text, const char* field, const Place& place, Report& report) {
  std::string_view s = trimmed(text);
  // A date is reduced to its year: "2012-05-12" gives 2012 without a word, "2012-99" gives 2012
  // with a notice.
  if (s.size() > 4 && digits(s.substr(0, 4)) && (s[4] == '-' || s[4] == '/' || s[4] == '.')) {
    if (!rest_of_date(s.substr(4))) {
      report.note(place, std::string(field) + " \"" + base::shown(s, base::kExcerpt) + "\" read as " +
                             std::string(s.substr(0, 4)));
    }
    s = s.substr(0, 4);
  }
  if (s.empty()) return 0;
  // Four digits at most, so the year fits into int16_t.
  if (!digits(s) || s.size() > 4) {
    throw FileError(place, std::string(field) + " \"" + base::shown(text, base::kExcerpt) + "\" is no year");
  }
  return static_cast<int16_t>(number(s));
}

}  // namespace kv::exchange
