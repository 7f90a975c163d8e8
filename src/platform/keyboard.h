#pragma once
// The keyboard: keys as DOS delivers them, and the function-key traps.

namespace zeb {

/// A key: an ordinary key is its character code (1-255); an extended key
/// (DOS delivers 0 and a scan code) is kExtended + the scan code. 0 = no key.
using KeyCode = int;
inline constexpr KeyCode kNoKey = 0;
inline constexpr KeyCode kExtended = 0x100;

inline constexpr KeyCode kKeyBackspace = 8;
inline constexpr KeyCode kKeyTab = 9;
inline constexpr KeyCode kKeyEnter = 13;
inline constexpr KeyCode kKeyEsc = 27;
inline constexpr KeyCode kKeyShiftTab = kExtended + 15;
inline constexpr KeyCode kKeyAltR = kExtended + 19;
inline constexpr KeyCode kKeyAltC = kExtended + 46;
inline constexpr KeyCode kKeyHome = kExtended + 71;
inline constexpr KeyCode kKeyUp = kExtended + 72;
inline constexpr KeyCode kKeyLeft = kExtended + 75;
inline constexpr KeyCode kKeyRight = kExtended + 77;
inline constexpr KeyCode kKeyEnd = kExtended + 79;
inline constexpr KeyCode kKeyDown = kExtended + 80;
inline constexpr KeyCode kKeyIns = kExtended + 82;
inline constexpr KeyCode kKeyDel = kExtended + 83;
inline constexpr KeyCode kKeyCtrlLeft = kExtended + 115;
inline constexpr KeyCode kKeyCtrlRight = kExtended + 116;
inline constexpr KeyCode kKeyCtrlEnd = kExtended + 117;

/// Function key n (1-10): scan codes 59-68.
constexpr KeyCode FunctionKey(int n) { return kExtended + 58 + n; }
/// The function key number (1-10) of a key, or 0.
constexpr int FunctionKeyNumber(KeyCode key) {
  return key >= FunctionKey(1) && key <= FunctionKey(10) ? key - kExtended - 58 : 0;
}

/// The keyboard and its buffer. Abstract so that keys can come from a person
/// at a terminal or at the window, or from a key script.
///
/// A press of a trapped function key never enters the buffer: it is kept
/// until the program takes it with TakeTrappedKey, the way the BIOS hook of
/// a DOS program intercepts it.
class Keyboard {
 public:
  virtual ~Keyboard() = default;

  /// Takes the next key from the buffer without waiting; kNoKey when none.
  /// A read that finds nothing is a "busy" read (the program does not wait).
  virtual KeyCode ReadKey() = 0;
  /// True when a key waits in the buffer; the key stays there.
  virtual bool KeyWaiting() = 0;
  /// Empties the buffer.
  virtual void DiscardKeys() = 0;
  /// The program has found no key and would now wait: block until a key
  /// arrives (or, on a terminal, until something else is due).
  virtual void WaitForInput() = 0;
  /// The program waits for a key while it keeps busy on the screen (it
  /// pauses, looks for a key, and pauses again): a keyboard whose keys come
  /// by themselves need not block here, and a key script delivers its next
  /// key as at any wait. The default blocks like WaitForInput.
  virtual void WaitForInputWhileBusy() { WaitForInput(); }

  /// Traps or releases function key n (1-10).
  virtual void SetTrap(int n, bool trapped) = 0;
  /// The number of a trapped function key that was pressed, or 0; taking
  /// it clears it.
  virtual int TakeTrappedKey() = 0;
};

}  // namespace zeb
