#pragma once
// Texts in the order of their character codes, as the file list shows names.

#include <span>
#include <string>

namespace zeb {

/// Sorts elements 0..last of texts in place into ascending order: byte by
/// byte by character code over the shorter length, then the shorter text
/// first; equal texts in no defined order. A last beyond the array counts
/// as its last element.
void Sort(std::span<std::string> texts, int last);

}  // namespace zeb
