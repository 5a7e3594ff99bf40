// Cassette insert labels for the title highlighted in a title list, printed on the
// standard printer with the printer codes and label spacing of the settings.
#pragma once

namespace kv::reports {

// Small labels: the title's particulars, one label for each title of that exact title.
// The title in TIT is read back afterwards.
void CAS_TITLE();
// A large label: the particulars and the title's songs, on as many labels as they need.
// The song record current before is read back afterwards.
void CAS_LABEL();

}  // namespace kv::reports
