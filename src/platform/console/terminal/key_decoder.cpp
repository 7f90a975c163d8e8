#include "platform/console/terminal/key_decoder.h"

#include <algorithm>
#include <cstdlib>

#include "platform/text/cp437.h"

namespace zeb {

namespace {

constexpr char kEsc = '\x1b';
// An unknown escape sequence longer than this is taken for typed bytes.
constexpr size_t kLongestUnknownSequence = 32;

/// A key that terminals send in several forms, with the DOS scan codes of
/// the key alone and held with Shift, Ctrl or Alt (enhanced keyboard codes).
/// A combination without a DOS code of its own gives the plain key.
struct BaseKey {
  int plain, shift, ctrl, alt;
};

constexpr BaseKey kUp{72, 72, 141, 152}, kDown{80, 80, 145, 160}, kLeft{75, 75, 115, 155},
    kRight{77, 77, 116, 157}, kHome{71, 71, 119, 151}, kEnd{79, 79, 117, 159},
    kPageUp{73, 73, 132, 153}, kPageDown{81, 81, 118, 161}, kIns{82, 82, 146, 162},
    kDel{83, 83, 147, 163};

constexpr BaseKey Fn(int n) {
  return n <= 10 ? BaseKey{58 + n, 83 + n, 93 + n, 103 + n}
                 : BaseKey{122 + n, 124 + n, 126 + n, 128 + n};  // F11 133, F12 134
}

/// xterm's modifier parameter m: m - 1 holds Shift 1, Alt 2, Ctrl 4 (Meta 8
/// counts as Alt). Ctrl wins over Alt, Alt over Shift.
KeyCode Modified(const BaseKey& key, int m) {
  const int bits = m - 1;
  if (bits & 4) return kExtended + key.ctrl;
  if (bits & 10) return kExtended + key.alt;
  if (bits & 1) return kExtended + key.shift;
  return kExtended + key.plain;
}

/// Keys sent as ESC [ letter, ESC O letter and ESC [1;m letter.
struct LetterKey {
  char final;
  BaseKey key;
};
constexpr LetterKey kLetterKeys[] = {
    {'A', kUp},  {'B', kDown}, {'C', kRight}, {'D', kLeft}, {'H', kHome},
    {'F', kEnd}, {'P', Fn(1)}, {'Q', Fn(2)},  {'R', Fn(3)}, {'S', Fn(4)},
};

/// Keys sent as ESC [ n ~ and ESC [ n ; m ~ (VT220 and xterm), with rxvt's
/// ESC [ n ^ for Ctrl and ESC [ n $ for Shift.
struct TildeKey {
  int number;
  BaseKey key;
};
constexpr TildeKey kTildeKeys[] = {
    {1, kHome},   {2, kIns},     {3, kDel},     {4, kEnd},     {5, kPageUp},  {6, kPageDown},
    {7, kHome},   {8, kEnd},     {11, Fn(1)},   {12, Fn(2)},   {13, Fn(3)},   {14, Fn(4)},
    {15, Fn(5)},  {17, Fn(6)},   {18, Fn(7)},   {19, Fn(8)},   {20, Fn(9)},   {21, Fn(10)},
    {23, Fn(11)}, {24, Fn(12)},
};

// The scan codes of the letters A-Z on the PC keyboard (Alt-A is 0 and 30).
constexpr int kLetterScan[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                 49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};

bool IsLetter(unsigned char c) { return (c | 0x20) >= 'a' && (c | 0x20) <= 'z'; }

/// An 8-bit meta byte (a letter with bit 7 set) is Alt and that letter.
KeyCode MetaKey(unsigned char byte) { return AltLetterKey(static_cast<char>(byte & 0x7F)); }

/// The length of a UTF-8 sequence from its lead byte; 0 for a byte that
/// cannot lead one.
size_t Utf8Length(unsigned char lead) {
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

bool IsContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

}  // namespace

KeyCode AltLetterKey(char letter) {
  const auto c = static_cast<unsigned char>(letter);
  return IsLetter(c) ? kExtended + kLetterScan[(c | 0x20) - 'a'] : kNoKey;
}

double EscapeWaitMs(const char* escdelay) {
  constexpr double kDefaultMs = 40;
  if (!escdelay || !*escdelay) return kDefaultMs;
  char* end = nullptr;
  const long ms = std::strtol(escdelay, &end, 10);
  if (*end || ms < 1 || ms > 10000) return kDefaultMs;
  return static_cast<double>(ms);
}

std::vector<KeySequence> StandardKeySequences() {
  const std::string csi = "\x1b[", ss3 = "\x1bO";
  std::vector<KeySequence> table;
  const auto add = [&](std::string bytes, KeyCode key) { table.push_back({std::move(bytes), key}); };
  for (const LetterKey& k : kLetterKeys) {
    add(csi + k.final, kExtended + k.key.plain);
    add(ss3 + k.final, kExtended + k.key.plain);
    for (int m = 2; m <= 16; ++m) {
      add(csi + "1;" + std::to_string(m) + k.final, Modified(k.key, m));
      add(ss3 + std::to_string(m) + k.final, Modified(k.key, m));  // older xterms
    }
  }
  for (const TildeKey& k : kTildeKeys) {
    const std::string n = std::to_string(k.number);
    add(csi + n + "~", kExtended + k.key.plain);
    add(csi + n + "^", kExtended + k.key.ctrl);
    add(csi + n + "$", kExtended + k.key.shift);
    for (int m = 2; m <= 16; ++m) add(csi + n + ";" + std::to_string(m) + "~", Modified(k.key, m));
  }
  // The Linux console's F1-F5.
  for (int n = 1; n <= 5; ++n) add(csi + "[" + static_cast<char>('A' + n - 1), FunctionKey(n));
  // rxvt: Ctrl with the cursor keys; Shift with them is the plain key.
  const std::pair<char, BaseKey> rxvt[] = {{'a', kUp}, {'b', kDown}, {'c', kRight}, {'d', kLeft}};
  for (const auto& [c, key] : rxvt) {
    add(ss3 + c, kExtended + key.ctrl);
    add(csi + c, kExtended + key.plain);
  }
  add(csi + "Z", kKeyShiftTab);
  add(ss3 + "M", kKeyEnter);  // Enter on the keypad in application mode
  return table;
}

KeyDecoder::KeyDecoder(double wait_ms, std::vector<KeySequence> sequences) : wait_ms_(wait_ms) {
  for (KeySequence& s : sequences) Add(s.bytes, s.key);
}

void KeyDecoder::Add(const std::string& bytes, KeyCode key) {
  if (bytes.empty() || key == kNoKey) return;
  table_[bytes] = key;
  longest_ = std::max(longest_, bytes.size());
}

bool KeyDecoder::Extendable(std::string_view bytes) const {
  // Every longer string that starts with these bytes sorts right after them.
  const auto it = table_.upper_bound(bytes);
  return it != table_.end() && it->first.size() > bytes.size() &&
         std::string_view(it->first).substr(0, bytes.size()) == bytes;
}

size_t KeyDecoder::StepEscape(bool flushing, KeyCode& key) const {
  const std::string_view p = pending_;
  if (p.size() == 1) {
    if (!flushing) return 0;
    key = kKeyEsc;
    return 1;
  }
  const auto second = static_cast<unsigned char>(p[1]);
  if (second == '[') {
    // ESC [, parameter bytes 0x20-0x3F, a final byte 0x40-0x7E (the Linux
    // console puts one more '[' first). A sequence the table does not know
    // is skipped whole, so that its bytes do not arrive as typed characters.
    size_t i = p.size() > 2 && p[2] == '[' ? 3 : 2;
    for (; i < p.size(); ++i) {
      const auto c = static_cast<unsigned char>(p[i]);
      if (c >= 0x40 && c <= 0x7E) return i + 1;
      if (c < 0x20 || c > 0x7E) break;  // not a sequence after all
    }
    if (i == p.size() && !flushing && p.size() < kLongestUnknownSequence) return 0;
    key = kKeyEsc;
    return 1;
  }
  if (second == 'O' && p.size() == 2 && !flushing) return 0;
  if (second == 'O' && p.size() >= 3) return 3;  // an SS3 key the table does not know
  if (IsLetter(second)) {
    key = AltLetterKey(static_cast<char>(second));
    return 2;
  }
  key = kKeyEsc;
  return 1;
}

size_t KeyDecoder::StepHighByte(bool flushing, KeyCode& key) const {
  const std::string_view p = pending_;
  const auto lead = static_cast<unsigned char>(p[0]);
  const size_t length = Utf8Length(lead);
  for (size_t i = 1; i < length; ++i) {
    if (i >= p.size()) {
      if (!flushing) return 0;
      key = MetaKey(lead);
      return 1;
    }
    if (!IsContinuation(static_cast<unsigned char>(p[i]))) {
      key = MetaKey(lead);
      return 1;
    }
  }
  if (length == 0) {
    key = MetaKey(lead);
    return 1;
  }
  size_t pos = 0;
  char32_t code_point = 0;
  if (DecodeUtf8(p.substr(0, length), pos, code_point)) {
    if (const auto byte = UnicodeToCp437(code_point)) key = *byte;
  }
  return length;
}

size_t KeyDecoder::Step(bool flushing, KeyCode& key) const {
  const std::string_view p = pending_;
  key = kNoKey;
  if (!flushing && Extendable(p)) return 0;
  for (size_t n = std::min(longest_, p.size()); n > 0; --n) {
    const auto it = table_.find(p.substr(0, n));
    if (it != table_.end()) {
      key = it->second;
      return n;
    }
  }
  const auto first = static_cast<unsigned char>(p[0]);
  if (first == kEsc) return StepEscape(flushing, key);
  if (first >= 0x80) return StepHighByte(flushing, key);
  switch (first) {
    case '\r':
    case '\n': key = kKeyEnter; break;
    case 127: key = kKeyBackspace; break;
    case 0: break;  // Ctrl-Space: no key of its own
    default: key = first;
  }
  return 1;
}

void KeyDecoder::Decode(bool flushing, std::vector<KeyCode>& keys) {
  while (!pending_.empty()) {
    KeyCode key = kNoKey;
    const size_t used = Step(flushing, key);
    if (used == 0) return;
    pending_.erase(0, used);
    if (key != kNoKey) keys.push_back(key);
  }
}

void KeyDecoder::Feed(std::string_view bytes, std::vector<KeyCode>& keys) {
  if (bytes.empty()) return;
  pending_ += bytes;
  waited_ms_ = 0;
  Decode(false, keys);
}

void KeyDecoder::Timeout(double elapsed_ms, std::vector<KeyCode>& keys) {
  if (pending_.empty()) return;
  waited_ms_ += elapsed_ms;
  if (waited_ms_ < wait_ms_) return;
  Decode(true, keys);
  waited_ms_ = 0;
}

double KeyDecoder::WaitLeftMs() const { return std::max(0.0, wait_ms_ - waited_ms_); }

}  // namespace zeb
