/*
 * Pins down how FieldReader cuts a file into fields at commas, quotes, line ends, Ctrl-Z and the
 * 255-character limit. Fields puts the contents on an in-memory drive, opens the file through
 * DosServices and collects a fixed number of reads. The FullField mode matters only when a field
 * reaches exactly 255 characters, and a separate test compares both modes on the same contents.
 */
#include "disk/field_reader.h"

#include <gtest/gtest.h>

#include "platform/drives/dos_services.h"
#include "support/test_machine.h"

namespace zeb {
namespace {

using FullField = FieldReader::FullField;

// Reads up to n fields of a file; a failed read shows as "<fail>".
std::vector<std::string> Fields(const std::string& contents, int n, FullField full = FullField::kEndsThere) {
  auto drive = std::make_unique<testing::MemoryDrive>();
  drive->Add("", {"FILE.TXT", kAttrArchive, 0}, contents);
  DosServices dos(std::move(drive), nullptr, nullptr, {}, "");
  // The file name carries no drive letter, so the drive has to be selected before the file is
  // opened.
  dos.SelectDrive(kDriveA);
  FieldReader reader(dos, dos.OpenFile("FILE.TXT"), full);
  std::vector<std::string> fields;
  for (int i = 0; i < n; ++i) {
    // The result of ReadField is not needed: a failed read leaves its argument alone, even after
    // gathering characters that turn out to be lost, so the marker survives.
    std::string field = "<fail>";
    reader.ReadField(field);
    fields.push_back(field);
  }
  return fields;
}

using Fs = std::vector<std::string>;

TEST(FieldReader, FieldRules) {
  struct Case {
    const char* what;
    std::string contents;
    Fs fields;
  };
  // 260 characters make one field of 255 and a second of the remaining 5.
  const std::string long_line(260, 'x');
  // The literal after Ctrl-Z is split because b is a hex digit and would otherwise be taken into
  // the \x1A escape.
  const Case cases[] = {
      {"CR LF lines", "one\r\ntwo\r\n", {"one", "two", "<fail>"}},
      {"comma splits, the blank after it is skipped", "Back-up, 1989\r\n", {"Back-up", "1989", "<fail>"}},
      {"quotes keep commas and lose the quotes", "\"a, b\"\r\nc\r\n", {"a, b", "c", "<fail>"}},
      {"leading blanks go, tabs and trailing blanks stay", "   x  \r\n\tt\r\n", {"x  ", "\tt", "<fail>"}},
      {"two CR LF give an empty field", "a\r\n\r\nb\r\n", {"a", "", "b"}},
      {"two bare LF do not", "a\n\nb\n", {"a", "b", "<fail>"}},
      {"LF CR is one line end", "a\n\rb\n", {"a", "b", "<fail>"}},
      {"a last line without a line end is lost", "a\r\nlast", {"a", "<fail>", "<fail>"}},
      {"Ctrl-Z ends the file", "a\r\n\x1A" "b\r\n", {"a", "<fail>", "<fail>"}},
      {"after a quote blanks and tabs, then one comma", "\"q\" \t,r\r\n", {"q", "r", "<fail>"}},
      {"after a quote any other character starts the next field", "\"q\"r\r\n", {"q", "r", "<fail>"}},
      {"a quote open to the end of the file", "\"open", {"open", "<fail>", "<fail>"}},
      {"the end right after a comma is no failure", "a,", {"a", "<fail>", "<fail>"}},
      {"an empty file", "", {"<fail>", "<fail>", "<fail>"}},
      {"255 characters, then the rest as the next field", long_line + "\r\n",
       {std::string(255, 'x'), "xxxxx", "<fail>"}},
      {"255 characters end the field even at the end of the file", std::string(255, 'y'),
       {std::string(255, 'y'), "<fail>"}},
      {"254 characters at the end of the file are lost", std::string(254, 'y'), {"<fail>"}},
  };
  for (const Case& c : cases) {
    // The length of the expected list sets the number of reads, so a closing "<fail>" is what
    // proves that no further field follows.
    EXPECT_EQ(Fields(c.contents, static_cast<int>(c.fields.size())), c.fields) << c.what;
  }
}

// Exactly 255 characters and then a delimiter: a notes field ends at its
// 255th character, so the line end begins the next (empty) field; a logo
// item is cut only when it is longer, so the line end is its own.
TEST(FieldReader, AFieldOfExactly255Characters) {
  struct Case {
    const char* what;
    std::string contents;
    Fs notes, logo;
  };
  const std::string full(255, 'x');
  // In the first three cases the 256th character is a delimiter: the notes mode leaves it to end
  // an empty second field, while the logo mode uses it up and goes straight on to "next". In the
  // last case it is an ordinary character, so both modes cut there and return "yz" second.
  const Case cases[] = {
      {"then CR LF", full + "\r\nnext\r\n", {full, "", "next"}, {full, "next", "<fail>"}},
      {"then a comma", full + ",next\r\n", {full, "", "next"}, {full, "next", "<fail>"}},
      {"then a bare LF", full + "\nnext\n", {full, "", "next"}, {full, "next", "<fail>"}},
      {"then one more character", full + "yz\r\nnext\r\n", {full, "yz", "next"}, {full, "yz", "next"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Fields(c.contents, 3, FullField::kEndsThere), c.notes) << "notes, " << c.what;
    EXPECT_EQ(Fields(c.contents, 3, FullField::kTakesDelimiter), c.logo) << "logo, " << c.what;
  }
}

TEST(FieldReader, AFileThatCouldNotBeOpenedFailsEveryRead) {
  DosServices dos(nullptr, nullptr, nullptr, {}, "");
  // A handle of -1 stands for the failed open; no drive is attached either, so the read has to
  // fail without changing the field.
  FieldReader reader(dos, -1, FullField::kEndsThere);
  std::string field = "kept";
  EXPECT_FALSE(reader.ReadField(field));
  EXPECT_EQ(field, "kept");
}

}  // namespace
}  // namespace zeb
