#include "platform/drives/disk_sources.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <optional>
#include <span>

#include "platform/drives/archive_reader.h"
#include "platform/drives/fat/block_device.h"
#include "platform/drives/fat/fat_drive.h"
#include "platform/drives/fat/image_reader/libdsk_device.h"
#include "platform/drives/host_dir_drive.h"
#include "render/posix_io.h"

namespace zeb {

namespace {

/// Enough of a file to tell a diskette image by its content.
constexpr size_t kHeadBytes = 4096;

struct FileCloser {
  int fd = -1;
  ~FileCloser() {
    if (fd >= 0) ::close(fd);
  }
};

/// A file that holds no diskette ZEB can read: it reads as a damaged disk,
/// or as no diskette at all when it is no image.
class UnreadableDrive : public Drive {
 public:
  UnreadableDrive(std::string name, std::string problem, bool image = true)
      : name_(std::move(name)), problem_(std::move(problem)), image_(image) {}
  bool ListDirectory(const std::string&, std::vector<DirEntry>&) override { return false; }
  bool ReadFile(const std::string&, std::string&) override { return false; }
  bool FreeSpace(DiskFreeSpace&) override { return false; }
  std::string Problem() const override { return problem_; }
  bool ProblemIsDamage() const override { return image_; }
  std::string ImageName() const override { return name_; }

 private:
  std::string name_, problem_;
  bool image_;
};

std::string FormatsTried() {
  return "not a diskette image (tried gzip, xz, bzip2, zip, a raw FAT image, " + LibdskFormatsTried() + ")";
}

bool IsFatImage(std::span<const uint8_t> head) {
  FatGeometry geometry;
  std::string problem;
  return head.size() >= kDeviceSectorBytes && ParseBootSector(head.data(), geometry, problem);
}

// A boot sector, if a damaged one: the jump to the boot code, or the
// signature at its end. The FAT reader then tells what is wrong with it.
bool LooksLikeBootSector(std::span<const uint8_t> head) {
  if (!head.empty() && (head[0] == 0xEB || head[0] == 0xE9)) return true;
  return head.size() >= kDeviceSectorBytes && head[510] == 0x55 && head[511] == 0xAA;
}

// The length is passed in because some prefixes contain a NUL: "TD\0" must compare 3 bytes, where
// strlen would stop after 2.
bool StartsWith(const std::vector<uint8_t>& head, const char* prefix, size_t length) {
  return head.size() >= length && std::memcmp(head.data(), prefix, length) == 0;
}

// The first bytes of the archival formats.
bool HasArchivalSignature(const std::vector<uint8_t>& head) {
  return StartsWith(head, "IMD ", 4) || StartsWith(head, "TD\0", 3) || StartsWith(head, "td\0", 3) ||
         StartsWith(head, "CQ\x14", 3) || StartsWith(head, "MV - CPC", 8) ||
         StartsWith(head, "EXTENDED CPC DSK", 16);
}

std::string Lower(std::string text) {
  // The lambda takes unsigned char because tolower is undefined for negative values, which a plain
  // char above 7Fh can have.
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

bool HasImageExtension(const std::string& name) {
  // Only the last extension counts: "DISK.IMG" gives "img", but "disk.img.gz" gives "gz" and has
  // to be recognised by its content instead.
  const size_t dot = name.rfind('.');
  if (dot == std::string::npos) return false;
  const std::string extension = Lower(name.substr(dot + 1));
  for (const char* known : {"img", "ima", "imd", "td0", "cqm", "dsk", "vfd", "flp"})
    if (extension == known) return true;
  return false;
}

bool IsImage(const std::vector<uint8_t>& head, const std::string& name) {
  return IsFatImage(head) || HasArchivalSignature(head) || HasImageExtension(name);
}

std::string BaseName(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool ReadHead(const std::string& path, size_t limit, std::vector<uint8_t>& out, std::string& error) {
  out.assign(limit, 0);
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
  const IoResult read = fd < 0 ? IoResult{0, errno} : ReadAll(fd, out.data(), limit);
  if (fd >= 0) ::close(fd);
  if (!read) {
    error = "cannot read " + path + ": " + std::strerror(read.error);
    return false;
  }
  out.resize(read.bytes);
  return true;
}

// The files of an archive that are diskette images or cannot be read (a
// damaged file may be one); none when it is no archive or holds none. error
// says why the listing stopped early.
std::vector<ArchiveMember> ImageMembers(const ArchiveSource& source, std::string& error) {
  ArchiveKind kind;
  std::vector<ArchiveMember> members;
  std::string not_archive;
  if (!ProbeArchive(source, kind, not_archive) || !kind.archive) return {};
  ListArchive(source, kHeadBytes, members, error);
  std::erase_if(
      members, [](const ArchiveMember& m) { return m.damage.empty() && !IsImage(m.head, BaseName(m.name)); });
  return members;
}

std::vector<DiskSource> ArchiveImages(const std::string& path) {
  std::vector<DiskSource> images;
  std::string error;
  for (const ArchiveMember& member : ImageMembers({path}, error)) {
    images.emplace_back(path, member.index, member.name);
    images.back().problem = member.damage;
  }
  if (!error.empty()) {  // the archive itself, for what could not be listed
    images.emplace_back(path);
    images.back().problem = error;
  }
  return images;
}

// The diskettes of a file of a folder taken for a diskette image (by its
// content, inside a compressed or archived file too, or by its extension):
// itself, or an archive's images, the archive listed once. False for a file
// that is no image.
bool FolderFileImages(const std::string& path, std::vector<DiskSource>& disks) {
  std::vector<uint8_t> head;
  std::string error;
  ArchiveKind kind;
  const bool probed = ReadHead(path, kHeadBytes, head, error) && ProbeArchive({path}, kind, error);
  if (probed && kind.archive) {
    std::vector<DiskSource> images = ArchiveImages(path);
    if (images.empty() && !HasImageExtension(BaseName(path))) return false;
    if (images.empty()) images.emplace_back(path);
    disks.insert(disks.end(), images.begin(), images.end());
    return true;
  }
  bool image = HasImageExtension(BaseName(path));
  if (!image && probed && !kind.packed) image = IsFatImage(head) || HasArchivalSignature(head);
  std::vector<ArchiveMember> members;
  if (!image && probed && kind.packed)
    image = ListArchive({path}, kHeadBytes, members, error) && members.size() == 1 &&
            (IsFatImage(members[0].head) || HasArchivalSignature(members[0].head));
  if (image) disks.emplace_back(path);
  return image;
}

// The diskettes of a folder that holds diskette images and nothing else, by
// byte order of the names of its files; false for any other folder.
bool FolderOfImages(const std::string& folder, std::vector<DiskSource>& disks) {
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return false;
  std::vector<std::string> files;
  while (dirent* entry = ::readdir(dir)) {
    if (entry->d_name[0] != '.') files.push_back(folder + "/" + entry->d_name);
  }
  ::closedir(dir);
  std::sort(files.begin(), files.end());
  for (const std::string& file : files) {
    struct stat info {};
    if (::stat(file.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || !FolderFileImages(file, disks))
      return false;
  }
  return !files.empty();
}

// An image that is no raw FAT image read through libdsk, given its first
// bytes and a way to make the sealed copy of all of them that the reader
// reads. make_raw makes the medium of a raw FAT image.
template <typename MakeSealed, typename MakeRaw>
std::unique_ptr<Drive> DriveFromImage(std::span<const uint8_t> head, MakeSealed make_sealed,
                                      const std::string& name, const std::string& suffix, MakeRaw make_raw) {
  if (IsFatImage(head)) return std::make_unique<FatDrive>(make_raw(), name, "raw" + suffix);
  DecodedImage image;
  std::string why;
  FileCloser sealed{make_sealed(why)};
  if (sealed.fd >= 0 && DecodeWithLibdsk(sealed.fd, head, image, why)) {
    const std::string format = image.Format() + suffix;
    return std::make_unique<FatDrive>(std::make_unique<DecodedImageDevice>(std::move(image)), name, format);
  }
  if (!why.empty()) return std::make_unique<UnreadableDrive>(name, "the image cannot be read: " + why);
  if (LooksLikeBootSector(head)) return std::make_unique<FatDrive>(make_raw(), name, "raw" + suffix);
  return std::make_unique<UnreadableDrive>(name, FormatsTried(), false);
}

// Decompressed bytes as a diskette; the raw medium takes them over.
std::unique_ptr<Drive> DriveFromBytes(std::vector<uint8_t> bytes, const std::string& name,
                                      const std::string& suffix) {
  return DriveFromImage(
      bytes, [&](std::string& why) { return SealedCopy(bytes, why); }, name, suffix,
      [&] { return std::make_unique<MemoryBlockDevice>(std::move(bytes)); });
}

// A compressed file, or an archive's image (the first, when member says
// none), decompressed into memory.
std::unique_ptr<Drive> OpenPacked(const ArchiveSource& source, const ArchiveKind& kind,
                                  std::optional<size_t> member, const std::string& name, std::string& error) {
  std::string disk_name = name;
  if (kind.archive && !member) {
    std::string why;
    const std::vector<ArchiveMember> images = ImageMembers(source, why);
    if (images.empty()) {
      error = why.empty() ? (source.path.empty() ? "the archive" : source.path) + " holds no diskette image"
                          : why;
      return nullptr;
    }
    if (!images.front().damage.empty()) {
      error = images.front().damage;
      return nullptr;
    }
    member = images.front().index;
    if (!source.path.empty()) disk_name = source.path + ":" + images.front().name;
  }
  std::vector<uint8_t> bytes;
  if (!ReadArchiveMember(source, member.value_or(0), bytes, error)) return nullptr;
  // A member of an archive keeps its own bytes, for its own checksum.
  std::vector<uint8_t> member_bytes;
  if (kind.archive) member_bytes = bytes;
  std::unique_ptr<Drive> drive = DriveFromBytes(std::move(bytes), disk_name, kind.suffix);
  if (auto* fat = dynamic_cast<FatDrive*>(drive.get()); fat && kind.archive)
    fat->KeepMember(std::move(member_bytes));
  return drive;
}

std::unique_ptr<Drive> OpenImageFile(const DiskSource& source, off_t size, std::string& error) {
  ArchiveKind kind;
  if (!ProbeArchive({source.path}, kind, error)) return nullptr;
  if (kind.packed)
    return OpenPacked({source.path}, kind,
                      source.in_archive ? std::optional<size_t>(source.member) : std::nullopt, source.Name(),
                      error);
  if (source.in_archive) {
    error = source.path + " is no archive";
    return nullptr;
  }
  const auto file_device = [&] { return std::make_unique<FileBlockDevice>(source.path); };
  std::vector<uint8_t> head;
  if (!ReadHead(source.path, kDeviceSectorBytes, head, error)) return nullptr;
  // A raw image is read from the file as it is now at each disk, however big.
  if (IsFatImage(head)) return std::make_unique<FatDrive>(file_device(), source.path, "raw");
  if (static_cast<uint64_t>(size) > kMaxImageBytes) {
    if (LooksLikeBootSector(head)) return std::make_unique<FatDrive>(file_device(), source.path, "raw");
    return std::make_unique<UnreadableDrive>(source.path, FormatsTried(), false);
  }
  // The file goes to the reader's sealed copy in the kernel, never through
  // this program's memory.
  const auto sealed = [&](std::string& why) {
    FileCloser file{::open(source.path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY)};
    if (file.fd < 0) {
      why = "cannot read " + source.path + ": " + std::strerror(errno);
      return -1;
    }
    return SealedCopyOfFile(file.fd, static_cast<size_t>(size), why);
  };
  return DriveFromImage(head, sealed, source.path, "", file_device);
}

}  // namespace

std::vector<DiskSource> ExpandDiskArgument(const std::string& argument) {
  struct stat info {};
  if (::stat(argument.c_str(), &info) != 0) return {DiskSource(argument)};
  std::vector<DiskSource> disks;
  if (S_ISDIR(info.st_mode))
    return FolderOfImages(argument, disks) ? disks : std::vector{DiskSource(argument)};
  if (S_ISREG(info.st_mode)) disks = ArchiveImages(argument);
  if (disks.empty()) disks.emplace_back(argument);
  return disks;
}

std::vector<DiskSource> ExpandDiskArguments(const std::vector<std::string>& arguments) {
  std::vector<DiskSource> disks;
  for (const std::string& argument : arguments) {
    const std::vector<DiskSource> expanded = ExpandDiskArgument(argument);
    disks.insert(disks.end(), expanded.begin(), expanded.end());
  }
  return disks;
}

std::unique_ptr<Drive> OpenDisk(const DiskSource& source, const std::string* volume_label,
                                std::string& error) {
  if (!source.problem.empty()) {
    error = source.problem;
    return nullptr;
  }
  const std::string& path = source.path;
  struct stat info {};
  if (path.empty() || ::stat(path.c_str(), &info) != 0) return nullptr;
  if (S_ISDIR(info.st_mode)) {
    if (::access(path.c_str(), R_OK | X_OK) != 0) {
      error = "cannot read the directory " + path + ": " + std::strerror(errno);
      return nullptr;
    }
    return std::make_unique<HostDirDrive>(path, volume_label);
  }
  if (!S_ISREG(info.st_mode) && !S_ISBLK(info.st_mode)) {
    error = "not a directory, a disk image or a block device: " + path;
    return nullptr;
  }
  // Tried once here so that a file that cannot be opened is told at once;
  // a floppy drive without a diskette is an empty drive, not an error.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
  if (fd < 0 && !(S_ISBLK(info.st_mode) && (errno == ENOMEDIUM || errno == ENXIO))) {
    error = "cannot open " + path + ": " + std::strerror(errno);
    return nullptr;
  }
  if (fd >= 0) ::close(fd);
  if (S_ISBLK(info.st_mode))
    return std::make_unique<FatDrive>(std::make_unique<FileBlockDevice>(path), path, "device");
  return OpenImageFile(source, info.st_size, error);
}

std::unique_ptr<Drive> OpenDiskBytes(const std::vector<uint8_t>& bytes, const std::string& name,
                                     std::string& error) {
  const ArchiveSource source{{}, bytes.data(), bytes.size()};
  ArchiveKind kind;
  if (!ProbeArchive(source, kind, error)) return nullptr;
  if (!kind.packed) {
    if (bytes.size() > kMaxImageBytes) {
      error = "too big for a diskette image";
      return nullptr;
    }
    return DriveFromBytes(bytes, name, "");
  }
  return OpenPacked(source, kind, std::nullopt, name, error);
}

bool OpenDriveOption(const std::vector<std::string>& paths, const char* fallback,
                     const std::optional<std::string>& label, DriveContents& contents, std::string& error) {
  struct stat info {};
  if (paths.empty()) {
    // A default floppy drive that cannot be used is an empty drive.
    if (fallback && ::stat(fallback, &info) == 0) contents.drive = OpenDisk(DiskSource(fallback), nullptr, error);
    error.clear();
    return true;
  }
  std::vector<std::string> given;
  for (const std::string& path : paths) {
    if (path.empty()) continue;  // an empty drive
    if (::stat(path.c_str(), &info) != 0) {
      error = "no such diskette: " + path;
      return false;
    }
    given.push_back(path);
  }
  std::vector<DiskSource> disks = ExpandDiskArguments(given);
  if (disks.size() != 1) {
    contents.pile = std::move(disks);
    return true;
  }
  contents.drive = OpenDisk(disks.front(), label ? &*label : nullptr, error);
  if (!contents.drive && error.empty()) error = "no such diskette: " + disks.front().Name();
  return error.empty();
}

}  // namespace zeb
