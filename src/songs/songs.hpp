// The song and lookup-table procedures and the reference rules between the files.
#pragma once

namespace kv::songs {

void LIST_CUT();   // the songs of the title in TIT, with their total length
void ADD_CUT();    // add, change or delete the song in CUT by GLO.ACTION
void LIST_CUT1();  // picker over all songs in song-title order
void FIND_BY_CUT();  // on which title is a song

// The lookup tables: lists (always pickers) and their forms.
void LIST_ARTIST();
void LIST_CAT();
void LIST_MEDIA();
void ADD_ARTIST();
void ADD_CAT();
void ADD_MEDIA();

// Deletes every song of the title whose number is in TIT.TITLE_NO.
void KVCUT_RI();
// With GLO.ACTION 3: set it to 0 when a title uses the entry in ART, CAT or MED.
void KVART_RD();
void KVCAT_RD();
void KVMEDIA_RD();

}  // namespace kv::songs
