#pragma once
// The field reader of the notes file and the logo file: comma- or
// line-delimited fields of an open text file, read as DOS programs did.

#include <optional>
#include <string>

#include "platform/dos.h"

namespace zeb {

/// Reads fields one after another from a file opened through DOS.
///
/// A field: leading blanks (32) skipped; then either a quoted text up to the
/// next double quote or the end of the file (commas and line ends inside),
/// after which blanks and tabs are skipped and one comma or line end is
/// consumed; or the text up to a comma, CR or LF (trailing blanks kept),
/// whose delimiter is consumed. A line end is a CR with the LFs right after
/// it, or an LF with the LFs right after it (or a CR right after a lone LF).
/// A field holds at most 255 characters; the rest counts as the next field.
/// Ctrl-Z ends the file like its physical end.
class FieldReader {
 public:
  /// What an unquoted field of exactly 255 characters does with the comma
  /// or line end right after it.
  enum class FullField {
    kEndsThere,       ///< the notes file: the delimiter begins the next field
    kTakesDelimiter,  ///< the logo file: only a longer item is cut
  };

  /// handle: -1 when the file could not be opened (every read then fails).
  FieldReader(Dos& dos, int handle, FullField full) : dos_(dos), handle_(handle), full_(full) {}

  /// The next field, or false when the read fails: the end of the file came
  /// before the field's first character, or inside an unquoted field before
  /// its delimiter. A failed read delivers nothing.
  bool ReadField(std::string& field);

 private:
  static constexpr size_t kMaxField = 255;
  std::optional<uint8_t> Peek();
  void Take() { peeked_.reset(); }
  void ConsumeLineEnd();

  Dos& dos_;
  int handle_;
  FullField full_;
  std::optional<uint8_t> peeked_;
  bool at_end_ = false;
};

}  // namespace zeb
