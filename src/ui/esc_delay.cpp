/*
 * Settles how many milliseconds to wait after an Esc byte. The ESCDELAY environment variable comes
 * first, then the escdelay setting, then the default. A value that is present but unusable throws
 * instead of falling through to the next source, and the message names where it came from.
 */
#include "ui/esc_delay.hpp"

#include <charconv>
#include <cstdlib>
#include <stdexcept>
#include <string_view>

#include "ui/report.hpp"

namespace kv::ui {

namespace {

std::optional<int> milliseconds(const std::string& text) {
  int ms = 0;
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, ms);
  // ptr must reach the end, so "25ms" is refused although 25 was read; empty and overflowing text
  // fail through ec.
  if (ec != std::errc() || ptr != end || ms < 0 || ms > kMaxEscDelayMs) return std::nullopt;
  return ms;
}

std::string trim(std::string_view s) {
  const auto first = s.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  const auto last = s.find_last_not_of(" \t");
  return std::string(s.substr(first, last - first + 1));
}

int checked(const std::string& value, const std::string& where) {
  if (const auto ms = milliseconds(value)) return *ms;
  throw std::runtime_error(where + ": the wait after Esc must be a whole number of milliseconds from 0 to " +
                           std::to_string(kMaxEscDelayMs));
}

}  // namespace

int esc_delay_ms(const char* environment, const std::optional<std::string>& settings_file) {
  // An empty variable counts as unset, but one holding only blanks is trimmed to nothing and
  // refused.
  if (environment && *environment) {
    return checked(trim(environment), std::string("ESCDELAY=") + environment);
  }
  if (settings_file) {
    return checked(*settings_file, "KORVEN.INI: escdelay = " + *settings_file);
  }
  return kDefaultEscDelayMs;
}

int esc_delay_ms() {
  const std::string in_file = ini_setting("escdelay");
  return esc_delay_ms(std::getenv("ESCDELAY"),
                      in_file.empty() ? std::nullopt : std::optional<std::string>(in_file));
}

}  // namespace kv::ui
