#pragma once
// A headless machine in the test process: screen, key script, speaker,
// printer and DOS, all in memory.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/console/cell_console.h"
#include "platform/console/headless/headless_keyboard.h"
#include "platform/drives/dos_services.h"
#include "platform/sound/system_speaker.h"
#include "platform/trace.h"
#include "support/temp_folder.h"
#include "state/program_state.h"

namespace zeb::testing {

/// A printer that keeps every byte and answers each with a status.
class MemoryPrinter : public PrinterPort {
 public:
  uint8_t Send(uint8_t byte) override {
    if (status != kPrinterReady) return status;
    bytes += static_cast<char>(byte);
    return status;
  }
  std::string bytes;
  uint8_t status = kPrinterReady;
};

/// A drive built in memory: directories and files by path.
class MemoryDrive : public Drive {
 public:
  /// Adds an entry to a directory ("" = root); directories get "." and "..".
  void Add(const std::string& dir, DirEntry entry, std::string contents = {});
  bool ListDirectory(const std::string& path, std::vector<DirEntry>& entries) override;
  bool ReadFile(const std::string& path, std::string& contents) override;
  bool FreeSpace(DiskFreeSpace& space) override;
  DiskFreeSpace space{1, 2000, 512, 2847};

 private:
  std::map<std::string, std::vector<DirEntry>> dirs_{{"", {}}};
  std::map<std::string, std::string> files_;
};

struct MachineOptions {
  std::string keys;
  bool mono = false;
  std::unique_ptr<Drive> drive_a;
  std::string logo_path;
  std::string tail;
  DosDate date{1994, 3, 7};
};

class TestMachine {
 public:
  explicit TestMachine(MachineOptions options);
  explicit TestMachine(const std::string& keys) : TestMachine(WithKeys(keys)) {}
  static MachineOptions WithKeys(const std::string& keys) {
    MachineOptions options;
    options.keys = keys;
    return options;
  }

  /// A fresh program state on this machine (fields at zero).
  ProgramState& State() { return *state_; }
  /// A program state after the start-up initialisation.
  ProgramState& StartedState();

  /// Row r (1-based) of the screen as text, 80 characters, bytes as they are.
  std::string Row(int row) const;
  /// The text at (row, col), length characters.
  std::string Text(int row, int col, int length) const;
  uint8_t AttributeAt(int row, int col) const;

  TempFolder folder;  ///< first made, last removed: the trace file is in it
  EventTrace trace;
  std::string trace_path;
  CellConsole console;
  std::vector<std::string> dumps;
  HeadlessKeyboard keyboard;
  SystemSpeaker speaker;
  MemoryPrinter printer;
  DosServices dos;
  Platform platform;

 private:
  std::unique_ptr<ProgramState> state_;
};

/// Reads a whole file.
std::string ReadFile(const std::string& path);

/// The trace lines written so far.
std::vector<std::string> TraceLines(const TestMachine& machine);

}  // namespace zeb::testing
