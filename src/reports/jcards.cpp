// J-cards: the folded inserts of cassette cases, printed as a PDF at their real size, for
// one title or for the titles of a category or a medium.
#include <string>
#include <vector>

#include "data/text.hpp"
#include "engine/print_output.hpp"
#include "print/jcard_pdf.hpp"
#include "reports/reports.hpp"
#include "tapes/jcard_text.hpp"
#include "ui/stop.hpp"

namespace kv::reports {

using namespace data;

namespace {

// The cards to the device the user chooses; what did not fit on a card is told after.
void print_cards(Catalogue& cat, const std::vector<print::JCardText>& cards, const std::string& title) {
  if (cards.empty()) {
    ui::stop("No Titles to Print J-Cards of");
    return;
  }
  const std::optional<std::string> device = choose_device(cat);
  if (!device) return;
  std::string error;
  print::Paper paper = print::Paper::A4;
  std::unique_ptr<base::Output> out = engine::open_pdf_output(cat, *device, paper, error);
  if (!out) {
    ui::stop(error);
    return;
  }
  std::vector<std::string> cut;
  const bool made = print::jcard_pdf(
      cards, paper, print::standard_jcard(), title,
      [&out](std::string_view bytes) { return out->write(bytes); }, error, &cut);
  const bool closed = out->close();
  if (!made || !closed) {
    ui::stop(std::string("Cannot Print - Error: ") + (!closed && made ? out->error() : error));
    return;
  }
  if (!cut.empty()) {
    std::string said = std::to_string(cut.size());
    said += cut.size() == 1 ? " Text Did Not Fit and Was Cut" : " Texts Did Not Fit and Were Cut";
    ui::stop(said, cut.front());
  }
}

// The titles of the category (or the medium) value, in the order of its key.
std::vector<print::JCardText> cards_of(Catalogue& cat, bool by_category, const std::string& value) {
  std::vector<print::JCardText> cards;
  TitleRecord probe = cleared<TitleRecord>(Fill::Lowest);
  if (by_category) {
    probe.CATEGORY = value;
  } else {
    probe.MEDIA = value;
  }
  cat.titles.set_at(by_category ? TitleRecord::CAT_KEY : TitleRecord::MEDIA_KEY, probe);
  TitleRecord t;
  while (!cat.titles.at_end() && cat.titles.next(t).ok()) {
    if (!same_key(by_category ? t.CATEGORY.str() : t.MEDIA.str(), value)) break;
    cards.push_back(tapes::jcard_text(cat, t));
  }
  return cards;
}

}  // namespace

void jcard(Catalogue& cat, const TitleRecord& title) {
  print_cards(cat, {tapes::jcard_text(cat, title)}, "J-Card: " + title.TITLE.str());
}

void category_jcards(Catalogue& cat) {
  const std::string category = choose_category(cat);
  if (category.empty()) return;
  print_cards(cat, cards_of(cat, true, category), "J-Cards: " + category);
}

void medium_jcards(Catalogue& cat) {
  const std::string medium = choose_medium(cat);
  if (medium.empty()) return;
  print_cards(cat, cards_of(cat, false, medium), "J-Cards: " + medium);
}

}  // namespace kv::reports
