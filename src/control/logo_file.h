#pragma once
// The logo file MYLOGO.TXT: read and checked once per start.

#include <string>
#include <string_view>

#include "state/program_state.h"

namespace zeb {

/// Item 21 of the logo file must be exactly this line, blanks included; the
/// logo file that comes with the program carries it.
inline constexpr std::string_view LogoCheckLine = " ZEB logo file - do not change this line ";

inline constexpr std::string_view kLogoFileName = "MYLOGO.TXT";
inline constexpr std::string_view kLogoMissingMessage = " File MYLOGO.TXT is missing or has been changed ";
inline constexpr std::string_view kLogoAlteredMessage = " File MYLOGO.TXT has been altered CANNOT proceed ";

/// The exit status of a run ended by a missing or altered logo file, in
/// the interactive program and in batch mode alike.
inline constexpr int kLogoFileFault = 1;

/// The items the logo file is read as: 1-18 logo lines, 21 the check line.
inline constexpr int kLogoItems = 22;
inline constexpr int kLogoCheckItem = 21;

/// Where the logo file is: MYLOGO.TXT of the current directory in any
/// letter case, else the copy of the installation the program runs from,
/// else the one where it was to be installed, else the one beside the
/// sources; empty when there is none.
std::string FindLogoFile();

/// Stage 3: reads the logo lines into LogoLine 1-22; a missing file, or one
/// whose check line differs, ends the program with status 1.
void ReadLogoFile(ProgramState& s);

}  // namespace zeb
