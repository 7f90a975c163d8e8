// The keys of a window's key events as DOS delivers them, and back.

#include "platform/console/window/window_keys.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "platform/console/window/window_device.h"
#include "support/scoped_environment.h"

namespace zeb {
namespace {

KeyPress Named(NamedKey named, bool shift = false, bool ctrl = false, bool alt = false) {
  return {named, 0, shift, ctrl, alt};
}
KeyPress Letter(char letter, bool shift = false, bool ctrl = false, bool alt = false) {
  return {NamedKey::kNone, letter, shift, ctrl, alt};
}
NamedKey F(int n) { return static_cast<NamedKey>(static_cast<int>(NamedKey::kF1) + n - 1); }

TEST(WindowKeys, PressesGiveTheScanCodesOfTheEnhancedKeyboard) {
  const std::pair<KeyPress, KeyCode> cases[] = {
      {Named(NamedKey::kEnter), kKeyEnter},
      {Named(NamedKey::kEscape), kKeyEsc},
      {Named(NamedKey::kBackspace), kKeyBackspace},
      {Named(NamedKey::kTab), kKeyTab},
      {Named(NamedKey::kTab, true), kKeyShiftTab},
      {Named(NamedKey::kUp), kKeyUp},
      {Named(NamedKey::kLeft, false, true), kKeyCtrlLeft},
      {Named(NamedKey::kRight, false, true), kKeyCtrlRight},
      {Named(NamedKey::kEnd, false, true), kKeyCtrlEnd},
      {Named(NamedKey::kEnd, true), kKeyEnd},  // Shift with a cursor key: the key itself
      {Named(NamedKey::kHome, false, false, true), kExtended + 151},
      {Named(NamedKey::kInsert), kKeyIns},
      {Named(NamedKey::kDelete), kKeyDel},
      {Named(NamedKey::kPageDown), kExtended + 81},
      {Named(F(1)), FunctionKey(1)},
      {Named(F(10)), FunctionKey(10)},
      {Named(F(1), true), kExtended + 84},
      {Named(F(10), false, true), kExtended + 103},
      {Named(F(2), false, false, true), kExtended + 105},
      {Named(F(11)), kExtended + 133},
      {Named(F(12), true), kExtended + 136},
      {Letter('c', false, false, true), kKeyAltC},
      {Letter('r', false, false, true), kKeyAltR},
      {Letter('1', false, false, true), kExtended + 120},
      {Letter('0', false, false, true), kExtended + 129},
      {Letter('a', false, true), 1},
      {Letter('z', true, true), 26},
      {Letter('a'), kNoKey},  // the character comes as text
      {Letter('a', true), kNoKey},
      {Letter(0, false, false, true), kNoKey},
  };
  for (const auto& [press, key] : cases) {
    EXPECT_EQ(DosKeyOfPress(press), key)
        << "named " << static_cast<int>(press.named) << " letter '" << press.letter << "' shift "
        << press.shift << " ctrl " << press.ctrl << " alt " << press.alt;
  }
}

// Every DOS key a key script can name, and more: a press that gives it,
// which gives it back.
std::vector<KeyCode> TypableKeys() {
  std::vector<KeyCode> keys = {kKeyEnter,   kKeyEsc,  kKeyTab,      kKeyBackspace,  kKeyUp,
                               kKeyDown,    kKeyLeft, kKeyRight,    kKeyHome,       kKeyEnd,
                               kKeyIns,     kKeyDel,  kKeyShiftTab, kKeyCtrlLeft,   kKeyCtrlRight,
                               kKeyCtrlEnd, kKeyAltC, kKeyAltR,     kExtended + 84, kExtended + 120,
                               1,           26};
  for (int n = 1; n <= 10; ++n) keys.push_back(FunctionKey(n));
  return keys;
}

TEST(WindowKeys, EveryKeyThatIsNotTextHasAPressThatGivesIt) {
  for (const KeyCode key : TypableKeys()) {
    KeyPress press;
    ASSERT_TRUE(PressOfDosKey(key, press)) << key;
    EXPECT_EQ(DosKeyOfPress(press), key);
  }
  KeyPress press;
  EXPECT_FALSE(PressOfDosKey('a', press));  // text
  EXPECT_FALSE(PressOfDosKey(kExtended + 1, press));
}

// The window through SDL's offscreen driver: each key typed as the
// desktop's key events comes back as the same DOS key, text included.
class OffscreenWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    window = OpenSdlWindow(error);
    ASSERT_TRUE(window) << error;
  }
  const testing::ScopedEnvironment driver_{"SDL_VIDEODRIVER", "offscreen"};
  std::unique_ptr<WindowDevice> window;
};

TEST_F(OffscreenWindow, KeysTypedAsKeyEventsComeBackAsTheirDosKeys) {
  std::vector<KeyCode> keys = TypableKeys();
  for (const KeyCode text :
       std::initializer_list<KeyCode>{'a', 'Z', '7', ' ', '<', '~', 130 /* é */, 156 /* £ */, 225 /* ß */})
    keys.push_back(text);
  for (const KeyCode key : keys) {
    window->Type(key);
    std::vector<KeyCode> got;
    ASSERT_TRUE(window->Wait(0, got));
    EXPECT_EQ(got, std::vector<KeyCode>{key}) << key;
  }
}

SDL_Event KeyDown(SDL_Keycode sym, Uint16 mod) {
  SDL_Event event{};
  event.type = SDL_KEYDOWN;
  event.key.state = SDL_PRESSED;
  event.key.keysym.sym = sym;
  event.key.keysym.scancode = SDL_GetScancodeFromKey(sym);
  event.key.keysym.mod = mod;
  return event;
}

SDL_Window* OpenWindow() {
  for (Uint32 id = 1; id < 1000; ++id)
    if (SDL_Window* window = SDL_GetWindowFromID(id)) return window;
  return nullptr;
}

TEST_F(OffscreenWindow, AltEnterSwitchesToFullScreenAndAnAltKeysTextIsNoSecondKey) {
  std::vector<KeyCode> got;
  SDL_Event alt_enter = KeyDown(SDLK_RETURN, KMOD_LALT);
  SDL_PushEvent(&alt_enter);
  ASSERT_TRUE(window->Wait(0, got));
  EXPECT_TRUE(got.empty());
  ASSERT_TRUE(OpenWindow());
  EXPECT_TRUE(SDL_GetWindowFlags(OpenWindow()) & SDL_WINDOW_FULLSCREEN_DESKTOP);
  SDL_PushEvent(&alt_enter);
  ASSERT_TRUE(window->Wait(0, got));
  EXPECT_FALSE(SDL_GetWindowFlags(OpenWindow()) & SDL_WINDOW_FULLSCREEN_DESKTOP);
  // Alt-C as a desktop may send it: the key, then the text "c".
  SDL_Event alt_c = KeyDown(SDLK_c, KMOD_LALT);
  SDL_Event text{};
  text.type = SDL_TEXTINPUT;
  text.text.text[0] = 'c';
  SDL_PushEvent(&alt_c);
  SDL_PushEvent(&text);
  SDL_PushEvent(&text);  // a second "c" is typed text again
  ASSERT_TRUE(window->Wait(0, got));
  EXPECT_EQ(got, (std::vector<KeyCode>{kKeyAltC, 'c'}));
  // The keypad's keys are the cursor keys while Num Lock is off.
  got.clear();
  SDL_Event keypad = KeyDown(SDLK_KP_8, KMOD_NONE);
  SDL_PushEvent(&keypad);
  ASSERT_TRUE(window->Wait(0, got));
  EXPECT_EQ(got, std::vector<KeyCode>{kKeyUp});
}

TEST_F(OffscreenWindow, ClosingTheWindowIsSaid) {
  std::vector<KeyCode> got;
  SDL_Event close{};
  close.type = SDL_QUIT;
  SDL_PushEvent(&close);
  EXPECT_FALSE(window->Wait(-1, got));  // no wait for a window that is gone
  EXPECT_FALSE(window->Wait(0, got));
}

}  // namespace
}  // namespace zeb
