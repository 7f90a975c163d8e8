/*
 * Gives the input widgets one way to wait for a key: ReadFieldKey loops between ReadKey and
 * WaitForKeyEvent, setting colour and cursor afresh in each round, and EndFieldEntry closes the
 * entry once a result is known.
 */
#include "screen/field_input.h"

#include "screen/text_screen.h"
#include "state/event_pump.h"

namespace zeb {

void KeepColoursVisible(ProgramState& s) {
  if (s.ScreenFg == 0 && s.ScreenBg == 0) s.ScreenFg = 7;
}

void UseScreenColours(ProgramState& s) { SetColour(s.pf.console, s.ScreenFg, s.ScreenBg); }

KeyCode ReadFieldKey(ProgramState& s, int row, int col) {
  for (;;) {
    UseScreenColours(s);
    Locate(s.pf.console, row, col);
    if (const KeyCode key = ReadKey(s)) {
      UseScreenColours(s);
      Locate(s.pf.console, row, col);
      return key;
    }
    WaitForKeyEvent(s);
  }
}

void EndFieldEntry(ProgramState& s) {
  SetColour(s.pf.console, 7, 0);
  s.pf.console.ShowCursor(false);
}

}  // namespace zeb
