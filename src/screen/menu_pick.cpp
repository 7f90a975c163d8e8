#include "screen/menu_pick.h"

#include <string>

#include "screen/field_input.h"
#include "screen/text_screen.h"
#include "state/event_pump.h"

namespace zeb {

namespace {

/// The frame's local state: its top-left corner, the last entry shown.
struct Menu {
  const std::string* items;
  int last;
  int width;
  int top;
  int left;
};

/// The first `width` characters of the item, padded with blanks to `width`.
std::string EntryText(const Menu& menu, int i) {
  std::string text = menu.items[i].substr(0, static_cast<size_t>(menu.width));
  text.resize(static_cast<size_t>(menu.width), ' ');
  return text;
}

void DrawMenuFrame(Console& console, const Menu& menu) {
  const std::string bar(static_cast<size_t>(menu.width), '\xCD');
  Locate(console, menu.top, menu.left);
  Print(console, "\xC9" + bar + "\xBB");
  EndLine(console);
  for (int i = 1; i <= menu.last; ++i) {
    Locate(console, menu.top + i, menu.left);
    Print(console, "\xBA" + EntryText(menu, i) + "\xBA");
    EndLine(console);
  }
  Locate(console, menu.top + menu.last + 1, menu.left);
  Print(console, "\xC8" + bar + "\xBC");
  EndLine(console);
}

/// Writes entry `choice` over its line inside the frame, in the colour set.
void DrawEntry(Console& console, const Menu& menu, int choice) {
  Locate(console, menu.top + choice, menu.left + 1);
  Print(console, EntryText(menu, choice));
}

int MovedChoice(KeyCode key, int choice, int last) {
  switch (key) {
    case kKeyUp:
      return choice - 1 < 1 ? last : choice - 1;
    case kKeyDown:
      return choice + 1 > last ? 1 : choice + 1;
    case kKeyHome:
      return 1;
    case kKeyEnd:
      return last;
    default:
      return choice;
  }
}

}  // namespace

int MenuPick(ProgramState& s, const std::string* items, int upper_index, int width) {
  Console& console = s.pf.console;
  KeepColoursVisible(s);
  UseScreenColours(s);
  int last = upper_index;
  while (last > 0 && items[last].empty()) --last;
  const Menu menu{items, last, width, console.CursorRow(), console.CursorCol()};
  DrawMenuFrame(console, menu);
  int choice = 1;
  for (;;) {
    SetColour(console, s.ScreenBg, s.ScreenFg);
    DrawEntry(console, menu, choice);
    UseScreenColours(s);
    const KeyCode key = WaitKey(s);
    UseScreenColours(s);  // a handler may have changed the colour
    if (key == kKeyEsc) return 0;
    if (key == kKeyEnter) return choice;
    DrawEntry(console, menu, choice);
    choice = MovedChoice(key, choice, last);
  }
}

}  // namespace zeb
