#include "platform/drives/fat/libdsk_device.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/drives/archive_reader.h"
#include "platform/drives/fat/image_reader_protocol.h"
#include "platform/plugins.h"

extern char** environ;

namespace zeb {

namespace {

using namespace image_reader;

struct FileCloser {
  int fd = -1;
  ~FileCloser() {
    if (fd >= 0) ::close(fd);
  }
};

// A file in memory, for the reader to read or write; -1 when none can be made.
// Its descriptor is above the two the reader gets them on, so that placing
// one of them there cannot close the other (descriptors another thread
// frees come back in any order).
int MemoryFile(const char* name) {
  const int fd = ::memfd_create(name, MFD_CLOEXEC | MFD_ALLOW_SEALING);
  if (fd < 0 || fd > kOutputFd) return fd;
  const int high = ::fcntl(fd, F_DUPFD_CLOEXEC, kOutputFd + 1);
  ::close(fd);
  return high;
}

// The reader of the installation the program runs from, else the one of its
// build tree, else the one where it was to be installed.
std::string FindReader() {
  for (const std::string& path :
       {BesideProgram(ZEB_IMAGE_READER_FROM_PROGRAM), std::string(ZEB_IMAGE_READER_BUILT),
        std::string(ZEB_IMAGE_READER_INSTALLED)})
    if (!path.empty() && ::access(path.c_str(), X_OK) == 0) return path;
  return {};
}

void RemoveFolder(const std::string& path) {
  if (DIR* dir = ::opendir(path.c_str())) {
    while (dirent* entry = ::readdir(dir)) {
      const std::string name = entry->d_name;
      if (name != "." && name != "..") ::unlink((path + "/" + name).c_str());
    }
    ::closedir(dir);
  }
  ::rmdir(path.c_str());
}

// Starts the reader on the sealed input, with a temporary folder of its own
// (libdsk inflates compressed TeleDisk images into a file there), and waits
// for it: its exit status, or -1 with a message when it did not end by itself.
int RunReader(int input, int output, std::string& error) {
  const std::string reader = FindReader();
  if (reader.empty()) {
    error = "the image reader " ZEB_IMAGE_READER_INSTALLED " is not installed";
    return -1;
  }
  const char* base = std::getenv("TMPDIR");
  std::string temp_dir = std::string(base && *base ? base : "/tmp") + "/zeb-image-XXXXXX";
  if (!::mkdtemp(temp_dir.data())) {
    error = std::string("cannot make a temporary folder: ") + std::strerror(errno);
    return -1;
  }
  std::vector<std::string> settings = {"TMPDIR=" + temp_dir};
  for (char** entry = environ; *entry; ++entry)
    if (std::strncmp(*entry, "TMPDIR=", 7) != 0) settings.emplace_back(*entry);
  std::vector<char*> env;
  for (std::string& setting : settings) env.push_back(setting.data());
  env.push_back(nullptr);
  std::string name = reader;
  char* argv[] = {name.data(), nullptr};

  // Its standard files go nowhere: libdsk talks on them.
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  for (int fd : {0, 1, 2}) posix_spawn_file_actions_addopen(&actions, fd, "/dev/null", O_RDWR, 0);
  posix_spawn_file_actions_adddup2(&actions, input, kInputFd);
  posix_spawn_file_actions_adddup2(&actions, output, kOutputFd);
  pid_t child = -1;
  const int spawned = ::posix_spawn(&child, reader.c_str(), &actions, nullptr, argv, env.data());
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  if (spawned == 0) {
    while (::waitpid(child, &status, 0) < 0) {
      if (errno != EINTR) {
        status = -1;  // nothing known of it: taken as a failure
        break;
      }
    }
  }
  RemoveFolder(temp_dir);
  if (spawned != 0) {
    error = "cannot start the image reader " + reader + ": " + std::strerror(spawned);
    return -1;
  }
  if (status == -1) {
    error = "the image reader was lost";
    return -1;
  }
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  const int number = WTERMSIG(status);
  if (number == SIGALRM || number == SIGXCPU) {
    error = "libdsk took more than " + std::to_string(kSeconds) + " seconds on it";
  } else if (number == SIGXFSZ) {
    error = "libdsk wrote more than the image could need";
  } else {
    error = "libdsk failed on it (signal " + std::to_string(number) + ")";
  }
  return -1;
}

bool ReadHeader(int output, Header& header) {
  return ::pread(output, &header, sizeof header, 0) == static_cast<ssize_t>(sizeof header) &&
         header.magic == kMagic && header.format < kFormatCount;
}

// The reader's output, checked against what its header says.
bool ReadOutput(int output, DecodedImage& image, std::string& error) {
  struct stat info {};
  Header header;
  if (::fstat(output, &info) != 0 || !ReadHeader(output, header) || header.sectors > kMaxSectors ||
      static_cast<uint64_t>(info.st_size) != sizeof header + uint64_t{header.sectors} * kRecordBytes) {
    error = "libdsk handed back no whole image";
    return false;
  }
  image.format = kFormats[header.format].short_name;
  std::vector<uint8_t> records(size_t{header.sectors} * kRecordBytes);
  if (!records.empty() && ::pread(output, records.data(), records.size(), sizeof header) !=
                              static_cast<ssize_t>(records.size())) {
    error = "libdsk handed back no whole image";
    return false;
  }
  image.bytes.resize(size_t{header.sectors} * kDeviceSectorBytes);
  image.readable.resize(header.sectors);
  for (size_t k = 0; k < header.sectors; ++k) {
    image.readable[k] = records[k * kRecordBytes] == 1;
    std::memcpy(image.bytes.data() + k * kDeviceSectorBytes, records.data() + k * kRecordBytes + 1,
                kDeviceSectorBytes);
  }
  return true;
}

}  // namespace

std::string LibdskFormatsTried() {
  std::string names;
  for (const Format& format : kFormats) names += std::string(names.empty() ? "" : ", ") + format.title;
  return names;
}

bool DecodeWithLibdsk(const std::vector<uint8_t>& file, DecodedImage& image, std::string& error) {
  image = {};
  error.clear();
  if (file.size() > kMaxImageBytes) {
    error = "bigger than " + std::to_string(kMaxImageBytes >> 20) + " MiB: too big for a diskette image";
    return false;
  }
  FileCloser input{MemoryFile("zeb-image")}, output{MemoryFile("zeb-sectors")};
  if (input.fd < 0 || output.fd < 0 || !WriteAll(input.fd, file.data(), file.size()) ||
      ::fcntl(input.fd, F_ADD_SEALS, F_SEAL_WRITE | F_SEAL_GROW | F_SEAL_SHRINK | F_SEAL_SEAL) != 0) {
    error = std::string("cannot hold the image in memory: ") + std::strerror(errno);
    return false;
  }
  const int status = RunReader(input.fd, output.fd, error);
  Header header;
  switch (status) {
    case -1:
      return false;
    case kDecoded:
      return ReadOutput(output.fd, image, error);
    case kNoDriver:
      return false;
    case kNoGeometry:
      error = "libdsk finds no diskette geometry in it";
      return false;
    case kOddSectors:
      error =
          "its sectors hold " +
          (ReadHeader(output.fd, header) ? std::to_string(header.sector_bytes) : std::string("other than")) +
          " bytes; a DOS diskette's hold 512";
      return false;
    case kTooBig:
      error = "its geometry holds no sectors or more than " + std::to_string(kMaxImageBytes >> 20) + " MiB";
      return false;
    default:
      error = "libdsk could not read it (status " + std::to_string(status) + ")";
      return false;
  }
}

bool DecodedImageDevice::Start(uint64_t& sector_count) {
  sector_count = image_.readable.size();
  return true;
}

bool DecodedImageDevice::ReadSectors(uint64_t first, uint32_t count, uint8_t* buffer) {
  const uint64_t sectors = image_.readable.size();
  if (first > sectors || count > sectors - first) return false;
  for (uint64_t k = first; k < first + count; ++k)
    if (!image_.readable[k]) return false;
  std::memcpy(buffer, image_.bytes.data() + first * kDeviceSectorBytes, size_t{count} * kDeviceSectorBytes);
  return true;
}

}  // namespace zeb
