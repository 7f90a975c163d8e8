#pragma once
// Screen snapshots of a headless run.

#include <cstdio>
#include <string>

#include "platform/console.h"

namespace zeb {

/// The text of one snapshot: a header line, 25 rows of characters as code
/// page 437 in UTF-8, 25 rows of attribute bytes in lower-case hex.
std::string FormatSnapshot(int number, Console& console);

/// Appends numbered snapshots to the --screen-dump file.
class ScreenDump {
 public:
  ScreenDump() = default;
  ~ScreenDump();
  ScreenDump(const ScreenDump&) = delete;
  ScreenDump& operator=(const ScreenDump&) = delete;

  bool Open(const std::string& path);
  bool IsOpen() const { return file_ != nullptr; }
  void Write(Console& console);

 private:
  std::FILE* file_ = nullptr;
  int count_ = 0;
};

}  // namespace zeb
