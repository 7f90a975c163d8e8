#include "support/temp_folder.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <vector>

namespace zeb::testing {

namespace {

// Gives a folder and everything in it back to its owner, so that what a test
// made unreadable or unwritable can go. Each folder is opened to its owner
// before the walk steps into it, so one walk reaches them all.
void MakeRemovable(const std::filesystem::path& path) {
  const auto open_up = [](const std::filesystem::path& folder) {
    std::error_code ignored;
    std::filesystem::permissions(folder, std::filesystem::perms::owner_all, std::filesystem::perm_options::add,
                                 ignored);
  };
  std::error_code error;
  open_up(path);
  for (auto it = std::filesystem::recursive_directory_iterator(
           path, std::filesystem::directory_options::skip_permission_denied, error);
       !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
    if (it->is_directory(error) && !it->is_symlink(error)) open_up(it->path());
  }
}

void RemoveFolder(const std::string& path) {
  MakeRemovable(path);
  std::error_code error;
  std::filesystem::remove_all(path, error);
}

// A folder of this test process's own, made before the first test, which
// TMPDIR names from then on; whatever is left in it after the last test is
// a test that did not clean up after itself.
class ProcessTempFolder : public ::testing::Environment {
 public:
  void SetUp() override {
    std::string pattern = ::testing::TempDir() + "zeb-tests-XXXXXX";
    if (!mkdtemp(pattern.data())) return;
    path_ = pattern;
    // Others may pass through, not list it: a test that turns into an
    // ordinary user to look at its own folder inside must reach it.
    chmod(path_.c_str(), 0711);
    setenv("TMPDIR", path_.c_str(), 1);
    setenv("TEST_TMPDIR", path_.c_str(), 1);
  }
  void TearDown() override {
    if (path_.empty()) return;
    std::vector<std::string> left;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(path_, error))
      left.push_back(entry.path().filename().string());
    std::sort(left.begin(), left.end());
    std::string names;
    for (const std::string& name : left) names += " " + name;
    EXPECT_TRUE(left.empty()) << "the tests left in the temporary folder:" << names;
    RemoveFolder(path_);
  }

 private:
  std::string path_;
};

::testing::Environment* const kProcessTempFolder = ::testing::AddGlobalTestEnvironment(new ProcessTempFolder);

}  // namespace

TempFolder::TempFolder() {
  std::string pattern = ::testing::TempDir() + "zeb-test-XXXXXX";
  if (mkdtemp(pattern.data())) path_ = pattern;
  EXPECT_FALSE(path_.empty()) << "cannot make a temporary folder";
}

TempFolder::~TempFolder() {
  if (!path_.empty()) RemoveFolder(path_);
}

}  // namespace zeb::testing
