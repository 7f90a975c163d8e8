#pragma once
// The screen-utility routines that work on the text cells directly.

#include <cstdint>

#include "platform/console.h"

namespace zeb {

/// Rectangles are 1-based and inclusive; callers keep them on the screen.
/// None of these uses or moves the cursor or changes the current colour.

/// Writes attribute into every cell of the rectangle; the characters stay.
void PaintBox(Console& console, int top, int left, int bottom, int right, uint8_t attribute);
/// Copies the rectangle's cells, row by row, into buffer from its start.
void ScrnSave(Console& console, int top, int left, int bottom, int right, ScreenCell* buffer);
/// Copies them back from buffer into the same rectangle.
void ScrnRest(Console& console, int top, int left, int bottom, int right, const ScreenCell* buffer);
/// Moves each row's cells of columns left..right n columns to the left,
/// then blanks the characters of columns right-n+1..right (attributes stay).
void LScroll(Console& console, int top, int left, int bottom, int right, int n);
/// Moves them n columns to the right, then blanks the characters of
/// columns left..left+n-1.
void RScroll(Console& console, int top, int left, int bottom, int right, int n);

}  // namespace zeb
