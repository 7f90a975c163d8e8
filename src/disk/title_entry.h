#pragma once
// The title and library code form.

#include <string>

#include "state/program_state.h"

namespace zeb {

/// Stage 13: StageResult 0 when title and code are settled, 2 on Esc.
void EnterTitleAndCode(ProgramState& s);

/// The states of the title and library code form, and its two ends.
enum class TitleFormState {
  kSetUp,            ///< the form drawn afresh
  kTitleEdit,        ///< the title field
  kTitleConfirm,     ///< "Is this the TITLE you want to use? (Y/N)"
  kLibraryQuestion,  ///< "Do you want a library reference on the label?"
  kCodeEdit,         ///< the library code field
  kCodeConfirm,      ///< "Is this the CODE you want to use? (Y/N)"
  kAccepted,         ///< the form is done (StageResult 0)
  kLeft,             ///< left with Esc (StageResult 2)
};

/// The state that follows once the field of `state` ended with a prompt's
/// StageResult (0 accepted, 1 step back, 2 Esc) and, for a question, its
/// answer. A question whose answer is neither "Y" nor "N" is asked again.
TitleFormState NextTitleFormState(TitleFormState state, int result, const std::string& answer);

}  // namespace zeb
