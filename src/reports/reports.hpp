// The report screens: the report menu, the choice of output device and the reports.
#pragma once

#include <optional>
#include <string>

#include "data/catalogue.hpp"

namespace kv::reports {

void report_menu(data::Catalogue& cat);

// Where a report goes: "LPT1", "CON" or the file name accepted; none when the user
// cancelled.
std::optional<std::string> choose_device(data::Catalogue& cat);

// The prompts for the one category or the one medium of a report, checked against its
// lookup table: the value chosen, or blank when the user left without choosing one.
std::string choose_category(data::Catalogue& cat);
std::string choose_medium(data::Catalogue& cat);

void category_report(data::Catalogue& cat);      // titles by category and artist
void media_report(data::Catalogue& cat);         // titles by medium and artist
void one_category_report(data::Catalogue& cat);  // the titles of one category
void one_medium_report(data::Catalogue& cat);    // the titles of one medium
void cassette_report(data::Catalogue& cat);      // the cassettes, by reference number

// J-cards as a PDF: of one title, of the titles of the category or the medium asked for.
void jcard(data::Catalogue& cat, const data::TitleRecord& title);
void category_jcards(data::Catalogue& cat);
void medium_jcards(data::Catalogue& cat);

}  // namespace kv::reports
