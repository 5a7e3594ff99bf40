/*
 * Settles how long to wait after Esc. A non-empty ESCDELAY value, less its surrounding blanks,
 * goes through the same option parser as the escdelay setting; otherwise the setting comes back
 * unchanged.
 */
#include "ui/esc_delay.hpp"

#include <cstdlib>
#include <stdexcept>
#include <string>
#include <string_view>

#include "base/options.hpp"

namespace kv::ui {

int esc_delay_ms(const char* environment, int setting) {
  if (!environment || !*environment) return setting;
  std::string_view value = environment;
  const auto first = value.find_first_not_of(" \t");
  // A value of blanks alone becomes an empty view, because substr with first at npos would throw.
  value = first == std::string_view::npos
              ? std::string_view()
              : value.substr(first, value.find_last_not_of(" \t") - first + 1);
  base::Options options;
  std::string why;
  if (!base::set_option(options, *base::find_option("escdelay"), value, why)) {
    throw std::runtime_error("ESCDELAY=" + base::shown_in_message(environment) + ": " + why);
  }
  return options.escdelay;
}

int esc_delay_ms(int setting) {
  return esc_delay_ms(std::getenv("ESCDELAY"), setting);
}

}  // namespace kv::ui
