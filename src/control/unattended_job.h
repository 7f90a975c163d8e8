#pragma once
// The job with nobody at the keyboard: what a person would answer is given
// beforehand, and the same stages and recipes as the interactive job label
// each diskette.

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "state/program_state.h"

namespace zeb {

/// The answers of the start of the job, given beforehand.
struct JobAnswers {
  int stock = 0;                              ///< the label stock menu, 1-4; 0: the option string's
  int kind = 0;                               ///< the content menu, 1-6; 0: the option string's
  int edge_title = -1;                        ///< F6: 1 on, 0 off, -1 as the program starts
  std::optional<std::array<int, 3>> colours;  ///< the special setups' ribbon colours: logo, title, body
};

/// How the start of an unattended job ended.
enum class JobStart {
  kReady,        ///< the printer woken and set up for the stock
  kBadLogoFile,  ///< the logo file is missing or altered; nothing sent
  kNoStock,      ///< neither the answers nor the option string give a stock; nothing sent
  kNoKind,       ///< neither gives a content kind that prints; nothing sent
};

/// Stages 1-8 with the answers in place of the menus: the start-up, the
/// logo file (its message in logo_message when it is at fault), the option
/// string, the stock, the kind and the settings, the printer woken and set
/// up. The menus' presets are cleared: nothing is asked later.
JobStart StartUnattendedJob(ProgramState& s, const JobAnswers& answers, std::string& logo_message);

/// The answers for one diskette, given beforehand.
struct DiskAnswers {
  std::string title;               ///< the title entry; empty keeps the volume label
  std::string library_code;        ///< the library code, taken when the notes file gives none
  std::vector<std::string> notes;  ///< the notes 1-9, taken when the notes file gives none
  int count = 1;                   ///< how many labels, 1-99
  bool master = false;             ///< the first marked for the master disk
};

/// How one diskette of an unattended job ended.
enum class DiskEnd {
  kLabelled,      ///< every label composed and sent
  kBlank,         ///< the scan found neither a file nor a directory; nothing sent
  kScanStopped,   ///< the scan ended the program; nothing sent
  kNeedsAPerson,  ///< a stage waited for a key after the scan
};

/// Stages 10-17 for the diskette in drive A:, on a job StartUnattendedJob
/// made ready, with the answers in place of the title, notes and count
/// stages: the title is cut or filled to 18 characters and the library
/// code to 6.
DiskEnd LabelDiskUnattended(ProgramState& s, const DiskAnswers& answers);

}  // namespace zeb
