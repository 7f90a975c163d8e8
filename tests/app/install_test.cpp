// What `cmake --install` puts in place: ZEB in a desktop's menus, starting
// in its window, with its icon; and an installation that runs from where it
// was put, on its own plug-ins, image reader and logo file.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "support/disk_images.h"
#include "support/render_checks.h"
#include "support/test_machine.h"

namespace zeb::testing {
namespace {

// Installs the build under a fresh prefix in the folder; the prefix.
std::string InstallUnder(const TempFolder& folder) {
  const std::string prefix = folder / "prefix";
  const std::string command = std::string("'") + ZEB_CMAKE + "' --install '" + ZEB_BUILD_DIR +
                              "' --prefix '" + prefix + "' >/dev/null";
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
  return prefix;
}

TEST(Install, PutsADesktopEntryThatStartsTheWindowAndItsIcon) {
  const TempFolder installed;
  const std::string prefix = InstallUnder(installed);
  const std::string entry = ReadFile(prefix + "/share/applications/zeb.desktop");
  EXPECT_NE(entry.find("\nExec=zeb --window\n"), std::string::npos) << entry;
  EXPECT_NE(entry.find("\nIcon=zeb\n"), std::string::npos) << entry;
  EXPECT_NE(entry.find("\nTerminal=false\n"), std::string::npos) << entry;
  const std::string icon = ReadFile(prefix + "/share/icons/hicolor/scalable/apps/zeb.svg");
  EXPECT_NE(icon.find("<svg"), std::string::npos);
  EXPECT_TRUE(std::filesystem::exists(prefix + "/bin/zeb"));
  if (std::system("desktop-file-validate --help >/dev/null 2>&1") == 0) {
    EXPECT_EQ(std::system(("desktop-file-validate '" + prefix + "/share/applications/zeb.desktop'").c_str()),
              0);
  }
}

// The installed bash completion, run as bash runs it on Tab (the words
// split where readline splits them), with the installed zeb on PATH and a
// stand-in for CUPS's lpstat before it.
TEST(Install, TheBashCompletionCompletesCommandsOptionsSheetsAndDestinations) {
  if (!std::filesystem::exists("/usr/share/bash-completion/bash_completion"))
    GTEST_SKIP() << "bash-completion is not installed";
  const TempFolder installed;
  const std::string prefix = InstallUnder(installed);
  const std::string completion = prefix + "/share/bash-completion/completions/zeb";
  ASSERT_TRUE(std::filesystem::exists(completion));
  ASSERT_TRUE(std::filesystem::exists(prefix + "/share/bash-completion/completions/zeb-render"));
  std::filesystem::create_directories(prefix + "/fake");
  WriteBytes(prefix + "/fake/lpstat", R"(#!/bin/sh
[ "$1" = -e ] && printf 'labels\nlabelwriter-450\noffice\n'
)");
  std::filesystem::permissions(prefix + "/fake/lpstat", std::filesystem::perms::owner_all);
  std::filesystem::create_directories(prefix + "/config/zeb");
  WriteBytes(prefix + "/config/zeb/printers.conf", "# mine\n[kept-one]\ncorrection = 1mm,0,100%,100%\n");
  WriteBytes(prefix + "/complete.sh", "source /usr/share/bash-completion/bash_completion\nsource '" + completion +
                                          "'\n" + R"sh(line=$1
COMP_LINE=$line; COMP_POINT=${#line}
read -ra COMP_WORDS <<<"$(sed -E 's/([=:])/ \1 /g' <<<"$line")"
[[ $line == *' ' ]] && COMP_WORDS+=('')
COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
_zeb
printf '%s\n' "${COMPREPLY[@]}"
)sh");
  struct Case {
    const char* line;
    std::vector<const char*> offered, not_offered;
  } cases[] = {
      {"zeb ", {"batch", "catalog", "sheets", "printers", "calibrate"}, {}},
      {"zeb calibrate off", {"office"}, {"labels"}},
      {"zeb calibrate la", {"labels", "labelwriter-450"}, {}},
      {"zeb --correction=", {"none", "kept-one"}, {}},
      {"zeb --pri", {"--printer="}, {"--sheet="}},
      {"zeb --sheet=herma-88", {"herma-8803", "herma-8839"}, {"avery-5196"}},
      {"zeb --sheet=dymo-3025", {"dymo-30258"}, {}},
      {"zeb --sheet=l", {"letter"}, {}},
      {"zeb --printer=p", {"pdf:", "png:", "pipe:"}, {"file:"}},
      // After the colon readline offers what follows it.
      {"zeb --printer=cups:lab", {"labels", "labelwriter-450"}, {"office"}},
      {"zeb --clock=", {"real", "virtual"}, {}},
      {"zeb batch --co", {"--copies=", "--colours="}, {"--window"}},
      {"zeb batch --sheet=avery-519", {"avery-5196"}, {}},
      {"zeb catalog --j", {"--jobs="}, {}},
      {"zeb sheets --", {"--names"}, {}},
      {"zeb-render --cal", {"--calibration"}, {}},
      {"zeb-render --sheet=herma-880", {"herma-8803"}, {}},
      {"zeb-render --model=", {"fx", "lq"}, {}},
  };
  const std::string path = prefix + "/fake:" + prefix + "/bin:" + std::getenv("PATH");
  for (const Case& c : cases) {
    const CommandResult run = RunCommand("cd '" + prefix + "' && PATH='" + path + "' XDG_CONFIG_HOME='" + prefix +
                                         "/config' bash --norc '" + prefix + "/complete.sh' '" + c.line + "' 2>&1");
    EXPECT_EQ(run.status, 0) << c.line << ": " << run.out;
    const std::string offered = "\n" + run.out;
    for (const char* word : c.offered)
      EXPECT_NE(offered.find("\n" + std::string(word) + "\n"), std::string::npos)
          << c.line << " does not offer " << word << ":\n" << run.out;
    for (const char* word : c.not_offered)
      EXPECT_EQ(offered.find("\n" + std::string(word) + "\n"), std::string::npos)
          << c.line << " offers " << word << ":\n" << run.out;
  }
  std::filesystem::remove_all(prefix);
}

// The installation lies elsewhere than the prefix it was built for, and the
// build tree is still there: the installed program must use what was
// installed beside it, not what it finds in the build tree.
TEST(Install, AnInstallationElsewhereRunsOnItsOwnParts) {
  if (!HaveImageTools()) GTEST_SKIP() << "mkfs.fat and the mtools are needed";
  const TempFolder installed;
  const std::string prefix = InstallUnder(installed);
  TempFolder work;
  bool ok = false;
  Shell("cd " + Quoted(work.Path()) +
            " && echo readme >README.TXT && mkfs.fat -C -n BOXED d1.img 720 >/dev/null && mcopy -i d1.img "
            "README.TXT :: && gzip -c d1.img >d2.img.gz && printf 'IMD 1.18: not really\032' >d3.imd",
        &ok);
  ASSERT_TRUE(ok);
  const std::string zeb = "cd " + Quoted(work.Path()) + " && LD_DEBUG=files " + Quoted(prefix + "/bin/zeb");
  const std::string own = prefix + "/bin/../lib/zeb/";
  const std::string built = std::string(ZEB_BUILD_DIR) + "/plugins/";

  // The PDF plug-in draws the PDF, the archive plug-in opens the gzip'ed image.
  CommandResult run =
      RunCommand(zeb + " batch --stock=1 --kind=5 --printer=pdf:box.pdf d1.img d2.img.gz 2>&1");
  EXPECT_EQ(run.status, 0) << run.out;
  EXPECT_NE(run.out.find("d2.img.gz: labelled, 1 file"), std::string::npos) << run.out;
  for (const char* plugin : {"zeb-pdf.so", "zeb-archives.so"})
    EXPECT_NE(run.out.find("file=" + own + plugin), std::string::npos)
        << plugin << " not loaded from " << own;
  EXPECT_EQ(run.out.find("file=" + built), std::string::npos) << "a plug-in of the build tree was loaded";
  EXPECT_TRUE(std::filesystem::exists(work / "box.pdf"));

  run = RunCommand(zeb + " catalog d1.img 2>&1 >catalog.json");
  EXPECT_EQ(run.status, 0) << run.out;
  EXPECT_NE(run.out.find("file=" + own + "zeb-checksums.so"), std::string::npos) << run.out;
  EXPECT_EQ(ReadFile(work / "catalog.json").find("\"sha256\": null"), std::string::npos);

  // The image reader that runs is the installed one.
  const std::string reader = prefix + "/libexec/zeb/zeb-image-reader";
  WriteBytes(reader, "#!/bin/sh\ntouch " + Quoted(work / "installed-reader-ran") + "\nexit 1\n");
  std::filesystem::permissions(reader, std::filesystem::perms::owner_all);
  RunCommand(zeb + " batch --stock=1 --kind=5 --printer=file:box.prn d3.imd 2>&1");
  EXPECT_TRUE(std::filesystem::exists(work / "installed-reader-ran"));

  // With no MYLOGO.TXT here, the installed logo file is the one read: an
  // altered one ends the program.
  const std::string logo = prefix + "/share/zeb/MYLOGO.TXT";
  WriteBytes(logo, "not the logo file\n");
  WriteBytes(work / "keys.txt", "<Enter>");
  run = RunCommand(zeb + " --headless --keys=keys.txt 2>&1");
  EXPECT_EQ(run.status, 1) << run.out;
}

}  // namespace
}  // namespace zeb::testing
