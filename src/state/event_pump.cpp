/*
 * Puts the platform's keyboard, screen and speaker behind calls that also run the function-key
 * handlers. Each key read, wait, pause or sound calls ServeKeyTraps, so a handler runs only at
 * these points and on the caller's stack. Waits and sounds refresh the console first, so that the
 * screen is up to date while the program stands still.
 */
#include "state/event_pump.h"

namespace zeb {

void ServeKeyTraps(ProgramState& s) {
  while (const int n = s.pf.keyboard.TakeTrappedKey()) {
    KeyTrap& trap = s.KeyTraps[n];
    // The press has been taken already, so one that fails this test is lost, not kept for later.
    if (!trap.enabled || trap.running || !trap.handler) continue;
    trap.running = true;
    try {
      trap.handler(s);
    } catch (...) {
      // Without this a handler left by an exception would keep its key marked as running, and
      // later presses would be dropped.
      trap.running = false;
      throw;
    }
    trap.running = false;
  }
}

void BindKey(ProgramState& s, int n, KeyHandler handler) { s.KeyTraps[n].handler = handler; }

void EnableKey(ProgramState& s, int n, bool enabled) {
  s.KeyTraps[n].enabled = enabled;
  s.pf.keyboard.SetTrap(n, enabled);
}

KeyCode ReadKey(ProgramState& s) {
  ServeKeyTraps(s);
  const KeyCode key = s.pf.keyboard.ReadKey();
  ServeKeyTraps(s);
  return key;
}

void WaitForKeyEvent(ProgramState& s) {
  s.pf.console.Refresh();
  s.pf.keyboard.WaitForInput();
  ServeKeyTraps(s);
}

void WaitForKeyEventWhileBusy(ProgramState& s) {
  s.pf.console.Refresh();
  s.pf.keyboard.WaitForInputWhileBusy();
  ServeKeyTraps(s);
}

KeyCode WaitKey(ProgramState& s) {
  for (;;) {
    if (const KeyCode key = ReadKey(s)) return key;
    // The wait may end for a trapped key alone, hence the loop.
    WaitForKeyEvent(s);
  }
}

bool KeyWaiting(ProgramState& s) {
  ServeKeyTraps(s);
  return s.pf.keyboard.KeyWaiting();
}

void WaitUntilKeyWaiting(ProgramState& s) {
  while (!KeyWaiting(s)) WaitForKeyEvent(s);
}

void DiscardKeys(ProgramState& s) {
  ServeKeyTraps(s);
  s.pf.keyboard.DiscardKeys();
}

void Pause(ProgramState& s, double pause_s) {
  s.pf.console.Refresh();
  s.pf.speaker.Wait(pause_s);
  ServeKeyTraps(s);
}

void Tone(ProgramState& s, double frequency_hz, double duration_ticks) {
  s.pf.console.Refresh();
  s.pf.speaker.Tone(frequency_hz, duration_ticks);
  ServeKeyTraps(s);
}

void PlayMusic(ProgramState& s, std::string_view music) {
  s.pf.console.Refresh();
  s.pf.speaker.Play(music);
  ServeKeyTraps(s);
}

void Click(ProgramState& s) {
  if (s.SoundOn == 1) Tone(s, 2500, 0.5);
}

void AttentionChirp(ProgramState& s) { PlayMusic(s, "L32DADADADA"); }

}  // namespace zeb
