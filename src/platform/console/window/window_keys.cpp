#include "platform/console/window/window_keys.h"

#include <string_view>

namespace zeb {

namespace {

/// A named key's DOS scan codes alone and with Shift, Ctrl and Alt; 0: none.
struct ScanCodes {
  NamedKey named;
  int plain, shift, ctrl, alt;
};

constexpr ScanCodes kNamed[] = {
    {NamedKey::kUp, 72, 72, 141, 152},     {NamedKey::kDown, 80, 80, 145, 160},
    {NamedKey::kLeft, 75, 75, 115, 155},   {NamedKey::kRight, 77, 77, 116, 157},
    {NamedKey::kHome, 71, 71, 119, 151},   {NamedKey::kEnd, 79, 79, 117, 159},
    {NamedKey::kPageUp, 73, 73, 132, 153}, {NamedKey::kPageDown, 81, 81, 118, 161},
    {NamedKey::kInsert, 82, 82, 146, 162}, {NamedKey::kDelete, 83, 83, 147, 163},
    {NamedKey::kTab, 0, 15, 148, 165},
};

// The scan codes of the letters A-Z and of the digits 1-9, 0 with Alt.
constexpr int kLetterScan[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                 49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};
constexpr int kAltDigitScan = 120;  // Alt-1; Alt-0 is 129

ScanCodes FunctionScanCodes(int n) {  // n = 1-12
  if (n <= 10) return {NamedKey::kNone, 58 + n, 83 + n, 93 + n, 103 + n};
  return {NamedKey::kNone, 122 + n, 124 + n, 126 + n, 128 + n};  // F11 133, F12 134
}

/// Ctrl wins over Alt, Alt over Shift, as the BIOS has it.
int Pick(const ScanCodes& codes, const KeyPress& press) {
  if (press.ctrl) return codes.ctrl;
  if (press.alt) return codes.alt;
  if (press.shift) return codes.shift;
  return codes.plain;
}

int AltDigitScan(char digit) { return digit == '0' ? kAltDigitScan + 9 : kAltDigitScan + digit - '1'; }

}  // namespace

KeyCode DosKeyOfPress(const KeyPress& press) {
  switch (press.named) {
    case NamedKey::kEnter:
      return kKeyEnter;
    case NamedKey::kEscape:
      return kKeyEsc;
    case NamedKey::kBackspace:
      return kKeyBackspace;
    case NamedKey::kNone:
      break;
    default:
      if (press.named == NamedKey::kTab && !press.shift && !press.ctrl && !press.alt) return kKeyTab;
      if (press.named >= NamedKey::kF1 && press.named <= NamedKey::kF12)
        return kExtended +
               Pick(FunctionScanCodes(static_cast<int>(press.named) - static_cast<int>(NamedKey::kF1) + 1),
                    press);
      for (const ScanCodes& codes : kNamed)
        if (codes.named == press.named) return kExtended + Pick(codes, press);
      return kNoKey;
  }
  const char c = press.letter;
  const bool letter = c >= 'a' && c <= 'z', digit = c >= '0' && c <= '9';
  if (press.ctrl && letter) return c - 'a' + 1;
  if (press.alt && letter) return kExtended + kLetterScan[c - 'a'];
  if (press.alt && digit) return kExtended + AltDigitScan(c);
  return kNoKey;
}

bool PressOfDosKey(KeyCode key, KeyPress& press) {
  press = KeyPress{};
  switch (key) {
    case kKeyEnter:
      press.named = NamedKey::kEnter;
      return true;
    case kKeyEsc:
      press.named = NamedKey::kEscape;
      return true;
    case kKeyBackspace:
      press.named = NamedKey::kBackspace;
      return true;
    case kKeyTab:
      press.named = NamedKey::kTab;
      return true;
    default:
      break;
  }
  if (key >= 1 && key <= 26) {
    press.letter = static_cast<char>('a' + key - 1);
    press.ctrl = true;
    return true;
  }
  if (key < kExtended) return false;
  // Every press there is, and the first that gives the key: a search over
  // a few hundred cases keeps the two directions from drifting apart.
  for (int named = static_cast<int>(NamedKey::kTab); named <= static_cast<int>(NamedKey::kF12); ++named) {
    for (int mods = 0; mods < 8; ++mods) {
      const KeyPress candidate{static_cast<NamedKey>(named), 0, (mods & 1) != 0, (mods & 2) != 0,
                               (mods & 4) != 0};
      if (DosKeyOfPress(candidate) == key) {
        press = candidate;
        return true;
      }
    }
  }
  for (const char c : std::string_view("abcdefghijklmnopqrstuvwxyz0123456789")) {
    const KeyPress candidate{NamedKey::kNone, c, false, false, true};
    if (DosKeyOfPress(candidate) == key) {
      press = candidate;
      return true;
    }
  }
  return false;
}

}  // namespace zeb
