// The report procedures: the report menu, the choice of output device and the reports.
#pragma once

namespace kv::reports {

void RPT_MENU();  // the report menu

// Where a report goes: GLO.ACTION 1 and GLO.DEVICE "LPT1", "CON" or the file name
// accepted; GLO.ACTION 0 and GLO.DEVICE blank when the user cancelled.
void SELDEV();

void RPT_CAT();       // titles by category and artist
void RPT_MEDIA();     // titles by medium and artist
void RPT_1_CAT();     // the titles of one category
void RPT_1_MEDIA();   // the titles of one medium
void RPT_CASSETTE();  // the cassettes, by reference number

}  // namespace kv::reports
