// J-cards written as a PDF.
#pragma once

#include <string>
#include <vector>

#include "print/jcard.hpp"
#include "print/renderer.hpp"

namespace kv::print {

// The cards, as many to a sheet of paper as fit, as a PDF titled title handed to sink;
// what did not fit on a card is added to cut. False when the PDF could not be made or the
// sink refused it (error says why).
bool jcard_pdf(const std::vector<JCardText>& cards, Paper paper, const JCardSize& size,
               const std::string& title, const Sink& sink, std::string& error,
               std::vector<std::string>* cut = nullptr);

}  // namespace kv::print
