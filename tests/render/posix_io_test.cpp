/*
 * Checks the helpers that read and write file descriptors against real pipes, files and /dev/full,
 * so that short transfers, signals and system errors come from the kernel itself. The pipe tests
 * send a numbered pattern through a helper thread at one end while the test thread works the
 * other, and compare what arrived after the join. In the two interrupted transfers a timer signal
 * hits the test thread, and the helpers block it. A reader sees the end only once the writing end
 * is closed, so that close has to come before the reader is joined.
 */
#include "render/posix_io.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <istream>
#include <iterator>
#include <ostream>
#include <string>
#include <thread>
#include <utility>

#include "support/temp_folder.h"

namespace zeb {
namespace {

using testing::TempFolder;

// A pipe whose two ends are closed when it goes.
struct Pipe {
  // A constructor cannot hold a fatal ASSERT, so a failed pipe2 is only recorded; the ends then
  // stay -1 and the destructor skips them.
  Pipe() { EXPECT_EQ(pipe2(ends, O_CLOEXEC), 0); }
  ~Pipe() {
    for (int& end : ends)
      if (end >= 0) close(end);
  }
  // Leaves -1 behind so that the destructor does not close the number again, when it might already
  // belong to another open file.
  void CloseReader() { close(std::exchange(ends[0], -1)); }
  void CloseWriter() { close(std::exchange(ends[1], -1)); }
  int Reader() const { return ends[0]; }
  int Writer() const { return ends[1]; }
  int ends[2] = {-1, -1};
};

// A megabyte that shows where each of its bytes belongs.
std::string Numbered(size_t size) {
  std::string bytes(size, '\0');
  // The pattern repeats every 251 bytes, which divides no power of two, so a lost or doubled block
  // shows as a shift: 4096 bytes move it by 4096 - 16 * 251 = 80 places. It also contains zero and
  // newline bytes.
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(i * 7 % 251);
  return bytes;
}

// An empty handler is not the same as SIG_IGN: an ignored signal would not interrupt a blocked
// call, a handled one does.
void Ignore(int) {}

// SIGALRM every millisecond while it lives, handled without SA_RESTART: a
// blocked read or write comes back early, with EINTR or a part done.
class Interruptions {
 public:
  Interruptions() {
    struct sigaction action {};
    action.sa_handler = Ignore;
    // The handler goes in before the timer starts, since the default action of SIGALRM ends the
    // process. The destructor goes the other way round for the same reason: timer off, then the
    // old handler back.
    sigaction(SIGALRM, &action, &previous_);
    const itimerval every{{0, 1000}, {0, 1000}};
    setitimer(ITIMER_REAL, &every, nullptr);
  }
  ~Interruptions() {
    const itimerval off{};
    setitimer(ITIMER_REAL, &off, nullptr);
    sigaction(SIGALRM, &previous_, nullptr);
  }

 private:
  struct sigaction previous_ {};
};

// A helper thread leaves the signals to the thread under test.
void BlockInterruptions() {
  // The timer's signal is sent to the process and may land on any thread that does not block it.
  // The mask set here is the calling thread's own, so each helper calls this itself, before its
  // other work.
  sigset_t alarm;
  sigemptyset(&alarm);
  sigaddset(&alarm, SIGALRM);
  pthread_sigmask(SIG_BLOCK, &alarm, nullptr);
}

// What the other end of the pipe gets, read slowly so that the writer
// blocks on a full pipe again and again.
std::string SlowlyReadAll(int fd) {
  std::string got;
  char piece[4096];
  for (ssize_t n; (n = RetryInterrupted([&] { return read(fd, piece, sizeof piece); })) > 0;) {
    got.append(piece, static_cast<size_t>(n));
    // Pauses about once per 64 KiB: with full pieces, 65536 bytes leave a remainder of 0 and
    // sleep, 69632 leave 4096 and do not.
    if (got.size() % (64 * 1024) < sizeof piece) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return got;
}

TEST(PosixIo, WriteAllGoesOnThroughSignalsAndPartialWritesIntoAFullPipe) {
  const std::string bytes = Numbered(1 << 20);
  Pipe pipe;
  std::string got;
  std::thread reader([&] {
    BlockInterruptions();
    got = SlowlyReadAll(pipe.Reader());
  });
  IoResult wrote;
  {
    // The inner scope stops the timer before the close and the join, so only the write under test
    // is interrupted.
    const Interruptions signals;
    wrote = WriteAll(pipe.Writer(), bytes);
  }
  pipe.CloseWriter();
  reader.join();
  EXPECT_TRUE(wrote) << std::strerror(wrote.error);
  EXPECT_EQ(wrote.bytes, bytes.size());
  // Compared inside EXPECT_TRUE so that a failure prints two sizes and not a megabyte of bytes.
  EXPECT_TRUE(got == bytes) << "got " << got.size() << " bytes of " << bytes.size();
}

TEST(PosixIo, ReadAllTakesWhatComesInPiecesUntilFullOrTheEnd) {
  const std::string bytes = Numbered(200000);
  Pipe pipe;
  std::thread writer([&] {
    BlockInterruptions();
    for (size_t at = 0; at < bytes.size(); at += 1000) {
      WriteAll(pipe.Writer(), bytes.data() + at, std::min<size_t>(1000, bytes.size() - at));
      if (at % 50000 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // Without this close the second ReadAll would wait for ever, as it asks for more than is left.
    pipe.CloseWriter();
  });
  // Of 200,000 bytes the first read takes exactly 150,000 and must leave the rest in the pipe; the
  // second asks for 100,000 and gets the last 50,000.
  std::string first(150000, '\0'), rest(100000, '\0');
  IoResult full, short_at_end;
  {
    const Interruptions signals;
    full = ReadAll(pipe.Reader(), first.data(), first.size());
    short_at_end = ReadAll(pipe.Reader(), rest.data(), rest.size());
  }
  writer.join();
  EXPECT_TRUE(full);
  EXPECT_EQ(full.bytes, first.size());
  EXPECT_TRUE(first == bytes.substr(0, first.size()));
  EXPECT_TRUE(short_at_end) << "the end of the file is no failure";
  EXPECT_EQ(short_at_end.bytes, 50000u);
  EXPECT_TRUE(rest.substr(0, 50000) == bytes.substr(first.size()));
}

TEST(PosixIo, FailuresComeBackWithTheSystemsReason) {
  Pipe pipe;
  pipe.CloseReader();
  // The test program ignores SIGPIPE, as zeb does when it prints.
  const IoResult to_nobody = WriteAll(pipe.Writer(), std::string_view("label"));
  EXPECT_EQ(to_nobody.error, EPIPE);
  EXPECT_EQ(to_nobody.bytes, 0u);

  // Every write to this device fails with ENOSPC, which gives a full disk without filling one.
  const int full = open("/dev/full", O_WRONLY | O_CLOEXEC);
  ASSERT_GE(full, 0);
  const IoResult no_room = WriteAll(full, std::string_view("label"));
  close(full);
  EXPECT_EQ(no_room.error, ENOSPC);
  EXPECT_EQ(errno, ENOSPC) << "errno keeps the reason too";

  const IoResult closed = ReadAll(-1, nullptr, 1);
  EXPECT_EQ(closed.error, EBADF);
}

TEST(PosixIo, WriteAllAtAndReadAllAtWorkAtTheirOffset) {
  const TempFolder folder;
  const int fd = open((folder / "file").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  ASSERT_GE(fd, 0);
  ASSERT_TRUE(WriteAll(fd, std::string_view("0123456789")));
  // Three bytes at offset 4 turn the file into 0123abc789. Five bytes from offset 3 are then
  // 3abc7, and from offset 8 only 89 is left. The buffers have a sixth, zero byte that ends the
  // string for EXPECT_STREQ.
  EXPECT_TRUE(WriteAllAt(fd, "abc", 3, 4));
  char middle[6] = {}, end[6] = {};
  const IoResult read = ReadAllAt(fd, middle, 5, 3);
  const IoResult past_end = ReadAllAt(fd, end, 5, 8);
  close(fd);
  EXPECT_EQ(read.bytes, 5u);
  EXPECT_STREQ(middle, "3abc7");
  EXPECT_TRUE(past_end);
  EXPECT_EQ(past_end.bytes, 2u);
  EXPECT_STREQ(end, "89");
}

TEST(PosixIo, ReadPiecesStopsAtItsLimit) {
  const TempFolder folder;
  const std::string bytes = Numbered(200000);
  std::ofstream(folder / "file", std::ios::binary) << bytes;
  // Nothing, one byte, limits inside the file, its exact size, and a limit far beyond it, where
  // the file's end stops the read at 200,000.
  for (const size_t limit : {size_t{0}, size_t{1}, size_t{65536}, size_t{150001}, size_t{200000}, SIZE_MAX}) {
    const int fd = open((folder / "file").c_str(), O_RDONLY | O_CLOEXEC);
    std::string got;
    const IoResult read = ReadPieces(fd, limit, [&](std::string_view piece) { got.append(piece); });
    close(fd);
    const size_t want = std::min(limit, bytes.size());
    EXPECT_TRUE(read) << "limit " << limit;
    EXPECT_EQ(read.bytes, want) << "limit " << limit;
    EXPECT_TRUE(got == bytes.substr(0, want)) << "limit " << limit;
  }
}

TEST(PosixIo, ReadWholeFileTellsAFolderAndAMissingFileApart) {
  const TempFolder folder;
  // The length 14 is given because the text holds a zero byte, at which a plain literal would end.
  std::ofstream(folder / "file", std::ios::binary) << std::string("one\r\ntwo\0three", 14);
  struct Case {
    std::string path;
    int error;
    std::string contents;
  };
  for (const Case& c : {Case{folder / "file", 0, std::string("one\r\ntwo\0three", 14)},
                        Case{folder.Path(), EISDIR, ""}, Case{folder / "missing", ENOENT, ""}}) {
    std::string contents;
    const IoResult read = ReadWholeFile(c.path, contents);
    EXPECT_EQ(read.error, c.error) << c.path;
    EXPECT_EQ(contents, c.contents) << c.path;
  }
}

TEST(PosixIo, FindNameAnyCaseFindsARegularFileOnly) {
  const TempFolder folder;
  mkdir((folder / "MYLOGO.TXT").c_str(), 0700);
  EXPECT_EQ(FindNameAnyCase(folder.Path(), "mylogo.txt"), "") << "a folder is no file";
  // Differs from the folder only in case, so the test needs a file system that tells cases apart.
  // The search below must pass over the folder although its name matches exactly.
  std::ofstream(folder / "MyLogo.txt") << "x";
  std::ofstream(folder / "MYLOGO.TXT.bak") << "x";
  EXPECT_EQ(FindNameAnyCase(folder.Path(), "MYLOGO.TXT"), "MyLogo.txt");
  EXPECT_EQ(FindNameAnyCase(folder / "missing", "MYLOGO.TXT"), "");
  EXPECT_TRUE(IsRegularFile(folder / "MyLogo.txt"));
  EXPECT_FALSE(IsRegularFile(folder / "MYLOGO.TXT"));
  EXPECT_FALSE(IsRegularFile(folder / "missing"));
}

TEST(PosixIo, TheStreamsOnDescriptorsCarryEveryByte) {
  const std::string text = Numbered(30000) + "\nlast line\n";
  Pipe pipe;
  std::string got;
  std::thread reader([&] {
    DescriptorInput buffer(pipe.Reader());
    std::istream in(&buffer);
    got.assign(std::istreambuf_iterator<char>(in), {});
  });
  {
    // Nothing flushes this stream explicitly: what is still buffered goes out when the buffer
    // ends, which must be before CloseWriter.
    DescriptorOutput buffer(pipe.Writer());
    std::ostream out(&buffer);
    out << text;
  }
  pipe.CloseWriter();
  reader.join();
  EXPECT_TRUE(got == text) << "got " << got.size() << " bytes of " << text.size();

  Pipe gone;
  gone.CloseReader();
  DescriptorOutput buffer(gone.Writer());
  std::ostream out(&buffer);
  // The few bytes would wait in the buffer, and the broken pipe stay unnoticed, without the flush.
  out << "label" << std::flush;
  EXPECT_TRUE(out.bad()) << "a write that failed fails the stream";
}

// A flush that writes part of the buffer and then fails keeps only the
// rest, so a later flush (the buffer's end) sends each byte once. The file
// size limit makes the write stop part way, then fail with EFBIG.
TEST(PosixIo, AStreamWhoseWriteFailedHalfWaySendsTheRestOnceLater) {
  const TempFolder folder;
  const std::string path = folder / "out";
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  ASSERT_GE(fd, 0);
  const std::string text = Numbered(6000);
  rlimit unlimited{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &unlimited), 0);
  // By default SIGXFSZ ends the process; ignored, it lets the write past the limit return EFBIG.
  const auto previous = signal(SIGXFSZ, SIG_IGN);
  {
    DescriptorOutput buffer(fd);
    std::ostream out(&buffer);
    rlimit limited = unlimited;
    // Only the soft limit is lowered, so the process may raise it again. It holds for the whole
    // process, hence the short stretch under it.
    limited.rlim_cur = 1000;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    out << text << std::flush;
    EXPECT_TRUE(out.bad()) << "the file took 1,000 bytes, then no more";
    // Must come before the buffer's end, which still owes the file 5,000 of the 6,000 bytes. Were
    // the whole text sent again, its first 1,000 bytes would be there twice.
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &unlimited), 0);
  }  // the buffer's end flushes what is left
  signal(SIGXFSZ, previous);
  close(fd);
  std::string got;
  ASSERT_TRUE(ReadWholeFile(path, got));
  EXPECT_TRUE(got == text) << "got " << got.size() << " bytes of " << text.size();
}

}  // namespace
}  // namespace zeb
