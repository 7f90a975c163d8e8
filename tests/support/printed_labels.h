#pragma once
// The labels in a printer byte stream, cut at its form feeds.

#include <string>
#include <vector>

namespace zeb::testing {

/// The stream cut into pages at each form feed that is a command of its
/// own (not the parameter byte of an escape sequence such as ESC 3 12).
/// The bytes after the last form feed are not a page.
std::vector<std::string> SplitAtFormFeeds(const std::string& bytes);

/// For each page from the first double-strike command on (the start of a
/// print run), the markers its title carries: "M" for title + "  M", "*"
/// for title + "  *", both when it holds both.
std::vector<std::string> TitleMarkers(const std::string& bytes, const std::string& title);

}  // namespace zeb::testing
