// The catalogue's outputs and its CSV and JSON writers, a disk at a time.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

#include "app/catalog.h"
#include "app/catalog_sqlite.h"
#include "platform/removed_on_signal.h"
#include "platform/text/cp437.h"
#include "render/posix_io.h"

namespace zeb {

namespace {

std::string SystemError(const std::string& what, int error) {
  return "cannot write the catalogue " + what + ": " + std::strerror(error);
}

// Made anew at path: whatever stood at its name is removed, never written
// through. -1 with errno set.
int CreateFile(const std::string& path) {
  ::unlink(path.c_str());
  return ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
}

// A file made anew beside its final name, buffered, renamed at Commit.
class FileOutput : public CatalogOutput {
 public:
  explicit FileOutput(std::string path)
      : path_(std::move(path)), temporary_(path_ + ".tmp-" + std::to_string(getpid())) {
    fd_ = CreateFile(temporary_);
    if (fd_ < 0) Fail(SystemError(path_, errno));
    else RemoveOnSignal(temporary_.c_str());
  }
  ~FileOutput() override {
    ForgetOnSignal(temporary_.c_str());
    if (fd_ >= 0) ::close(fd_);
    if (!committed_) ::unlink(temporary_.c_str());
  }
  FileOutput(const FileOutput&) = delete;
  FileOutput& operator=(const FileOutput&) = delete;

  bool Write(std::string_view text) override {
    if (!error_.empty()) return false;
    buffer_.append(text);
    size_ += text.size();
    return buffer_.size() < kBuffer || Flush();
  }

  uint64_t Size() const override { return size_; }

  bool Replace(uint64_t offset, size_t length, std::string text) override {
    if (!error_.empty()) return false;
    replacements_.push_back({offset, length, std::move(text)});
    return true;
  }

  bool Finish() override {
    if (!error_.empty()) return false;
    if (fd_ < 0) return true;
    if (!Flush()) return false;
    if (::close(std::exchange(fd_, -1)) != 0) return Fail(SystemError(path_, errno));
    return Mend();
  }

  bool Commit() override {
    if (!Finish()) return false;
    if (std::rename(temporary_.c_str(), path_.c_str()) != 0) return Fail(SystemError(path_, errno));
    committed_ = true;
    return true;
  }

 private:
  static constexpr size_t kBuffer = 1 << 16;

  struct Replacement {
    uint64_t offset;
    size_t length;
    std::string text;
  };

  bool Flush() {
    if (!WriteAll(fd_, buffer_)) return Fail(SystemError(path_, errno));
    buffer_.clear();
    return true;
  }

  // The replacements made: the temporary file copied to a second one with
  // them in place, which then takes its name.
  bool Mend() {
    if (replacements_.empty()) return true;
    const std::string mended = temporary_ + "+";
    const int in = ::open(temporary_.c_str(), O_RDONLY | O_CLOEXEC);
    const int out = in < 0 ? -1 : CreateFile(mended);
    bool ok = out >= 0;
    uint64_t at = 0;
    for (size_t i = 0; ok && i <= replacements_.size(); ++i) {
      const uint64_t end = i < replacements_.size() ? replacements_[i].offset : size_;
      ok = Copy(in, out, at, end) && (i == replacements_.size() || WriteAll(out, replacements_[i].text));
      if (i < replacements_.size()) at = end + replacements_[i].length;
    }
    const int error = errno;
    if (in >= 0) ::close(in);
    if (out >= 0 && ::close(out) != 0 && ok) ok = false;
    if (ok && std::rename(mended.c_str(), temporary_.c_str()) == 0) return true;
    ::unlink(mended.c_str());
    return Fail(SystemError(path_, ok ? errno : error));
  }

  // The bytes [from, to) of in appended to out.
  static bool Copy(int in, int out, uint64_t from, uint64_t to) {
    char piece[kBuffer];
    while (from < to) {
      const size_t want = std::min<uint64_t>(sizeof piece, to - from);
      const IoResult got = ReadAllAt(in, piece, want, static_cast<off_t>(from));
      if (!got || got.bytes == 0 || !WriteAll(out, piece, got.bytes)) return false;
      from += got.bytes;
    }
    return true;
  }

  std::string path_, temporary_;
  int fd_ = -1;
  bool committed_ = false;
  uint64_t size_ = 0;
  std::string buffer_;
  std::vector<Replacement> replacements_;
};

class StreamOutput : public CatalogOutput {
 public:
  explicit StreamOutput(std::ostream& out) : out_(out) {}
  bool Write(std::string_view text) override {
    if (!error_.empty()) return false;
    errno = 0;
    out_.write(text.data(), static_cast<std::streamsize>(text.size()));
    size_ += text.size();
    return out_ || Failed();
  }
  uint64_t Size() const override { return size_; }
  bool Replace(uint64_t, size_t, std::string) override {
    return Fail("cannot change the catalogue once it is written out");
  }
  bool Finish() override {
    if (!error_.empty()) return false;
    errno = 0;
    out_.flush();
    return out_ || Failed();
  }
  bool Commit() override { return Finish(); }

 private:
  // The stream's failure, in the system's words when its write left them.
  bool Failed() {
    const int error = errno;
    return Fail("cannot write the catalogue to the output" +
                (error != 0 ? std::string(": ") + std::strerror(error) : std::string()));
  }

  std::ostream& out_;
  uint64_t size_ = 0;
};

// A field in double quotes when it holds a comma, a quote or a line end,
// each quote doubled.
void AppendCsvField(std::string& out, const std::string& text) {
  const bool quoted = std::any_of(text.begin(), text.end(),
                                  [](char c) { return c == ',' || c == '"' || c == '\r' || c == '\n'; });
  if (!quoted) {
    out += text;
    return;
  }
  out += '"';
  for (const char c : text) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
}

// The values of a row's columns from first on.
void AppendCsvMembers(std::string& out, const std::vector<CatalogColumn>& row, size_t first = 0) {
  for (size_t i = first; i < row.size(); ++i) {
    if (i > first) out += ',';
    AppendCsvField(out, row[i].text);
  }
}

std::string CsvMembers(const std::vector<CatalogColumn>& row) {
  std::string out;
  AppendCsvMembers(out, row);
  return out;
}

std::string CsvHeading(const std::vector<CatalogColumn>& row) {
  std::string out;
  for (size_t i = 0; i < row.size(); ++i) out += std::string(i ? "," : "") + row[i].name;
  return out + "\n";
}

// A JSON string of UTF-8 text; a byte that is no part of well-formed UTF-8
// (a host file name in another encoding) becomes U+FFFD, so that the
// catalogue stays valid whatever the disk's path holds.
void AppendJsonString(std::string& out, const std::string& text) {
  out += '"';
  for (size_t i = 0; i < text.size();) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte >= 0x80) {
      size_t end = i;
      char32_t code = 0;
      if (DecodeUtf8(text, end, code)) {
        out.append(text, i, end - i);
        i = end;
      } else {
        AppendUtf8(out, U'\uFFFD');
        ++i;
      }
      continue;
    }
    if (byte == '"' || byte == '\\') {
      out += '\\';
      out += static_cast<char>(byte);
    } else if (byte < 0x20 || byte == 0x7F) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
      out += escaped;
    } else {
      out += static_cast<char>(byte);
    }
    ++i;
  }
  out += '"';
}

// The members of a JSON object of the columns from first on, without its
// braces.
void AppendJsonMembers(std::string& out, const std::vector<CatalogColumn>& columns, size_t first = 0) {
  for (size_t i = first; i < columns.size(); ++i) {
    const CatalogColumn& c = columns[i];
    if (i > first) out += ", ";
    out += '"';
    out += c.name;
    out += "\": ";
    if (c.text.empty()) {
      out += "null";
    } else if (c.number) {
      out += c.text;
    } else {
      AppendJsonString(out, c.text);
    }
  }
}

std::string JsonMembers(const std::vector<CatalogColumn>& columns) {
  std::string out;
  AppendJsonMembers(out, columns);
  return out;
}

// A file's row begins with these columns of its disk (its name and volume
// label); the rest are the file's own, made with no disk to spare copying
// the disk's into every row.
constexpr size_t kDiskColumnsOfAFile = 2;
const DiskRecord kNoDisk;

// What the text writers share: the failure of any output is the writer's,
// and where each ok disk's status and reason stand, to be mended by
// FailEveryOk. A disk's row begins with its name, status and reason.
class TextWriter : public CatalogWriter {
 public:
  const std::string& Error() const override { return error_; }
  void FailEveryOk(const std::string& reason) override {
    const std::string failed = members_({{"status", "failed"}, {"reason", reason}});
    for (const Status& status : ok_) Check(*status.output, status.output->Replace(status.offset, status.length, failed));
    ok_.clear();
  }

 protected:
  using Members = std::string (*)(const std::vector<CatalogColumn>&);
  TextWriter(Members members, size_t separator) : members_(members), separator_(separator) {}

  bool Check(const CatalogOutput& output, bool ok) {
    if (!ok && error_.empty()) error_ = output.Error();
    return ok;
  }
  bool Put(CatalogOutput& output, const std::string& text) {
    return error_.empty() && Check(output, output.Write(text));
  }
  // Puts a disk's row of columns, after before and before after.
  bool PutDisk(CatalogOutput& output, const DiskRecord& disk, const std::string& before, const std::string& after) {
    const std::vector<CatalogColumn> row = DiskColumns(disk);
    if (disk.ok)
      ok_.push_back({&output, output.Size() + before.size() + members_({row[0]}).size() + separator_,
                     members_({row[1], row[2]}).size()});
    return Put(output, before + members_(row)) && Put(output, after);
  }

 private:
  struct Status {
    CatalogOutput* output;
    uint64_t offset;
    size_t length;
  };
  Members members_;
  size_t separator_;
  std::vector<Status> ok_;
  std::string error_;
};

class CsvWriter : public TextWriter {
 public:
  CsvWriter(std::unique_ptr<CatalogOutput> files, std::unique_ptr<CatalogOutput> disks)
      : TextWriter(CsvMembers, 1), files_(std::move(files)), disks_(std::move(disks)) {}
  bool Begin() override {
    return Put(*files_, CsvHeading(FileColumns({}, {}))) && Put(*disks_, CsvHeading(DiskColumns({})));
  }
  void Prepare(DiskRecord& disk) const override {
    disk.prepared_text = Rows(disk);
    disk.prepared = true;
    std::vector<CatalogFile>().swap(disk.files);
  }
  bool Add(const DiskRecord& disk) override {
    return Put(*files_, disk.prepared ? disk.prepared_text : Rows(disk)) && PutDisk(*disks_, disk, "", "\n");
  }
  // Both are written out before either is put in place.
  bool End() override {
    return Error().empty() && Check(*files_, files_->Finish()) && Check(*disks_, disks_->Finish()) &&
           Check(*files_, files_->Commit()) && Check(*disks_, disks_->Commit());
  }

 private:
  // The disk's own columns, the same on each of its rows, are made once.
  static std::string Rows(const DiskRecord& disk) {
    std::vector<CatalogColumn> own = FileColumns(disk, {});
    own.resize(kDiskColumnsOfAFile);
    const std::string prefix = CsvMembers(own) + ",";
    std::string rows;
    rows.reserve(disk.files.size() * 256);
    std::vector<CatalogColumn> columns;
    for (const CatalogFile& file : disk.files) {
      FillFileColumns(kNoDisk, file, columns);
      rows += prefix;
      AppendCsvMembers(rows, columns, kDiskColumnsOfAFile);
      rows += '\n';
    }
    return rows;
  }
  std::unique_ptr<CatalogOutput> files_, disks_;
};

class JsonWriter : public TextWriter {
 public:
  explicit JsonWriter(std::unique_ptr<CatalogOutput> out) : TextWriter(JsonMembers, 2), out_(std::move(out)) {}
  bool Begin() override { return Put(*out_, "{\"disks\": ["); }
  void Prepare(DiskRecord& disk) const override {
    disk.prepared_text = Files(disk);
    disk.prepared = true;
    std::vector<CatalogFile>().swap(disk.files);
  }
  bool Add(const DiskRecord& disk) override {
    return PutDisk(*out_, disk, std::string(disks_++ ? "," : "") + "\n  {",
                   ", \"files\": [" + (disk.prepared ? disk.prepared_text : Files(disk)));
  }
  bool End() override { return Put(*out_, disks_ == 0 ? "]}\n" : "\n]}\n") && Check(*out_, out_->Commit()); }

 private:
  static std::string Files(const DiskRecord& disk) {
    std::string files;
    std::vector<CatalogColumn> columns;
    for (size_t k = 0; k < disk.files.size(); ++k) {
      FillFileColumns(kNoDisk, disk.files[k], columns);
      files += k ? ",\n    {" : "\n    {";
      AppendJsonMembers(files, columns, kDiskColumnsOfAFile);  // without the disk's own
      files += '}';
    }
    return files + (disk.files.empty() ? "]}" : "\n  ]}");
  }
  std::unique_ptr<CatalogOutput> out_;
  size_t disks_ = 0;
};

// Text for XML: escaped, well-formed UTF-8 (a byte that is no part of it
// becomes U+FFFD), and a character XML cannot hold (a control character
// other than tab and line end) U+FFFD too; a carriage return is written as
// a reference, so that a reader keeps it.
std::string XmlText(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size();) {
    char32_t c = 0;
    if (!DecodeUtf8(text, i, c)) {
      c = U'\uFFFD';
      ++i;
    }
    static const std::pair<char32_t, const char*> kReferences[] = {
        {'&', "&amp;"}, {'<', "&lt;"}, {'>', "&gt;"}, {'\'', "&apos;"}, {'"', "&quot;"}, {'\r', "&#13;"}};
    const auto* reference = std::find_if(std::begin(kReferences), std::end(kReferences),
                                         [c](const auto& r) { return r.first == c; });
    if (reference != std::end(kReferences)) {
      out += reference->second;
    } else {
      const bool unfit = (c < 0x20 && c != '\t' && c != '\n') || c == 0xFFFE || c == 0xFFFF;
      AppendUtf8(out, unfit ? U'\uFFFD' : c);
    }
  }
  return out;
}

std::string XmlElement(const std::string& name, const std::string& text, const std::string& attributes = "") {
  if (text.empty()) return "<" + name + attributes + "/>";
  return "<" + name + attributes + ">" + XmlText(text) + "</" + name + ">";
}

// Columns as elements of ZEB's own namespace, one a line.
constexpr const char* kXmlMemberSeparator = "\n    ";
std::string XmlMembers(const std::vector<CatalogColumn>& columns) {
  std::string out;
  for (size_t i = 0; i < columns.size(); ++i)
    out +=
        (i ? kXmlMemberSeparator : "") + XmlElement(std::string("zeb:") + columns[i].name, columns[i].text);
  return out;
}

// The value of the column of that name.
const std::string& ColumnText(const std::vector<CatalogColumn>& columns, std::string_view name) {
  static const std::string kNone;
  for (const CatalogColumn& c : columns)
    if (name == c.name) return c.text;
  return kNone;
}

// A file's or folder's fileobject as fiwalk writes it: the path from the
// root by the names people see, its kind, size, time and digests (none
// for an empty file, as fiwalk gives none), then ZEB's own details.
std::string XmlFileObject(const DiskRecord& disk, const CatalogFile& file) {
  const std::vector<CatalogColumn> columns = FileColumns(disk, file);
  std::string path = file.long_path.substr(file.long_path.empty() ? 0 : 1);
  std::replace(path.begin(), path.end(), '\\', '/');
  const auto line = [](const std::string& element) { return "      " + element + "\n"; };
  std::string out = "    <fileobject>\n" + line(XmlElement("filename", path)) +
                    line(XmlElement("name_type", file.folder ? "d" : "r")) +
                    line(XmlElement("filesize", std::to_string(file.size))) + line(XmlElement("alloc", "1")) +
                    line(XmlElement("meta_type", file.folder ? "2" : "1"));
  const std::string& date = ColumnText(columns, "date");
  if (!date.empty())
    out += line(XmlElement("mtime", date + "T" + ColumnText(columns, "time"), " prec=\"2\""));
  if (file.read && file.size > 0) {
    for (const auto& [type, digest] : {std::pair<const char*, const std::string&>{"md5", file.md5},
                                       {"sha1", file.sha1},
                                       {"sha256", file.sha256}})
      if (!digest.empty()) out += line(XmlElement("hashdigest", digest, std::string(" type='") + type + "'"));
  }
  for (const char* name : {"name", "attributes", "crc32"}) {
    const std::string& text = ColumnText(columns, name);
    if (!text.empty()) out += line(XmlElement(std::string("zeb:") + name, text));
  }
  return out + "    </fileobject>\n";
}

// What fiwalk tells of a volume, from the boot sector; nothing for a disk
// that holds none.
std::string XmlVolumeFigures(const DiskRecord& disk) {
  if (!disk.has_volume) return {};
  const VolumeDetails& v = disk.volume;
  const bool fat12 = v.file_system == "FAT12";
  std::string out;
  for (const auto& [name, value] : std::initializer_list<std::pair<const char*, std::string>>{
           {"partition_offset", "0"},
           {"sector_size", std::to_string(v.bytes_per_sector)},
           {"block_size", std::to_string(v.bytes_per_sector)},
           {"ftype", fat12 ? "2" : "4"},
           {"ftype_str", fat12 ? "fat12" : "fat16"},
           {"block_count", std::to_string(v.total_sectors)},
           {"first_block", "0"},
           {"last_block", std::to_string(v.total_sectors == 0 ? 0 : v.total_sectors - 1)}})
    out += "    " + XmlElement(name, value) + "\n";
  return out;
}

class XmlWriter : public TextWriter {
 public:
  explicit XmlWriter(std::unique_ptr<CatalogOutput> out)
      : TextWriter(XmlMembers, std::string(kXmlMemberSeparator).size()), out_(std::move(out)) {}
  bool Begin() override {
    return Put(*out_,
               std::string("<?xml version='1.0' encoding='UTF-8'?>\n"
                           "<dfxml xmlns='http://www.forensicswiki.org/wiki/Category:Digital_Forensics_XML'\n"
                           "  xmlns:dc='http://purl.org/dc/elements/1.1/'\n"
                           "  xmlns:zeb='urn:zeb:catalogue'\n"
                           "  version='1.0'>\n"
                           "  <metadata>\n"
                           "    <dc:type>Disk Image</dc:type>\n"
                           "  </metadata>\n"
                           "  <creator version='1.0'>\n"
                           "    <program>zeb</program>\n"
                           "    <version>") +
                   ZEB_VERSION + "</version>\n  </creator>\n");
  }
  bool Add(const DiskRecord& disk) override {
    std::string files;
    for (const CatalogFile& file : disk.files) files += XmlFileObject(disk, file);
    return PutDisk(*out_, disk, "  <volume offset='0'>\n" + XmlVolumeFigures(disk) + "    ",
                   "\n" + files + "  </volume>\n");
  }
  bool End() override { return Put(*out_, "</dfxml>\n") && Check(*out_, out_->Commit()); }

 private:
  std::unique_ptr<CatalogOutput> out_;
};

}  // namespace

std::unique_ptr<CatalogOutput> CatalogFileOutput(const std::string& path) {
  return std::make_unique<FileOutput>(path);
}

std::unique_ptr<CatalogOutput> CatalogStreamOutput(std::ostream& out) {
  return std::make_unique<StreamOutput>(out);
}

std::unique_ptr<CatalogWriter> CsvCatalogWriter(std::unique_ptr<CatalogOutput> files,
                                                std::unique_ptr<CatalogOutput> disks) {
  return std::make_unique<CsvWriter>(std::move(files), std::move(disks));
}

std::unique_ptr<CatalogWriter> JsonCatalogWriter(std::unique_ptr<CatalogOutput> out) {
  return std::make_unique<JsonWriter>(std::move(out));
}

std::unique_ptr<CatalogWriter> XmlCatalogWriter(std::unique_ptr<CatalogOutput> out) {
  return std::make_unique<XmlWriter>(std::move(out));
}

std::unique_ptr<CatalogWriter> OpenCatalogWriter(const std::string& path) {
  if (IsSqliteCatalog(path)) return SqliteCatalogWriter(path);
  if (IsXmlCatalog(path)) return XmlCatalogWriter(CatalogFileOutput(path));
  const std::vector<std::string> files = CatalogFiles(path);
  if (files.size() == 1) return JsonCatalogWriter(CatalogFileOutput(path));
  return CsvCatalogWriter(CatalogFileOutput(files[0]), CatalogFileOutput(files[1]));
}

bool WriteCatalog(const std::string& path, const std::vector<DiskRecord>& disks, std::string& error) {
  const std::unique_ptr<CatalogWriter> writer = OpenCatalogWriter(path);
  bool ok = writer->Begin();
  for (const DiskRecord& disk : disks) ok = ok && writer->Add(disk);
  ok = ok && writer->End();
  if (!ok) error = writer->Error();
  return ok;
}

}  // namespace zeb
