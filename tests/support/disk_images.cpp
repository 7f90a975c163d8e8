/*
 * Builds FAT diskette images by running the mtools through the shell, and turns the text that mdir
 * and mattrib print back into structures. Every tool runs through Shell, which reports success by
 * exit status, with file paths passed through Quoted. FilledDosDisk formats an image, copies two
 * files onto it and returns its bytes; DosDiskSet and DsktransImage are built on it. Mdir and
 * MdirTree differ in the mdir options they pass and share ParseMdir, which depends on fixed
 * columns, as Mattrib does.
 */
#include "support/disk_images.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace zeb::testing {

// The static's initialiser runs the check once in a process; later calls return the stored answer.
// The loop exits with 1 at the first tool it does not find.
bool HaveImageTools() {
  static const bool have = [] {
    bool ok = false;
    Shell(
        "PATH=$PATH:/sbin:/usr/sbin; for tool in mkfs.fat mformat mcopy mmd mdel mattrib mlabel mdir; do "
        "command -v $tool >/dev/null || exit 1; done",
        &ok);
    return ok;
  }();
  return have;
}

// The export comes before the command and ends with a semicolon, so it holds for every part of a
// chain such as "a && b". Only standard output is captured; a command that wants its errors in the
// result must add 2>&1.
std::string Shell(const std::string& command, bool* ok) {
  const std::string full = "export MTOOLS_SKIP_CHECK=1 PATH=$PATH:/sbin:/usr/sbin; " + command;
  std::string out;
  FILE* pipe = popen(full.c_str(), "r");
  if (!pipe) {
    if (ok) *ok = false;
    return out;
  }
  char buffer[4096];
  // Appending by count keeps zero bytes in the output.
  for (size_t got; (got = fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, got);
  const int status = pclose(pipe);
  // A shell ended by a signal counts as a failure, like a status other than 0.
  if (ok) *ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return out;
}

// Nothing is special to the shell between single quotes except the quote itself, which is closed,
// escaped and reopened: it's becomes 'it'\''s'.
std::string Quoted(const std::string& text) {
  std::string out = "'";
  for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

// Opening at the end makes tellg the file's size. A file that cannot be opened gives an empty
// vector, the same as an empty file.
std::vector<uint8_t> FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  std::vector<uint8_t> bytes(in ? static_cast<size_t>(in.tellg()) : 0);
  in.seekg(0);
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return bytes;
}

void WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  EXPECT_TRUE(out.good()) << "cannot write " << path;
}

// The product wraps modulo 2^64, as the hash requires. A missing file hashes like an empty one, to
// the start value.
uint64_t FileChecksum(const std::string& path) {
  uint64_t hash = 0xcbf29ce484222325ull;
  for (const uint8_t byte : FileBytes(path)) hash = (hash ^ byte) * 0x100000001b3ull;
  return hash;
}

// `name` is both the volume label and the stem of the image file. TEXT.TXT and NOISE.BIN are
// written anew in the folder by each call.
std::vector<uint8_t> FilledDosDisk(const TempFolder& folder, const std::string& format,
                                   const std::string& name) {
  const std::string image = folder / (name + ".img");
  std::string fill;
  // The numbers run 0, 919, 838 and so on, and repeat after 1000 lines. The text comes to 29,670
  // bytes, so with the 60,000 random ones it still fits the 160 KB disk.
  for (int k = 0; k < 3000; ++k) fill += "line " + std::to_string(k * 7919 % 1000) + "\r\n";
  WriteFileBytes(folder / "TEXT.TXT", std::vector<uint8_t>(fill.begin(), fill.end()));
  bool ok = false;
  Shell("mformat -C " + format + " -v " + name + " -i " + Quoted(image) +
            " :: && head -c 60000 /dev/urandom >" + Quoted(folder / "NOISE.BIN") + " && mcopy -i " +
            Quoted(image) + " " + Quoted(folder / "TEXT.TXT") + " " + Quoted(folder / "NOISE.BIN") + " ::",
        &ok);
  // A failure is recorded but does not stop the test; the bytes returned are then whatever the
  // image file holds.
  EXPECT_TRUE(ok) << format;
  return FileBytes(image);
}

DosDiskSet::DosDiskSet(const TempFolder& folder)
    : hd(FilledDosDisk(folder, "-f 1440", "HD144")),
      dd(FilledDosDisk(folder, "-f 720", "DD720")),
      small(FilledDosDisk(folder, "-f 360", "DD360")),
      single(FilledDosDisk(folder, "-f 160", "SS160")),
      ed(FilledDosDisk(folder, "-f 2880", "ED288")) {}

// Works on a copy and changes only the first sector, so the FATs, the directory and the files
// behind it stay as mformat and mcopy left them.
std::vector<uint8_t> DosDiskSet::NoDosBootSector() const {
  std::vector<uint8_t> disk(hd);
  std::fill_n(disk.begin(), 512, 0xE5);
  return disk;
}

std::vector<uint8_t> DosDiskSet::OtherGeometryInItsBootSector() const {
  std::vector<uint8_t> disk(hd);
  disk[0x18] = 9;  // sectors a track
  return disk;
}

bool HaveDsktrans() {
  bool have = false;
  Shell("command -v dsktrans >/dev/null", &have);
  return have;
}

// `raw` is filled before dsktrans runs, so it holds the source disk even when "" is returned.
std::string DsktransImage(const TempFolder& folder, const std::string& format, const std::string& type,
                          std::vector<uint8_t>& raw) {
  raw = FilledDosDisk(folder, format, "MADE");
  const std::string path = folder / ("made." + type);
  bool ok = false;
  Shell("dsktrans -itype raw -otype " + type + " " + Quoted(folder / "MADE.img") + " " + Quoted(path) +
            " >/dev/null 2>&1",
        &ok);
  return ok ? path : "";
}

namespace {

// "SUB\DEEP" becomes "::/SUB/DEEP", and "" becomes "::/", the root.
std::string MtoolsPath(const std::string& dir) {
  std::string path = "::/";
  for (char c : dir) path += c == '\\' ? '/' : c;
  return path;
}

// Skips everything but digits, so a number grouped by blanks reads as one: "1 213 952 bytes free"
// gives 1213952. The text must therefore hold a single number.
uint64_t DigitsOf(const std::string& text) {
  uint64_t value = 0;
  for (char c : text)
    if (c >= '0' && c <= '9') value = value * 10 + static_cast<uint64_t>(c - '0');
  return value;
}

// For a text of blanks only, npos + 1 wraps to 0 and the first erase empties it; min then keeps
// the second within the empty string.
std::string Trimmed(std::string text) {
  text.erase(text.find_last_not_of(' ') + 1);
  text.erase(0, std::min(text.find_first_not_of(' '), text.size()));
  return text;
}

}  // namespace

// mdir lines: " Volume in drive : is LABEL", then after "Directory for"
// and a blank line one entry a line: name in 8 columns, a blank, the
// extension in 3, then "<DIR>" or the size, date, time and the long name;
// then "  N files  M bytes" and "  F bytes free".
namespace {

// What mdir shows: each "Directory for ::/PATH" and the entries below it.
MdirListing ParseMdir(const std::string& out, bool ok) {
  MdirListing listing;
  listing.ok = ok;
  std::istringstream lines(out);
  bool in_entries = false;
  std::string folder;
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind(" Volume in drive", 0) == 0) {
      const size_t is = line.find(" is ");
      if (is != std::string::npos) listing.label = Trimmed(line.substr(is + 4));
    } else if (line.rfind("Directory for ::/", 0) == 0) {
      in_entries = true;
      folder = line.substr(std::string("Directory for ::/").size());
      std::getline(lines, line);  // the blank line
    } else if (line.find("bytes free") != std::string::npos) {
      // This line starts with blanks too, so it is tested before the case that takes a leading
      // blank for the end of the entries.
      listing.free_bytes = DigitsOf(line);
    } else if (in_entries && !line.empty() &&
               line[0] == ' ') {  // "  N files  M bytes": no name starts with a blank
      in_entries = false;
    } else if (in_entries && line.size() >= 23) {
      MdirEntry entry;
      entry.folder = folder;
      // Columns from 0: name 0-7, extension 9-11, size 12-22, date 23-33, time 34-40, long name
      // from 42. The minimum of 23 characters keeps each unconditional substr start within the
      // line.
      const std::string base = Trimmed(line.substr(0, 8));
      const std::string ext = Trimmed(line.substr(9, 3));
      entry.name = ext.empty() ? base : base + "." + ext;
      const std::string size = line.substr(12, 11);
      entry.directory = size.find("<DIR>") != std::string::npos;
      entry.size = entry.directory ? 0 : static_cast<uint32_t>(DigitsOf(size));
      entry.date = Trimmed(line.substr(23, 11));
      if (line.size() >= 41) entry.time = Trimmed(line.substr(34, 7));
      // After the date and the time (" 2026-12-20   1:53 "), a long name.
      if (line.size() > 42) entry.long_name = Trimmed(line.substr(42));
      listing.entries.push_back(entry);
    }
  }
  return listing;
}

}  // namespace

MdirListing Mdir(const std::string& image, const std::string& dir) {
  bool ok = false;
  const std::string out =
      Shell("LC_ALL=C mdir -a -i " + Quoted(image) + " " + Quoted(MtoolsPath(dir)) + " 2>/dev/null", &ok);
  return ParseMdir(out, ok);
}

// With -/ each folder has its own "Directory for" line, from which ParseMdir sets the `folder` of
// the entries below it.
MdirListing MdirTree(const std::string& image) {
  bool ok = false;
  const std::string out = Shell("LC_ALL=C mdir -/ -a -i " + Quoted(image) + " :: 2>/dev/null", &ok);
  return ParseMdir(out, ok);
}

// The listing carries no success flag: when mattrib fails without output, both members are simply
// empty.
MattribListing Mattrib(const std::string& image) {
  MattribListing listing;
  const std::string out = Shell("LC_ALL=C mattrib -/ -i " + Quoted(image) + " :: 2>/dev/null");
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);) {
    const size_t at = line.find("::/");
    // Lines without a path, and the root itself with nothing after "::/", are left out.
    if (at == std::string::npos || at + 3 >= line.size()) continue;
    std::string path = line.substr(at + 3);
    for (char& c : path)
      if (c == '/') c = '\\';
    uint8_t attributes = 0;
    // The letters stand in fixed columns, the last at index 7. They map to the FAT attribute bits,
    // so A and R together give 0x21.
    if (line.size() > 7) {
      if (line[2] == 'A') attributes |= 0x20;
      if (line[5] == 'S') attributes |= 0x04;
      if (line[6] == 'H') attributes |= 0x02;
      if (line[7] == 'R') attributes |= 0x01;
    }
    listing.attributes[path] = attributes;
    listing.order.push_back(path);
  }
  return listing;
}

}  // namespace zeb::testing
