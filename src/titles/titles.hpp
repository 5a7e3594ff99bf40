// The title procedures: the two title lists, the title form, title numbering and the
// song-length arithmetic.
#pragma once

#include <cstdint>
#include <string>

namespace kv::titles {

void LIST_TITLE();  // titles in title order
void LIST_ART();    // titles in artist order
void ADD_TITLE();   // add, change or delete the title in TIT by GLO.ACTION
// Copies the title in TIT with its songs under a new number and opens the title form on
// the copy. Afterwards TIT and the file's pointer name the copy (GLO.ACTION 0), or the
// copied title when the user left without copying (GLO.ACTION unchanged).
void KVCOPY();

// The prompts for the one category (into TIT.CATEGORY) or the one medium (into TIT.MEDIA)
// of a report: GLO.ACTION 0 when a value of the lookup table was chosen, unchanged when
// the user left the prompt.
void SEL_CAT();
void SEL_MEDIA();

// The number for a new title: the highest number in use plus one, or 1.
int32_t NEXT_TITLE_NO();

// CUT.LENGTH (minutes*100 + seconds) as a time value (hundredths of a second plus one);
// 0 for a song without a length.
int32_t KVTIME();

}  // namespace kv::titles
