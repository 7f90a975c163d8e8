#pragma once
// The key script of a headless run.

#include <string>
#include <string_view>
#include <vector>

#include "platform/keyboard.h"

namespace zeb {

/// One step of a key script: a key (with the busy count of a <busy N>
/// before it, or -1), or a <dump> directive.
struct ScriptStep {
  enum class Kind { kKey, kDump };
  Kind kind = Kind::kKey;
  KeyCode key = kNoKey;
  int busy_reads = -1;
};

/// Parses a key script (UTF-8). False with a message naming the place of
/// the first error.
bool ParseKeyScript(std::string_view text, std::vector<ScriptStep>& steps, std::string& error);
/// Reads and parses the key script file at `path` (--keys=FILE). False with
/// a message naming the file.
bool ReadKeyScript(const std::string& path, std::vector<ScriptStep>& steps, std::string& error);

}  // namespace zeb
