// zeb batch over archives and folders of images: every disk in them is
// labelled, each named by its archive and its file.

#include <gtest/gtest.h>

#include "support/disk_images.h"
#include "support/run_zeb.h"
#include "support/test_machine.h"

namespace zeb {
namespace {

using testing::Quoted;

// A text file zipped between the images and a gzipped image in the folder check which entries
// count as disks.
TEST(BatchArchives, EveryDiskOfAnArchiveIsLabelled) {
  if (!testing::HaveImageTools()) GTEST_SKIP() << "mkfs.fat or the mtools are missing";
  testing::TempFolder folder;
  bool ok = false;
  // Five disks result: ONE, TWO and THREE in box.zip, then ONE again as first.img.gz and TWO again
  // as second.img. The exit 1 inside the loop makes one failed image fail the whole command, so ok
  // turns false.
  testing::Shell(
      "cd " + Quoted(folder.Path()) +
          " && echo readme >README.TXT && for n in ONE TWO THREE; do mkfs.fat -C -n $n $n.img 720 >/dev/null"
          " && mcopy -i $n.img README.TXT :: || exit 1; done && zip -q box.zip ONE.img README.TXT TWO.img "
          "THREE.img"
          " && mkdir shelf && gzip -c ONE.img >shelf/first.img.gz && cp TWO.img shelf/second.img",
      &ok);
  ASSERT_TRUE(ok);
  const std::string printed = folder / "labels.prn";
  const auto run =
      testing::RunZeb({"batch", "--logo=" + std::string(ZEB_SOURCE_DIR) + "/data/MYLOGO.TXT", "--stock=1",
                       "--kind=5", "--printer=file:" + printed, folder / "box.zip", folder / "shelf"});
  EXPECT_EQ(run.status, 0) << run.err;
  const std::string box = folder / "box.zip", shelf = folder / "shelf";
  // README.TXT gets no line of its own. A member of an archive follows a colon, a file of a folder
  // follows a slash.
  EXPECT_EQ(run.err, box + ":ONE.img: labelled, 1 file\n" + box + ":TWO.img: labelled, 1 file\n" + box +
                         ":THREE.img: labelled, 1 file\n" + shelf + "/first.img.gz: labelled, 1 file\n" +
                         shelf + "/second.img: labelled, 1 file\n5 disks labelled, 0 failed\n");
  const std::string labels = testing::ReadFile(printed);
  size_t from = 0;
  // Titles come from the volume labels, so first.img.gz must print ONE. Each name is padded to 18
  // characters, and each search starts past the previous hit, which checks the order too.
  for (const std::string name : {"ONE", "TWO", "THREE", "ONE", "TWO"}) {
    from = labels.find(name + std::string(18 - name.size(), ' '), from);
    ASSERT_NE(from, std::string::npos) << name << " is not the next title";
    ++from;
  }
}

}  // namespace
}  // namespace zeb
