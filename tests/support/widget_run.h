#pragma once
// Running a menu, editor or prompt on a test machine until it returns or
// waits for a key the script no longer has.

#include <gtest/gtest.h>

#include "platform/platform.h"
#include "state/program_state.h"

namespace zeb::testing {

/// Calls the widget; true when it returned, false when it was waiting for a
/// key when the key script ran out (the screen then shows it waiting).
template <class Call>
bool RunWidget(Call&& call) {
  try {
    call();
    return true;
  } catch (const ProgramEnd& end) {
    EXPECT_EQ(end.status, 3) << end.message;
    return false;
  }
}

/// A handler like the setting toggles, only ruder: writes a word on row 24
/// in yellow on red, leaves that colour, and puts the cursor at
/// (PromptRow, PromptCol). Counts its runs in StatusWordRuns().
void StatusWordHandler(ProgramState& s);
int& StatusWordRuns();

/// Binds StatusWordHandler to function key n and enables it.
void BindStatusWord(ProgramState& s, int n);

}  // namespace zeb::testing
