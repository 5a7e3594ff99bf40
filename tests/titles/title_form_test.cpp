// The title form through the virtual terminal: lookups, medium rules, writing, deleting.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/playing_time.hpp"
#include "data/records.hpp"
#include "engine/outcome.hpp"
#include "support/catalogue.hpp"
#include "support/stop.hpp"
#include "titles/titles.hpp"

namespace kv::titles {
namespace {

using namespace data;
namespace k = ui::key;
using VT = ui::VirtualTerminal;

class TitleFormTest : public test::CatalogueTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(CatalogueTest::SetUp());
    add_artist("Artist");
    add_category("Rock");
    add_media("CD");
  }
  // A new title, as the lists prepare it: every field blank but its number.
  static TitleRecord new_title(int32_t number = 1) {
    TitleRecord t = cleared<TitleRecord>();
    t.TITLE_NO = number;
    return t;
  }
  // The stored title number recno, which the form then works on; a failed read ends the test.
  TitleRecord load(int32_t recno) {
    TitleRecord t;
    const Status s = cat.titles.get(recno, t);
    if (!s.ok())
      test::stop_test(__FILE__, __LINE__, "record " + std::to_string(recno) + ": " + s.text());
    return t;
  }
  // The stored title with this number.
  TitleRecord stored(int32_t number) {
    TitleRecord t = cleared<TitleRecord>();
    t.TITLE_NO = number;
    const Status s = cat.titles.get(TitleRecord::TITLE_NO_KEY, t);
    EXPECT_TRUE(s.ok()) << "title " << number << ": " << s.text();
    return t;
  }
  // Runs the title form on title (number recno; 0 for an add) until it returns or the
  // keys run out; what it returned is in outcome (Abandoned when it did not return).
  bool form(engine::Mode mode, const TitleRecord& title, int32_t recno = 0) {
    outcome = {};
    return run([&] { outcome = title_form(cat, mode, title, recno); });
  }
  bool add(const TitleRecord& title) { return form(engine::Mode::Add, title); }
  bool change(int32_t recno) { return form(engine::Mode::Change, load(recno), recno); }
  bool remove(int32_t recno) { return form(engine::Mode::Delete, load(recno), recno); }

  engine::Outcome<TitleRecord> outcome;
};

struct MediumCase {
  const char* table;   // the entry in KVMEDIA
  const char* typed;   // what the user types as medium
  const char* source;  // source medium before
  const char* media_after;
  const char* source_after;
};

TEST_F(TitleFormTest, LengthIsTypedFromTheRightAndAnInvalidTimeIsRefusedInTheField) {
  const struct {
    std::vector<std::string> typed;  // attempts at the Length field, each ended by Enter
    int beeps;
  } cases[] = {
      {{"4723"}, 0},
      {{"47:23"}, 0},
      {{"99:99", "47:23"}, 1},  // refused: the cursor stays and the second try is taken
  };
  int32_t number = 0;
  for (const auto& c : cases) {
    ++number;
    vt->type("Title").keys({k::Enter}).type("Artist").keys({k::Enter}).type("Rock");
    vt->keys({k::Enter}).type("CD").keys({k::Enter, k::Enter});
    for (const auto& t : c.typed) vt->type(t).keys({k::Enter});
    for (int i = 0; i < 4; ++i) vt->keys({k::Enter});
    const int beeps = vt->beeps();
    ASSERT_TRUE(add(new_title(number))) << c.typed.back();
    EXPECT_EQ(stored(number).TOTAL_LENGTH, (47 * 60 + 23) * 100 + 1) << c.typed.front();
    EXPECT_EQ(vt->beeps() - beeps, c.beeps) << c.typed.front();
  }
}

// A CD of more than an hour is typed as minutes and seconds: minutes over 59 are hours and
// minutes, and the keys typed after it land in the fields that follow.
TEST_F(TitleFormTest, MinutesOverFiftyNineAreHoursAndTheNextFieldsGetTheirKeys) {
  const struct {
    const char* typed;
    long long stored;
  } cases[] = {
      {"7157", base::time_value(1, 11, 57)},
      {"71:57", base::time_value(1, 11, 57)},
      {"9959", base::time_value(1, 39, 59)},
      {"1:11:57", base::time_value(1, 11, 57)},
  };
  int32_t number = 0;
  for (const auto& c : cases) {
    ++number;
    vt->type("Title").keys({k::Enter}).type("Artist").keys({k::Enter}).type("Rock");
    vt->keys({k::Enter}).type("CD").keys({k::Enter, k::Enter});
    vt->type(c.typed).keys({k::Enter, k::Enter}).type("1994").keys({k::Enter});
    vt->type("A12").keys({k::Enter}).type("Live").keys({k::Enter});
    const int beeps = vt->beeps();
    ASSERT_TRUE(add(new_title(number))) << c.typed;
    const TitleRecord t = stored(number);
    EXPECT_EQ(t.TOTAL_LENGTH, c.stored) << c.typed;
    EXPECT_EQ(t.COPYRIGHT, 1994) << c.typed;
    EXPECT_EQ(t.REF_NO.str(), "A12") << c.typed;
    EXPECT_EQ(t.COMMENT.str(), "Live") << c.typed;
    EXPECT_EQ(vt->beeps(), beeps) << c.typed;
  }
}

// A length that is no time stays in the field as typed, with the cursor, and the message
// line says why; the keys typed next go on in the Length, and nothing is stored until it
// is put right.
TEST_F(TitleFormTest, ARefusedLengthKeepsItsTextAndTheCursorAndSaysWhy) {
  const struct {
    const char* typed;
    const char* shown;
    const char* message;
  } cases[] = {
      {"7199", "00:71:99", "   Seconds must be 00 to 59   "},
      {"1:75:00", "01:75:00", " With hours, minutes 00 to 59 "},
  };
  // The title form, 22 rows by 59 centred: window row r, column c on the screen.
  const auto at = [](const ui::Grid& g, int r, int c, int width) {
    return VT::text(g, 1 + r, 10 + c, width);
  };
  int32_t number = 0;
  for (const auto& c : cases) {
    ++number;
    vt->type("Title").keys({k::Enter}).type("Artist").keys({k::Enter}).type("Rock");
    vt->keys({k::Enter}).type("CD").keys({k::Enter, k::Enter});
    vt->type(c.typed).keys({k::Enter, VT::kSnapshot}).type("1994").keys({k::Enter, VT::kSnapshot});
    vt->type("7157").keys({k::Enter, VT::kSnapshot, k::Enter}).type("1994").keys({k::Enter});
    vt->type("A12").keys({k::Enter}).type("Live").keys({k::Enter});
    const int beeps = vt->beeps();
    const std::size_t shots = vt->snapshots().size();
    ASSERT_TRUE(add(new_title(number))) << c.typed;
    ASSERT_EQ(vt->snapshots().size(), shots + 3) << c.typed;
    const ui::Grid& refused = vt->snapshots()[shots];
    ASSERT_EQ(at(refused, 14, 7, 7), "Length:");
    EXPECT_EQ(at(refused, 14, 16, 8), c.shown) << "the typed length stays";
    EXPECT_EQ(at(refused, 5, 16, 30), c.message);
    const ui::Grid& typed_on = vt->snapshots()[shots + 1];
    EXPECT_EQ(at(typed_on, 14, 16, 8), "00:19:94") << c.typed << ": the year went to the Length";
    EXPECT_EQ(at(typed_on, 16, 24, 4), "    ") << c.typed << ": not to the year";
    EXPECT_EQ(at(typed_on, 5, 16, 30), "   Seconds must be 00 to 59   ") << c.typed;
    const ui::Grid& put_right = vt->snapshots()[shots + 2];
    EXPECT_EQ(at(put_right, 14, 16, 8), "01:11:57") << c.typed;
    EXPECT_EQ(at(put_right, 5, 16, 30), "     Record will be Added     ") << c.typed;
    EXPECT_EQ(vt->beeps() - beeps, 2) << c.typed << ": one for each refusal";
    const TitleRecord t = stored(number);
    EXPECT_EQ(t.TOTAL_LENGTH, base::time_value(1, 11, 57)) << c.typed;
    EXPECT_EQ(t.COPYRIGHT, 1994) << c.typed;
    EXPECT_EQ(t.REF_NO.str(), "A12") << c.typed;
    EXPECT_EQ(t.COMMENT.str(), "Live") << c.typed;
  }
}

// A length typed and left backwards with Up is refused when a pass over the fields comes
// to it (here Ctrl-Enter's): the pass stops there, and nothing is written while it stands.
TEST_F(TitleFormTest, APassOverTheFieldsStopsAtARefusedLength) {
  vt->type("Title").keys({k::Enter}).type("Artist").keys({k::Enter}).type("Rock");
  vt->keys({k::Enter}).type("CD").keys({k::Enter, k::Enter});
  vt->type("7199").keys({k::Up, k::CtrlEnter, VT::kSnapshot});
  EXPECT_FALSE(add(new_title(1)));
  EXPECT_EQ(cat.titles.records(), 0);
  const ui::Grid& g = vt->snapshots().at(0);
  EXPECT_EQ(VT::text(g, 1 + 5, 10 + 16, 30), "   Seconds must be 00 to 59   ");
  EXPECT_EQ(VT::text(g, 1 + 14, 10 + 16, 8), "00:71:99");
  EXPECT_EQ(vt->cursor_row(), 1 + 14) << "the cursor is in the Length";
}

TEST_F(TitleFormTest, MediumRules) {
  const MediumCase cases[] = {
      {"CD", "cd", "", "CD", "CD"},
      {"CASSETTE", "CASSETTE", "CD", "CASSETTE", "CD"},
      {"Vinyl", "Vinyl", "CD", "Vinyl", "Vinyl"},
      {"vhs tape", "vhs tape", "CD", "vhs tape", "CD"},
      {"MC-CASS", "MC-CASS", "CD", "MC-CASS", "MC-CASS"},
      {"CASS", "cass", "CD", "cass", "CD"},
      {"Reel", "reel", "CD", "reel", "CD"},
  };
  int32_t number = 0;
  for (const auto& c : cases) {
    if (std::string(c.table) != "CD") add_media(c.table);
    TitleRecord title = new_title(++number);
    title.TAPE_SOURCE = c.source;
    vt->type("Title").keys({k::Enter}).type("Artist").keys({k::Enter}).type("Rock");
    vt->keys({k::Enter}).type(c.typed);
    for (int i = 0; i < 7; ++i) vt->keys({k::Enter});
    ASSERT_TRUE(add(title)) << c.typed;
    EXPECT_EQ(outcome.done, engine::Done::Added) << c.typed;
    EXPECT_EQ(outcome.record.MEDIA.str(), c.media_after) << c.typed << ": the outcome as stored";
    EXPECT_EQ(outcome.record.TAPE_SOURCE.str(), c.source_after) << c.typed;
    const TitleRecord t = stored(number);
    EXPECT_EQ(t.MEDIA.str(), c.media_after) << c.typed;
    EXPECT_EQ(t.TAPE_SOURCE.str(), c.source_after) << c.typed;
  }
}

TEST_F(TitleFormTest, EnterThroughEveryFieldAddsTheTitle) {
  vt->type("Abbey Road").keys({k::Enter}).type("artist").keys({k::Enter}).type("ROCK");
  vt->keys({k::Enter}).type("cd").keys({k::Enter, k::Right, k::Enter}).type("004712");
  vt->keys({k::Enter, k::Enter}).type("1969").keys({k::Enter}).type("A1").keys({k::Enter});
  vt->type("A comment").keys({k::Enter});
  ASSERT_TRUE(add(new_title(4)));
  EXPECT_EQ(outcome.done, engine::Done::Added);
  EXPECT_EQ(cat.titles.records(), 1);
  const TitleRecord t = stored(4);
  EXPECT_EQ(load(outcome.recno).TITLE_NO, 4) << "the outcome names the stored record";
  EXPECT_EQ(outcome.record.TITLE.str(), "Abbey Road");
  EXPECT_EQ(outcome.record.TOTAL_LENGTH, t.TOTAL_LENGTH);
  EXPECT_EQ(t.TITLE.str(), "Abbey Road");
  EXPECT_EQ(t.ARTIST.str(), "artist") << "kept as typed; the key ignores case";
  EXPECT_EQ(t.NOISE_RED.str(), "B");
  EXPECT_EQ(t.TOTAL_LENGTH, (47 * 60 + 12) * 100 + 1);
  EXPECT_EQ(t.COPYRIGHT, 1969);
  EXPECT_EQ(t.REF_NO.str(), "A1");
  EXPECT_EQ(t.COMMENT.str(), "A comment");
}

TEST_F(TitleFormTest, TitlesOfAnyScriptAreStoredInNormalFormAsTyped) {
  add_artist("\u4e2d\u5cf6\u307f\u3086\u304d");
  add_category("J-Pop");
  // A wide title, an artist typed in another form of the same key, and accents typed
  // after their letters (as some keyboards and pastes send them).
  vt->type("\u6642\u4ee3 Cafe\u0301").keys({k::Enter}).type("\u4e2d\u5cf6\u307f\u3086\u304d");
  vt->keys({k::Enter}).type("j-pop").keys({k::Enter}).type("CD");
  for (int i = 0; i < 6; ++i) vt->keys({k::Enter});
  vt->type("Ko\u0308ln, Ha\u030angul \u1112\u1161\u11ab").keys({k::Enter});
  ASSERT_TRUE(add(new_title(5)));
  EXPECT_EQ(outcome.done, engine::Done::Added);
  const TitleRecord t = stored(5);
  EXPECT_EQ(t.TITLE.str(), "\u6642\u4ee3 Caf\u00e9");
  EXPECT_EQ(t.ARTIST.str(), "\u4e2d\u5cf6\u307f\u3086\u304d");
  EXPECT_EQ(t.COMMENT.str(), "K\u00f6ln, H\u00e5ngul \ud55c");
  EXPECT_EQ(vt->beeps(), 0);
}

TEST_F(TitleFormTest, WideCharactersShowCellByCellInTheirFields) {
  add_artist("\u4e2d\u5cf6\u307f\u3086\u304d");
  const std::string twenty_one = "\u4e00\u4e8c\u4e09\u56db\u4e94\u516d\u4e03\u516b\u4e5d\u5341"
                                 "\u4e00\u4e8c\u4e09\u56db\u4e94\u516d\u4e03\u516b\u4e5d\u5341"
                                 "\u4e00";
  const int32_t rec = add_title(twenty_one, 6, "\u4e2d\u5cf6\u307f\u3086\u304d", "Rock", "CD");
  vt->keys({VT::kSnapshot, k::Esc});
  ASSERT_TRUE(change(rec));
  const int top = find_row("Titles") - 1;
  ASSERT_GT(top, 0);
  const int left = find_col(top + 1, "Titles") - 27;
  const int col = left + 14;  // the entries' first column
  std::u32string expect;
  for (char32_t c : std::u32string(U"\u4e00\u4e8c\u4e09\u56db\u4e94\u516d\u4e03\u516b\u4e5d\u5341"))
    expect += std::u32string(1, c) + kSecondHalf;
  // 20 of the 21 characters fill the 40 cells of the title; the frame stays where it is.
  EXPECT_EQ(cell_chars(top + 6, col, 40), expect + expect);
  EXPECT_EQ(cell_chars(top + 6, col + 40, 5), U"    \u2551");
  EXPECT_EQ(cell_chars(top + 7, col, 12),
            std::u32string(U"\u4e2d") + kSecondHalf + U"\u5cf6" + kSecondHalf + U"\u307f" +
                kSecondHalf + U"\u3086" + kSecondHalf + U"\u304d" + kSecondHalf + U"  ");
  EXPECT_EQ(cells(top + 7, left + 5, 7), "Artist:") << "the labels keep their places";
  EXPECT_EQ(cells(top + 9, left + 4, 9), "Category:");
}

TEST_F(TitleFormTest, TitleIsRequired) {
  vt->keys({k::Enter, VT::kSnapshot});
  EXPECT_FALSE(add(new_title()));
  EXPECT_EQ(cat.titles.records(), 0);
  const int row = find_row("Title:");
  ASSERT_NE(row, 0);
  EXPECT_EQ(vt->cursor_row(), row) << "the cursor stays in the blank title";
}

TEST_F(TitleFormTest, ShowsTheFormInAddMode) {
  EXPECT_FALSE(add(new_title()));
  const int top = find_row("Titles") - 1;  // the window's first row
  ASSERT_GT(top, 0);
  const int left = find_col(top + 1, "Titles") - 27;
  EXPECT_EQ(cells(top + 4, left + 15, 30), "     Record will be Added     ");
  EXPECT_EQ(colors(top + 4, left + 20), (ui::Colors{14, 1})) << "the message is yellow on blue";
  EXPECT_EQ(cells(top + 20, left + 9, 42), "              [ F1 - Help ]               ");
  EXPECT_EQ(cells(top + 6, left + 6, 6), "Title:");
  EXPECT_EQ(colors(top + 6, left + 6), (ui::Colors{11, 1})) << "labels are light cyan on blue";
  EXPECT_EQ(cells(top + 13, left + 28, 13), "Source Media:");
  EXPECT_EQ(cells(top + 11, left + 34, 18), "None B C Dbx HxPro");
}

TEST_F(TitleFormTest, UnknownArtistOpensThePickerAndEscKeepsTheField) {
  vt->type("T").keys({k::Enter}).type("Nobody").keys({k::Enter, VT::kSnapshot, k::Esc});
  vt->keys({k::Home, k::Del, k::Del, k::Del, k::Del, k::Del, k::Del}).type("Artist");
  vt->keys({k::Enter}).type("Rock").keys({k::Enter}).type("CD");
  for (int i = 0; i < 7; ++i) vt->keys({k::Enter});
  ASSERT_TRUE(add(new_title()));
  ASSERT_GE(vt->snapshots().size(), 1u);
  bool picker = false;
  for (int r = 1; r <= 25; ++r) picker = picker || VT::text(vt->snapshots()[0], r).find("Artists") != std::string::npos;
  EXPECT_TRUE(picker) << "the artist list opened as a picker";
  EXPECT_EQ(stored(1).ARTIST.str(), "Artist");
}

TEST_F(TitleFormTest, PickedArtistIsCopiedIntoTheForm) {
  add_artist("Abba");
  add_artist("Zappa");
  vt->type("T").keys({k::Enter}).type("Ar").keys({k::Enter, k::Enter});
  vt->type("Rock").keys({k::Enter}).type("CD");
  for (int i = 0; i < 7; ++i) vt->keys({k::Enter});
  ASSERT_TRUE(add(new_title()));
  EXPECT_EQ(stored(1).ARTIST.str(), "Artist");
}

TEST_F(TitleFormTest, RepeatedTitleNumberIsRefusedOnTheMessageLine) {
  add_title("Existing", 1, "Artist", "Rock", "CD");
  vt->type("New").keys({k::Enter}).type("Artist").keys({k::Enter}).type("Rock");
  vt->keys({k::Enter}).type("CD");
  for (int i = 0; i < 7; ++i) vt->keys({k::Enter});
  EXPECT_FALSE(add(new_title(1)));
  EXPECT_NE(find_row("CREATES DUPLICATE KEY"), 0);
  EXPECT_EQ(vt->cursor_row(), find_row("Title:"));
  EXPECT_EQ(cat.titles.records(), 1);
  EXPECT_EQ(titles_in_order(), std::vector<std::string>{"Existing"});
}

TEST_F(TitleFormTest, WriteErrorShowsTheStopBox) {
  const int32_t recno = add_title("Gone", 1, "Artist", "Rock", "CD");
  const TitleRecord gone = load(recno);
  ASSERT_TRUE(cat.titles.remove(recno).ok());  // the title vanishes while the form is open
  for (int i = 0; i < 10; ++i) vt->keys({k::Enter});
  vt->keys({VT::kSnapshot, k::Enter});
  ASSERT_TRUE(form(engine::Mode::Change, gone, recno));
  const auto& g = vt->snapshots().at(0);
  bool shown = false;
  for (int r = 1; r <= 25; ++r) {
    const std::string t = VT::text(g, r);
    shown = shown || (t.find("Error: ") != std::string::npos &&
                      t.find(" Changing KVTITLE") != std::string::npos);
  }
  EXPECT_TRUE(shown);
  EXPECT_EQ(outcome.done, engine::Done::Failed) << "continuing closes the form, nothing stored";
  EXPECT_EQ(cat.titles.records(), 0);
}

TEST_F(TitleFormTest, DeleteAsksAndRemovesTheTitleWithItsSongs) {
  add_title("Four", 4);
  const int32_t five = add_title("Five", 5);
  add_title("Six", 6);
  for (int n : {4, 5, 6}) {
    for (int s = 1; s <= 3; ++s) add_song(n, s, "Song");
  }
  vt->keys({'x', VT::kSnapshot, k::Enter});
  ASSERT_TRUE(remove(five));
  EXPECT_EQ(outcome.done, engine::Done::Deleted);
  EXPECT_EQ(outcome.record.TITLE.str(), "Five") << "the title as it was";
  ASSERT_EQ(vt->snapshots().size(), 1u);
  bool asked = false;
  for (int r = 1; r <= 25; ++r) {
    asked = asked || VT::text(vt->snapshots()[0], r).find("Press Enter to Delete") != std::string::npos;
  }
  EXPECT_TRUE(asked);
  EXPECT_GE(vt->beeps(), 1) << "a letter at the confirmation only beeps";
  EXPECT_EQ(titles_in_order(), (std::vector<std::string>{"Four", "Six"}));
  EXPECT_EQ(songs_of(5), 0);
  EXPECT_EQ(songs_of(4), 3);
  EXPECT_EQ(songs_of(6), 3);
}

TEST_F(TitleFormTest, EscOrUpAtTheDeleteConfirmationLeaveWithoutDeleting) {
  const int32_t recno = add_title("Stays", 1);
  add_song(1, 1, "Song");
  for (int key : {k::Esc, k::Up}) {
    vt->keys({key});
    ASSERT_TRUE(remove(recno));
    EXPECT_TRUE(outcome.abandoned()) << key;
    EXPECT_EQ(cat.titles.records(), 1);
    EXPECT_EQ(cat.songs.records(), 1);
  }
}

TEST_F(TitleFormTest, DeletingATitleWithoutSongs) {
  const int32_t recno = add_title("Alone", 2);
  add_song(1, 1, "Other");
  vt->keys({k::Enter});
  ASSERT_TRUE(remove(recno));
  EXPECT_EQ(outcome.done, engine::Done::Deleted);
  EXPECT_EQ(cat.titles.records(), 0);
  EXPECT_EQ(cat.songs.records(), 1);
}

TEST_F(TitleFormTest, F2OpensTheSongsOnlyWhenNotAdding) {
  vt->keys({k::F2});
  EXPECT_FALSE(add(new_title()));
  EXPECT_EQ(find_row("Total Length:"), 0);

  const int32_t recno = add_title("Songs", 3, "Artist", "Rock", "CD");
  add_song(3, 1, "First", 345);
  vt->keys({k::Enter, k::F2, VT::kSnapshot, k::Esc});
  EXPECT_FALSE(change(recno));
  const auto& s = vt->snapshots();
  ASSERT_GE(s.size(), 2u);
  bool list = false;
  for (int r = 1; r <= 25; ++r) list = list || VT::text(s[s.size() - 2], r).find("Total Length:") != std::string::npos;
  EXPECT_TRUE(list);
  EXPECT_EQ(vt->cursor_row(), find_row("Artist:")) << "the form goes on at the same field";
}

// What the user typed on the form survives the song list (whose song form reads the title
// again) and is what the form writes: a field already completed, and the one F2 left.
TEST_F(TitleFormTest, TypedValuesSurviveTheSongListAndAreWritten) {
  const std::vector<int> leave = {k::Esc};
  const std::vector<int> add = {k::Ins, k::Enter, 'S', 'o', 'n', 'g', k::Enter, k::Enter,
                                k::Enter, k::Enter, k::Esc};
  struct Case {
    const char* name;
    bool completed;  // the title was completed before F2
    std::vector<int> in_list;
    int songs;
  } cases[] = {
      {"completed, list left at once", true, leave, 1},
      {"completed, a song added", true, add, 2},
      {"still edited, list left at once", false, leave, 1},
      {"still edited, a song added", false, add, 2},
  };
  int32_t number = 10;
  for (const auto& c : cases) {
    const int32_t recno = add_title("Old Title", ++number, "Artist", "Rock", "CD");
    add_song(number, 1, "First", 345);
    vt->keys({k::End});
    for (int i = 0; i < 9; ++i) vt->keys({k::Backspace});
    vt->type("New Title");
    if (c.completed) vt->keys({k::Enter});
    vt->keys({k::F2}).keys(c.in_list).keys({VT::kSnapshot});
    for (int i = 0; i < (c.completed ? 9 : 10); ++i) vt->keys({k::Enter});
    ASSERT_TRUE(change(recno)) << c.name;
    EXPECT_NE(find_row("New Title"), 0) << c.name << ": the form still shows the typed title";
    EXPECT_EQ(outcome.done, engine::Done::Changed) << c.name;
    EXPECT_EQ(outcome.record.TITLE.str(), "New Title") << c.name;
    EXPECT_EQ(stored(number).TITLE.str(), "New Title") << c.name;
    EXPECT_EQ(songs_of(number), c.songs) << c.name;
  }
}

// A picker left without a choice keeps what was typed, also after a delete tried there
// was refused (its in-use test reads the stored title back into the buffer).
TEST_F(TitleFormTest, TypedValuesSurviveAnAbandonedPickerAfterARefusedDelete) {
  add_artist("Beatles");
  add_title("Other", 2, "Beatles", "Rock", "CD");
  const int32_t recno = add_title("Old Title", 3, "Artist", "Rock", "CD");
  vt->keys({k::End});
  for (int i = 0; i < 9; ++i) vt->keys({k::Backspace});
  vt->type("New Title").keys({k::Enter, k::End});
  for (int i = 0; i < 6; ++i) vt->keys({k::Backspace});
  // Not in the table: the picker opens on its last page; Del of Beatles is refused.
  vt->type("Nobody").keys({k::Enter, k::Del, VT::kSnapshot, k::Enter, k::Esc, VT::kSnapshot});
  vt->keys({k::End});
  for (int i = 0; i < 6; ++i) vt->keys({k::Backspace});
  vt->type("Artist");
  for (int i = 0; i < 9; ++i) vt->keys({k::Enter});
  ASSERT_TRUE(change(recno));
  ASSERT_EQ(vt->snapshots().size(), 2u);
  const auto shows = [](const ui::Grid& g, const std::string& text) {
    for (int r = 1; r <= ui::kRows; ++r)
      if (VT::text(g, r).find(text) != std::string::npos) return true;
    return false;
  };
  EXPECT_TRUE(shows(vt->snapshots()[0], "Cannot DELETE; Record in Use"));
  EXPECT_TRUE(shows(vt->snapshots()[1], "New Title")) << "the typed title is still shown";
  EXPECT_TRUE(shows(vt->snapshots()[1], "Nobody")) << "the typed artist is still shown";
  const TitleRecord t = stored(3);
  EXPECT_EQ(t.TITLE.str(), "New Title");
  EXPECT_EQ(t.ARTIST.str(), "Artist");
  EXPECT_EQ(cat.artists.records(), 2) << "nothing was deleted";
}

// A medium renamed in the medium picker that one medium field opened is renamed on the
// open form too, in both medium fields, as it is in the stored titles: the final check
// then finds both and writes without opening the picker again.
TEST_F(TitleFormTest, AMediumRenamedInEitherMediumPickerShowsRenamedInBothFields) {
  // Each case starts from the same media: CD, Cassete and LP.
  const auto fresh_media = [this] {
    for (const char* m : {"Cassete", "Cassette", "LP", "Vinyl"}) {
      MediaRecord entry;
      entry.MEDIA = m;
      if (cat.media.get(MediaRecord::MEDIA_KEY, entry).ok()) {
        ASSERT_TRUE(cat.media.remove(cat.media.pointer()).ok()) << m;
      }
    }
    add_media("Cassete");
    add_media("LP");
  };
  const struct {
    const char* name;
    bool adding;       // a new title: no stored title is renamed, so no count to confirm
    bool from_source;  // the picker opens for the source medium, else for the medium
    const char* from;  // the entry renamed in the picker
    const char* to;
    const char* chosen;  // the entry then picked, found by the locator
    const char* media;   // the form and the stored title afterwards
    const char* source;
  } cases[] = {
      {"the medium renamed from the source picker", false, true, "Cassete", "Cassette", "LP",
       "Cassette", "LP"},
      {"the source renamed from the medium picker", false, false, "LP", "Vinyl", "Cas",
       "Cassete", "Vinyl"},
      {"a new title's medium renamed from the source picker", true, true, "Cassete",
       "Cassette", "LP", "Cassette", "LP"},
  };
  int32_t number = 0;
  for (const auto& c : cases) {
    fresh_media();
    ++number;
    TitleRecord title = new_title(number);
    int32_t recno = 0;
    if (c.adding) {
      vt->type("New").keys({k::Enter}).type("Artist").keys({k::Enter}).type("Rock");
      vt->keys({k::Enter}).type("Cassete").keys({k::Enter, k::Enter, k::Enter});
    } else {
      recno = add_title("Stored", number, "Artist", "Rock", "Cassete");
      title = load(recno);
      title.TAPE_SOURCE = "LP";
      ASSERT_TRUE(cat.titles.put(recno, title).ok());
      for (int i = 0; i < (c.from_source ? 6 : 3); ++i) vt->keys({k::Enter});
    }
    // A value the table does not hold opens the picker; there the bar goes to the entry
    // by the locator, Ctrl-Enter opens it and the new name replaces the old one.
    vt->type("Cas").keys({k::Enter}).type(std::string(c.from).substr(0, 2));
    vt->keys({k::CtrlEnter, k::End});
    for (std::size_t i = 0; i < std::string(c.from).size(); ++i) vt->keys({k::Backspace});
    vt->type(c.to).keys({k::Enter});
    if (!c.adding) vt->keys({' '});  // the count of titles changed waits a key
    vt->type(c.chosen).keys({k::Enter, VT::kSnapshot});
    for (int i = 0; i < (c.from_source ? 3 : 6); ++i) vt->keys({k::Enter});
    ASSERT_TRUE(form(c.adding ? engine::Mode::Add : engine::Mode::Change, title, recno))
        << c.name << ": the final check opened a picker again";
    EXPECT_EQ(outcome.done, c.adding ? engine::Done::Added : engine::Done::Changed) << c.name;

    const int top = find_row("Titles") - 1;  // in the snapshot taken back on the form
    ASSERT_GT(top, 0) << c.name;
    const int left = find_col(top + 1, "Titles") - 27;
    EXPECT_EQ(trim_right(cells(top + 9, left + 45, 10)), c.media) << c.name;
    EXPECT_EQ(trim_right(cells(top + 13, left + 43, 10)), c.source) << c.name;
    const TitleRecord t = stored(number);
    EXPECT_EQ(t.MEDIA.str(), c.media) << c.name;
    EXPECT_EQ(t.TAPE_SOURCE.str(), c.source) << c.name;
  }
}

}  // namespace
}  // namespace kv::titles
