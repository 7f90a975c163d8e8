#include "platform/console/terminal/key_decoder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

#include "platform/console/terminal/terminfo_keys.h"
#include "support/scoped_environment.h"

namespace zeb {
namespace {

constexpr double kWaitMs = 40;

std::string Printable(const std::string& bytes) {
  std::string out;
  for (const char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    if (b == 0x1b) {
      out += "ESC ";
    } else if (b < 0x20 || b >= 0x7f) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02x ", b);
      out += hex;
    } else {
      out += c;
    }
  }
  return out;
}

// Feeds the bytes in reads split at the given positions, then lets the
// Esc wait run out.
std::vector<KeyCode> Decode(const std::string& bytes, const std::vector<size_t>& splits = {}) {
  static const KeyDecoder fresh(kWaitMs);
  KeyDecoder decoder = fresh;
  std::vector<KeyCode> keys;
  size_t from = 0;
  for (const size_t at : splits) {
    decoder.Feed(std::string_view(bytes).substr(from, at - from), keys);
    from = at;
  }
  decoder.Feed(std::string_view(bytes).substr(from), keys);
  decoder.Timeout(kWaitMs, keys);
  EXPECT_FALSE(decoder.Holding());
  return keys;
}

struct DecoderCase {
  std::string bytes;
  std::vector<KeyCode> keys;
};

const KeyCode F1 = FunctionKey(1), F2 = FunctionKey(2), F3 = FunctionKey(3), F4 = FunctionKey(4),
              F5 = FunctionKey(5), F6 = FunctionKey(6), F7 = FunctionKey(7), F8 = FunctionKey(8),
              F9 = FunctionKey(9), F10 = FunctionKey(10);

const std::vector<DecoderCase>& Cases() {
  static const std::vector<DecoderCase> cases = {
      // Function keys: xterm and tmux, rxvt and VT220, the Linux console.
      {"\x1bOP\x1bOQ\x1bOR\x1bOS", {F1, F2, F3, F4}},
      {"\x1b[11~\x1b[12~\x1b[13~\x1b[14~\x1b[15~", {F1, F2, F3, F4, F5}},
      {"\x1b[17~\x1b[18~\x1b[19~\x1b[20~\x1b[21~", {F6, F7, F8, F9, F10}},
      {"\x1b[[A\x1b[[B\x1b[[C\x1b[[D\x1b[[E", {F1, F2, F3, F4, F5}},
      // Cursor keys, normal and application mode.
      {"\x1b[A\x1b[B\x1b[C\x1b[D", {kKeyUp, kKeyDown, kKeyRight, kKeyLeft}},
      {"\x1bOA\x1bOB\x1bOC\x1bOD", {kKeyUp, kKeyDown, kKeyRight, kKeyLeft}},
      // Home and End in all their forms; Ins, Del; Shift-Tab.
      {"\x1bOH\x1b[H\x1b[1~\x1b[7~", {kKeyHome, kKeyHome, kKeyHome, kKeyHome}},
      {"\x1bOF\x1b[F\x1b[4~\x1b[8~", {kKeyEnd, kKeyEnd, kKeyEnd, kKeyEnd}},
      {"\x1b[2~\x1b[3~\x1b[Z", {kKeyIns, kKeyDel, kKeyShiftTab}},
      // Ctrl with Left, Right and End: xterm's modifier forms, old xterm, rxvt.
      {"\x1b[1;5D\x1b[1;5C\x1bO5D\x1bO5C", {kKeyCtrlLeft, kKeyCtrlRight, kKeyCtrlLeft, kKeyCtrlRight}},
      {"\x1bOd\x1bOc", {kKeyCtrlLeft, kKeyCtrlRight}},
      {"\x1b[1;5F\x1b[8^\x1b[4;5~\x1b[4^", {kKeyCtrlEnd, kKeyCtrlEnd, kKeyCtrlEnd, kKeyCtrlEnd}},
      // Other modifier forms give the DOS codes of the enhanced keyboard.
      {"\x1b[1;2P\x1b[15;5~\x1b[21;3~", {kExtended + 84, kExtended + 98, kExtended + 113}},
      {"\x1b[1;3D\x1b[1;2A\x1b[3;5~", {kExtended + 155, kKeyUp, kExtended + 147}},
      // Alt-c and Alt-r: ESC prefix (meta sends escape) and 8-bit meta bytes.
      {"\x1b" "c\x1b" "C\x1br\x1bR", {kKeyAltC, kKeyAltC, kKeyAltR, kKeyAltR}},
      {"\xe3", {kKeyAltC}},
      {"\xe3x\xf2", {kKeyAltC, 'x', kKeyAltR}},
      // Enter, Tab, Backspace; a lone Esc; a double Esc.
      {"\r\n\t\x7f\x08", {kKeyEnter, kKeyEnter, kKeyTab, kKeyBackspace, kKeyBackspace}},
      {"\x1b", {kKeyEsc}},
      {"\x1b\x1b", {kKeyEsc, kKeyEsc}},
      {"\x1b\x1b[A", {kKeyEsc, kKeyUp}},
      // UTF-8 characters become code page 437 bytes; what it lacks is dropped.
      {"a\xc3\xa9Z", {'a', 130, 'Z'}},
      {"\xc3\x87\xc2\xbd\xe2\x96\x88\xe2\x82\xac!", {128, 171, 219, '!'}},
      {"\xf0\x9f\x98\x80x", {'x'}},
      // Unknown escape sequences vanish whole instead of typing their bytes.
      {"\x1b[99~x\x1b[200~y\x1bOzw", {'x', 'y', 'w'}},
      {"\x1b[[Zq", {'q'}},
      // A sequence cut short by the end of the wait: its bytes as keys.
      {"\x1b[1;", {kKeyEsc, '[', '1', ';'}},
      {"\x1bO", {kExtended + 24}},  // Alt-O
      // Keys mixed with text.
      {"ab\x1b[Acd\x1bOP", {'a', 'b', kKeyUp, 'c', 'd', F1}},
  };
  return cases;
}

TEST(KeyDecoder, DecodesEveryFormInOneRead) {
  for (const DecoderCase& c : Cases()) {
    EXPECT_EQ(Decode(c.bytes), c.keys) << "With input: " << Printable(c.bytes);
  }
}

TEST(KeyDecoder, PartialSequencesSurviveAcrossReads) {
  for (const DecoderCase& c : Cases()) {
    for (size_t at = 1; at < c.bytes.size(); ++at) {
      EXPECT_EQ(Decode(c.bytes, {at}), c.keys) << "With input: " << Printable(c.bytes) << " split at " << at;
    }
    std::vector<size_t> every_byte;
    for (size_t at = 1; at < c.bytes.size(); ++at) every_byte.push_back(at);
    EXPECT_EQ(Decode(c.bytes, every_byte), c.keys) << "With input byte by byte: " << Printable(c.bytes);
  }
}

TEST(KeyDecoder, LoneEscArrivesOnlyOnceTheWaitIsOver) {
  KeyDecoder decoder(kWaitMs);
  std::vector<KeyCode> keys;
  decoder.Feed("\x1b", keys);
  EXPECT_TRUE(keys.empty());
  EXPECT_TRUE(decoder.Holding());
  decoder.Timeout(kWaitMs / 2, keys);
  EXPECT_TRUE(keys.empty());
  EXPECT_DOUBLE_EQ(decoder.WaitLeftMs(), kWaitMs / 2);
  decoder.Timeout(kWaitMs / 2, keys);
  EXPECT_EQ(keys, std::vector<KeyCode>{kKeyEsc});
  EXPECT_FALSE(decoder.Holding());
}

TEST(KeyDecoder, TheRestOfASequenceWithinTheWaitCompletesIt) {
  KeyDecoder decoder(kWaitMs);
  std::vector<KeyCode> keys;
  decoder.Feed("\x1b[1;", keys);
  decoder.Timeout(kWaitMs - 1, keys);
  decoder.Feed("5", keys);
  decoder.Timeout(kWaitMs - 1, keys);  // each new byte starts the wait again
  decoder.Feed("D", keys);
  EXPECT_EQ(keys, std::vector<KeyCode>{kKeyCtrlLeft});
}

TEST(KeyDecoder, EscThenALetterAfterTheWaitAreTwoKeys) {
  KeyDecoder decoder(kWaitMs);
  std::vector<KeyCode> keys;
  decoder.Feed("\x1b", keys);
  decoder.Timeout(kWaitMs, keys);
  decoder.Feed("c", keys);
  EXPECT_EQ(keys, (std::vector<KeyCode>{kKeyEsc, 'c'}));
}

TEST(KeyDecoder, AddedSequencesJoinTheTable) {
  KeyDecoder decoder(kWaitMs);
  decoder.Add("\x1b[99z", FunctionKey(7));
  decoder.Add("\x1bOP", FunctionKey(9));  // replaces the standard meaning
  std::vector<KeyCode> keys;
  decoder.Feed("\x1b[99z\x1bOP", keys);
  EXPECT_EQ(keys, (std::vector<KeyCode>{FunctionKey(7), FunctionKey(9)}));
}

TEST(KeyDecoder, EscapeWaitHonoursEscdelay) {
  EXPECT_EQ(EscapeWaitMs(nullptr), 40);
  EXPECT_EQ(EscapeWaitMs("25"), 25);
  EXPECT_EQ(EscapeWaitMs("0"), 40);
  EXPECT_EQ(EscapeWaitMs("fast"), 40);
}

std::optional<KeyCode> TerminfoKey(const std::vector<KeySequence>& sequences, const std::string& bytes) {
  for (const KeySequence& s : sequences) {
    if (s.bytes == bytes) return s.key;
  }
  return std::nullopt;
}

TEST(TerminfoKeys, ReadsTheKeysOfTheTerminalDescription) {
  {
    const testing::ScopedEnvironment term("TERM", "linux");
    const auto sequences = TerminfoKeySequences();
    ASSERT_FALSE(sequences.empty()) << "no terminfo entry for linux";
    EXPECT_EQ(TerminfoKey(sequences, "\x1b[[A"), FunctionKey(1));
    EXPECT_EQ(TerminfoKey(sequences, "\x1b[21~"), FunctionKey(10));
    EXPECT_EQ(TerminfoKey(sequences, "\x1b[1~"), kKeyHome);
  }
  {
    const testing::ScopedEnvironment term("TERM", "xterm");
    const auto sequences = TerminfoKeySequences();
    ASSERT_FALSE(sequences.empty()) << "no terminfo entry for xterm";
    EXPECT_EQ(TerminfoKey(sequences, "\x1bOP"), FunctionKey(1));
    EXPECT_EQ(TerminfoKey(sequences, "\x1b[Z"), kKeyShiftTab);
    EXPECT_EQ(TerminfoKey(sequences, "\x1b[1;5D"), kKeyCtrlLeft);  // kLFT5
  }
  {
    const testing::ScopedEnvironment term("TERM", "no-such-terminal-here");
    EXPECT_TRUE(TerminfoKeySequences().empty());
  }
}

}  // namespace
}  // namespace zeb
