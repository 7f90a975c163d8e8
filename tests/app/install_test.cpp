// What `cmake --install` puts in place for a desktop: ZEB in its menus,
// starting in its window, with its icon.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "support/test_machine.h"

namespace zeb::testing {
namespace {

TEST(Install, PutsADesktopEntryThatStartsTheWindowAndItsIcon) {
  const std::string prefix = ::testing::TempDir() + "zeb-install-" + std::to_string(getpid());
  std::filesystem::remove_all(prefix);
  const std::string command = std::string("'") + ZEB_CMAKE + "' --install '" + ZEB_BUILD_DIR + "' --prefix '" +
                              prefix + "' >/dev/null";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  const std::string entry = ReadFile(prefix + "/share/applications/zeb.desktop");
  EXPECT_NE(entry.find("\nExec=zeb --window\n"), std::string::npos) << entry;
  EXPECT_NE(entry.find("\nIcon=zeb\n"), std::string::npos) << entry;
  EXPECT_NE(entry.find("\nTerminal=false\n"), std::string::npos) << entry;
  const std::string icon = ReadFile(prefix + "/share/icons/hicolor/scalable/apps/zeb.svg");
  EXPECT_NE(icon.find("<svg"), std::string::npos);
  EXPECT_TRUE(std::filesystem::exists(prefix + "/bin/zeb"));
  if (std::system("desktop-file-validate --help >/dev/null 2>&1") == 0) {
    EXPECT_EQ(std::system(("desktop-file-validate '" + prefix + "/share/applications/zeb.desktop'").c_str()), 0);
  }
  std::filesystem::remove_all(prefix);
}

}  // namespace
}  // namespace zeb::testing
