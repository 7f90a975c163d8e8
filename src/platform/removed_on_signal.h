#pragma once
// Files that are only half written while they are being made: removed when
// the process is ended by a signal (Ctrl-C, kill, a closed terminal), so a
// run stopped so leaves nothing beside what was there before.

namespace zeb {

/// From now until ForgetOnSignal, path is removed if SIGINT, SIGTERM or
/// SIGHUP ends the process (those signals whose action is still the
/// default; one ignored stays ignored). path must live until then. False
/// when too many are kept already (the file is then not removed).
bool RemoveOnSignal(const char* path);
void ForgetOnSignal(const char* path);

}  // namespace zeb
