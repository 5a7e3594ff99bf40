// Loans: a title lent to someone and taken back, the titles out, and their history.
#pragma once

#include <cstdint>
#include <optional>

#include "data/catalogue.hpp"

namespace kv::loans {

// The loan of the title numbered title_no that is out now, if one is.
std::optional<data::LoanRecord> loan_out(data::Catalogue& cat, int32_t title_no);

}  // namespace kv::loans
