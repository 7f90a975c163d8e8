#pragma once
// The files of the drawn labels: written whole or not at all, never over a
// file the user already has.

#include <string>

namespace zeb {

/// Writes the bytes to a temporary file beside path and renames it over
/// path, so that path always holds a complete file or none. False with a
/// message when it cannot.
bool WriteFileWhole(const std::string& path, const std::string& bytes, std::string& error);

/// The file name of label n (from 1) of a PNG target: the pattern's "%d"
/// replaced by n, or "-n" put before the extension ("labels.png" ->
/// "labels-3.png").
std::string NumberedPath(const std::string& pattern, int n);

/// path itself when no file has that name, else the first free name made by
/// putting "-2", "-3" ... before its extension.
std::string UnusedPath(const std::string& path);

bool PathExists(const std::string& path);

}  // namespace zeb
