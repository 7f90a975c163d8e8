/*
 * Opens paths of different kinds with OpenDrive and checks what each yields: null with no error, a
 * folder drive, an image drive that carries its own problem, or null with an error text.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "platform/drive.h"
#include "support/disk_images.h"

namespace zeb {
namespace {

using testing::TempFolder;

TEST(OpenDrive, PicksTheBackendByWhatThePathIs) {
  TempFolder folder;
  std::string error;
  EXPECT_EQ(OpenDrive("", nullptr, error), nullptr);
  EXPECT_EQ(OpenDrive(folder / "missing", nullptr, error), nullptr);
  EXPECT_EQ(error, "") << "a path that names nothing is an empty drive; main tells the user";

  const std::string label = "FOLDER";
  testing::WriteFileBytes(folder / "file.txt", {'x'});
  std::unique_ptr<Drive> dir = OpenDrive(folder.Path(), &label, error);
  ASSERT_NE(dir, nullptr) << error;
  std::vector<DirEntry> entries;
  ASSERT_TRUE(dir->ListDirectory("", entries));
  // The label handed in is listed first as an entry of its own, then file.txt under an upper-case
  // DOS name, which makes two.
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].name, "FOLDER");
  EXPECT_EQ(entries[1].name, "FILE.TXT");

  // Any regular file is read as an image; one that is none reads as a damaged disk.
  std::unique_ptr<Drive> image = OpenDrive(folder / "file.txt", nullptr, error);
  ASSERT_NE(image, nullptr) << error;
  EXPECT_FALSE(image->ListDirectory("", entries));
  EXPECT_NE(image->Problem(), "");

  // A FIFO exists but fits no backend, so error is filled here.
  ASSERT_EQ(mkfifo((folder / "fifo").c_str(), 0644), 0);
  EXPECT_EQ(OpenDrive(folder / "fifo", nullptr, error), nullptr);
  EXPECT_EQ(error, "not a directory, a disk image or a block device: " + (folder / "fifo"));
}

}  // namespace
}  // namespace zeb
