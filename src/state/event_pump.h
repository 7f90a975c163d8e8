#pragma once
// Keys, pauses and tones as the stages use them, with the function-key
// traps served between two steps.

#include <string_view>

#include "state/program_state.h"

namespace zeb {

/// Runs the handler of every trapped function key that was pressed, unless
/// that key's handler is running already (a press during its own handler
/// is dropped). F9 and F10 never return.
void ServeKeyTraps(ProgramState& s);

/// Binds a handler to function key n; EnableKey turns its trap on or off.
void BindKey(ProgramState& s, int n, KeyHandler handler);
void EnableKey(ProgramState& s, int n, bool enabled);

/// Reads a key without waiting (kNoKey when none waits).
KeyCode ReadKey(ProgramState& s);
/// The program has found no key and waits until something happens.
void WaitForKeyEvent(ProgramState& s);
/// The same for a wait that keeps the screen busy between its looks for a
/// key (the closing sequence's flicker): on a terminal it need not block.
void WaitForKeyEventWhileBusy(ProgramState& s);
/// Reads keys until one comes.
KeyCode WaitKey(ProgramState& s);
/// True when a key waits; it stays in the buffer.
bool KeyWaiting(ProgramState& s);
/// Waits until a key waits, without taking it.
void WaitUntilKeyWaiting(ProgramState& s);
/// Drops every key waiting in the buffer.
void DiscardKeys(ProgramState& s);

/// A pause, whatever SoundOn says.
void Pause(ProgramState& s, double pause_s);
/// A tone; callers test SoundOn where the tone depends on it.
void Tone(ProgramState& s, double frequency_hz, double duration_ticks);
/// A music string played to its end.
void PlayMusic(ProgramState& s, std::string_view music);
/// The click after a message or before a question: 2500 Hz for half a tick
/// when SoundOn is 1.
void Click(ProgramState& s);
/// F8 until the first printer-ready stage, and after printing stopped with
/// Esc: "L32DADADADA", played to its end. Sounds whatever SoundOn says;
/// callers that depend on SoundOn test it.
void AttentionChirp(ProgramState& s);

}  // namespace zeb
