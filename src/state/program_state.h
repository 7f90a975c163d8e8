#pragma once
// The one program-wide state record: settings, screen state, the job of the
// diskette being labelled, the constant tables and the buffers.

#include <array>
#include <cstdint>
#include <exception>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace zeb {

struct ProgramState;

/// A function-key handler; it runs between two steps of whatever is active.
using KeyHandler = void (*)(ProgramState&);

/// The trap of one function key: whether it is on, what it runs, and
/// whether that handler is running now (handlers of one key do not nest).
struct KeyTrap {
  bool enabled = false;
  bool running = false;
  KeyHandler handler = nullptr;
};

inline constexpr int kMaxFiles = 750;
inline constexpr int kMaxFileLines = 250;

using ScreenBuffer = std::array<ScreenCell, kScreenCells>;

/// What became of the labels sent to the printer since the program started,
/// restarts included: counted by the printing, label by label.
struct LabelTally {
  int whole = 0;              ///< labels every byte of which the printer took
  int broken = 0;             ///< labels with at least one byte that failed
  int failed_bytes = 0;       ///< every failed byte, labels or not
  uint8_t first_failure = 0;  ///< the status of the first failed byte; 0 none
};

/// The widths of the disk's title and library code fields.
constexpr int kTitleWidth = 18;
constexpr int kLibraryCodeWidth = 6;

/// Every field starts at zero or empty; StartupInitialisation gives the
/// settings their start values. A restart builds a new record.
struct ProgramState {
  explicit ProgramState(Platform& platform) : pf(platform) {}
  ProgramState(const ProgramState&) = delete;
  ProgramState& operator=(const ProgramState&) = delete;

  Platform& pf;

  // Settings.
  int SoundOn = 0;
  int SortFiles = 0;
  int EdgeTitle = 0;
  int NoStacking = 0;
  int PrinterModel = 0;
  int ColourDisplay = 0;
  int ColourScheme = 0;
  int LogoColour = 0;
  int TitleColour = 0;
  int BodyColour = 0;
  std::string HLine;
  std::string VLine;
  std::string PageLength;
  int PresetStock = 0;
  std::string PresetDrive;
  int PresetKind = 0;

  // Screen state.
  int ScreenFg = 0;
  int ScreenBg = 0;
  int PromptRow = 0;
  int PromptCol = 0;

  // Job fields.
  int LabelStock = 0;
  int DriveChoice = 0;
  std::string DirPattern;
  std::string DriveLetter;
  int ContentKind = 0;
  int LogoRowCount = 0;
  int NoteRowCount = 0;
  int FileRowCount = 0;
  int PadLines = 0;
  int MaxFiles = 0;
  std::string SummaryLine;
  std::string VolumeLabel;
  std::string Title;  ///< kTitleWidth characters once entered
  std::string TitleSaved;
  std::string DiskLibraryCode;
  std::string LibraryCode;
  int HelpContext = 0;
  int StageResult = 0;
  double LabelCount = 0;
  int LabelsPrinted = 0;
  int PrintStageReached = 0;

  // The diskette: where the scan started, what it found.
  int SavedDrive = 0;
  std::string SavedDir;
  std::string WalkDir;
  int FileCount = 0;
  int DirCount = 0;
  std::vector<std::string> FileName = std::vector<std::string>(kMaxFiles + 1);
  uint16_t BytesPerSector = 0;
  uint16_t SectorsPerCluster = 0;
  uint16_t FreeClusters = 0;
  uint16_t TotalClusters = 0;
  uint32_t FreeBytes = 0;
  uint32_t TotalBytes = 0;
  /// Files the walk found beyond the 750 the list holds (counted in FileCount).
  int FilesNotListed = 0;

  // The file list as label cells and lines.
  std::vector<std::string> FileCell = std::vector<std::string>(kMaxFiles + 1);
  int StackRows = 0;
  std::vector<std::string> FileLine = std::vector<std::string>(kMaxFileLines + 1);

  // Constant tables, indexed from 1 (index 0 stays empty).
  std::array<std::string, 24> PrinterCmd{};
  std::array<std::string, 5> StockName{};
  std::array<std::string, 5> DriveMenuItem{};
  std::array<std::string, 8> KindMenuItem{};
  std::array<std::string, 11> ColourName{};
  std::array<std::array<int, 7>, 5> LogoRowTable{};
  std::array<std::array<int, 7>, 5> NoteRowTable{};
  std::array<std::array<int, 7>, 5> FileRowTable{};
  std::array<std::array<int, 5>, 3> PadLineTable{};

  // Buffers.
  std::array<std::string, 32> LogoLine{};
  std::array<std::string, 32> NoteLine{};
  ScreenBuffer StartScreenBuf{};
  ScreenBuffer ScanScreenBuf{};
  ScreenBuffer HelpScreenBuf{};

  // Function keys F1-F10 (index 0 unused).
  std::array<KeyTrap, 11> KeyTraps{};

  /// Where the program is, in words ("the drive menu"): a run that ends
  /// there for want of keys says so. The stage sequence sets it at each
  /// stage, a screen shown inside a stage for as long as it shows.
  const char* Screen = "the start-up";

  /// The closing sequence, which the stage sequence sets at start-up: the
  /// stages below it reach it through RunQuitSequence.
  KeyHandler QuitSequenceCall = nullptr;

  /// What became of the labels; the stage sequence carries it over a restart.
  LabelTally Labels;

  /// The error number of the last failure ErrorTrap absorbed (0: none yet).
  int LastError = 0;
  /// Where the built-in data list is read next.
  size_t DataPointer = 0;
};

/// Names the screen shown for as long as it lives, then gives back the
/// name it replaced. Left by an exception (the end of the program), the
/// screen keeps its name, so that the end can tell where it came.
class ShownScreen {
 public:
  ShownScreen(ProgramState& s, const char* screen)
      : s_(s), before_(s.Screen), exceptions_(std::uncaught_exceptions()) {
    s.Screen = screen;
  }
  ~ShownScreen() {
    if (std::uncaught_exceptions() == exceptions_) s_.Screen = before_;
  }
  ShownScreen(const ShownScreen&) = delete;
  ShownScreen& operator=(const ShownScreen&) = delete;

 private:
  ProgramState& s_;
  const char* before_;
  int exceptions_;
};

/// Reads the constant tables from the built-in data list, in its order.
void LoadConstantTables(ProgramState& s);

}  // namespace zeb
