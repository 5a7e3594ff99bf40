// Terminal byte sequences to key codes.
#include "ui/key_decoder.hpp"

#include <gtest/gtest.h>

#include "ui/keys.hpp"

namespace kv::ui {
namespace {

// Checks how decode_key() turns the bytes read so far into one key and the number of bytes it
// used. Its flag says that no more bytes will come. Length 0 asks for more input, while key 0 with
// a length above 0 marks bytes to drop. A reader therefore advances by the length and calls again
// with the rest, as the last test does.
TEST(KeyDecoder, SequencesOfTheCommonTerminals) {
  struct Case {
    std::string bytes;
    int key;
  } cases[] = {
      {"\x1b[A", key::Up}, {"\x1bOB", key::Down}, {"\x1b[C", key::Right},
      {"\x1b[1;5D", key::Left}, {"\x1b[5~", key::PgUp}, {"\x1b[6~", key::PgDn},
      {"\x1b[5;5~", key::CtrlPgUp}, {"\x1b[6;5~", key::CtrlPgDn}, {"\x1b[5^", key::CtrlPgUp},
      {"\x1b[1;5H", key::CtrlPgUp}, {"\x1b[1;5F", key::CtrlPgDn},  // Ctrl-Home, Ctrl-End
      {"\x1b[H", key::Home}, {"\x1bOH", key::Home}, {"\x1b[1~", key::Home},
      {"\x1b[F", key::End}, {"\x1b[4~", key::End}, {"\x1b[2~", key::Ins}, {"\x1b[3~", key::Del},
      {"\x7f", key::Backspace}, {"\x08", key::Backspace}, {"\r", key::Enter},
      {"\x1bOM", key::Enter}, {"\t", key::Tab}, {"\x1b[Z", key::ShiftTab},
      {"\x1bOP", key::F1}, {"\x1b[11~", key::F1}, {"\x1b[[A", key::F1}, {"\x1bOS", key::F4},
      {"\x1b[15~", key::F5}, {"\x1b[17~", key::F6}, {"\x1b[21~", key::F10},
      {"\n", key::CtrlEnter}, {"\x1b[27;5;13~", key::CtrlEnter}, {"\x1b[13;5u", key::CtrlEnter},
      {"\x18", key::CtrlEsc}, {"\x1b[27;5;27~", key::CtrlEsc}, {"\x1b[27;5u", key::CtrlEsc},
      {"a", 'a'}, {"\xc3\xa9", 0xE9}, {"\xe2\x82\xac", key::CharBase + 0x20AC},
      {"\x01", 1},
  };
  for (const auto& c : cases) {
    // With the flag false, a complete sequence must be recognised without waiting for another
    // byte.
    const DecodedKey d = decode_key(c.bytes, false);
    EXPECT_EQ(d.key, c.key) << testing::PrintToString(c.bytes);
    // A shorter length would leave the tail of the sequence to be read as typed characters.
    EXPECT_EQ(d.length, c.bytes.size()) << testing::PrintToString(c.bytes);
  }
}

TEST(KeyDecoder, WaitsForTheRestOfASequence) {
  for (const std::string partial : {"\x1b", "\x1b[", "\x1b[5;", "\x1bO", "\xe2\x82", "\x1b[["}) {
    EXPECT_EQ(decode_key(partial, false).length, 0u) << testing::PrintToString(partial);
    // When no more bytes come, it is Esc (and the rest is read as typed).
    const DecodedKey d = decode_key(partial, true);
    EXPECT_EQ(d.length, 1u);
    // A cut UTF-8 character has no key to fall back on, so its first byte is dropped with key 0.
    EXPECT_EQ(d.key, partial[0] == '\x1b' ? key::Esc : 0);
  }
}

TEST(KeyDecoder, OneKeyAtATimeAndUnknownSequencesDropped) {
  // Up takes three bytes, then comes 'x'. The unknown sequence yields no key, Esc before 'q'
  // stands alone, and the invalid byte 0xFF is dropped.
  const std::string typed = "\x1b[Ax\x1b[99~\x1bq\xff";
  std::vector<int> keys;
  for (std::size_t pos = 0; pos < typed.size();) {
    const DecodedKey d = decode_key(std::string_view(typed).substr(pos), true);
    // A length of 0 would keep this loop at the same position for ever.
    ASSERT_GT(d.length, 0u);
    pos += d.length;
    if (d.key) keys.push_back(d.key);
  }
  EXPECT_EQ(keys, (std::vector<int>{key::Up, 'x', key::Esc, 'q'}));
}

}  // namespace
}  // namespace kv::ui
