#include "support/temp_folder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace zeb::testing {
namespace {

// A test's folder goes with all it holds, however deep, folders it made
// unreadable included, and in one walk: a deep tree costs no more than
// its folders.
TEST(TempFolder, GoesWithADeepTreeOfUnreadableFolders) {
  std::string kept;
  {
    const TempFolder folder;
    kept = folder.Path();
    std::vector<std::string> chain{folder.Path()};
    for (int depth = 0; depth < 40; ++depth) {
      chain.push_back(chain.back() + "/d");
      ASSERT_EQ(::mkdir(chain.back().c_str(), 0700), 0) << chain.back();
    }
    std::ofstream(chain.back() + "/f.txt") << "x";
    for (size_t i = chain.size() - 1; i > 0; --i) ASSERT_EQ(::chmod(chain[i].c_str(), 0), 0);
  }
  EXPECT_FALSE(std::filesystem::exists(kept)) << kept;
}

}  // namespace
}  // namespace zeb::testing
