/*
 * Splits a DOS text file into comma or line separated fields, looking one byte ahead. Peek holds a
 * byte until Take consumes it, so ReadField can test a delimiter before deciding whether it
 * belongs to the field.
 */
#include "disk/field_reader.h"

namespace zeb {

namespace {

constexpr uint8_t kCtrlZ = 26;
constexpr uint8_t kCr = 13;
constexpr uint8_t kLf = 10;

}  // namespace

std::optional<uint8_t> FieldReader::Peek() {
  if (peeked_) return peeked_;
  if (at_end_ || handle_ < 0) return std::nullopt;
  uint8_t byte = 0;
  // Ctrl-Z ends a DOS text file, and at_end_ keeps later calls from reading beyond it.
  if (!dos_.ReadByte(handle_, byte) || byte == kCtrlZ) {
    at_end_ = true;
    return std::nullopt;
  }
  peeked_ = byte;
  return peeked_;
}

void FieldReader::ConsumeLineEnd() {
  // Callers must have seen a CR or LF through Peek, since the value is used unchecked.
  const uint8_t first = *Peek();
  Take();
  if (first == kLf && Peek() == kCr) Take();
  while (Peek() == kLf) Take();
}

bool FieldReader::ReadField(std::string& field) {
  while (Peek() == ' ') Take();
  if (!Peek()) return false;
  std::string text;
  if (*Peek() == '"') {
    Take();
    while (Peek() && *Peek() != '"' && text.size() < kMaxField) {
      text += static_cast<char>(*Peek());
      Take();
    }
    // A full quoted field stops here, and what follows is left for the next call.
    if (text.size() >= kMaxField && Peek() != '"') {
      field = text;
      return true;
    }
    if (Peek()) Take();  // the closing quote
    while (Peek() == ' ' || Peek() == '\t') Take();
    if (Peek() == ',') {
      Take();
    } else if (Peek() == kCr || Peek() == kLf) {
      ConsumeLineEnd();
    }
    field = text;
    return true;
  }
  for (;;) {
    const auto c = Peek();
    const bool delimiter = c && (*c == ',' || *c == kCr || *c == kLf);
    // A field ends at its 255th character, so the end of the file right
    // after it comes after the field, not inside it.
    if (text.size() >= kMaxField && !(delimiter && full_ == FullField::kTakesDelimiter)) break;
    // Text cut off by the end of the file is dropped and field keeps its old value.
    if (!c) return false;
    if (*c == ',') {
      Take();
      break;
    }
    if (*c == kCr || *c == kLf) {
      ConsumeLineEnd();
      break;
    }
    text += static_cast<char>(*c);
    Take();
  }
  field = text;
  return true;
}

}  // namespace zeb
