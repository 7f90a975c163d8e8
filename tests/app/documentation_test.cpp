// The help of each program, its man page and the README name the same
// options: an option added to one and forgotten in the others shows here.

#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <string>

#include "support/render_checks.h"
#include "support/run_zeb.h"
#include "support/test_machine.h"

namespace zeb::testing {
namespace {

// The long options a text names (--drive-a, --start-at ...).
std::set<std::string> LongOptions(const std::string& text) {
  static const std::regex option("--[a-z][a-z0-9-]*[a-z0-9]");
  std::set<std::string> found;
  for (auto it = std::sregex_iterator(text.begin(), text.end(), option); it != std::sregex_iterator(); ++it)
    found.insert(it->str());
  return found;
}

// A man page's text with its font changes and escaped hyphens undone.
std::string ManText(const std::string& page) {
  std::string text = std::regex_replace(ReadFile(std::string(ZEB_SOURCE_DIR) + "/docs/" + page),
                                        std::regex(R"(\\f[BIRP])"), "");
  return std::regex_replace(text, std::regex(R"(\\-)"), "-");
}

std::string Between(const std::string& text, const std::string& from, const std::string& to) {
  const size_t start = text.find(from);
  EXPECT_NE(start, std::string::npos) << from;
  const size_t end = text.find(to, start);
  EXPECT_NE(end, std::string::npos) << to;
  return start == std::string::npos ? "" : text.substr(start, end - start);
}

TEST(Documentation, EveryOptionOfTheHelpIsInTheManPageAndTheReadme) {
  const std::string readme = ReadFile(std::string(ZEB_SOURCE_DIR) + "/README.md");
  const std::string zeb_page = ManText("zeb.1"), render_page = ManText("zeb-render.1");
  struct Program {
    const char* name;
    std::string help;
    const std::string& page;
  };
  const Program programs[] = {
      {"zeb", RunZeb({"--help"}).out, zeb_page},
      {"zeb batch", RunZeb({"batch", "--help"}).out, zeb_page},
      {"zeb catalog", RunZeb({"catalog", "--help"}).out, zeb_page},
      {"zeb calibrate", RunZeb({"calibrate", "--help"}).out, zeb_page},
      {"zeb sheets", RunZeb({"sheets", "--help"}).out, zeb_page},
      {"zeb-render", RunCommand(std::string("'") + ZEB_RENDER_BINARY + "' --help").out, render_page},
  };
  for (const Program& program : programs) {
    ASSERT_FALSE(LongOptions(program.help).empty()) << program.name << " --help names no option";
    for (const std::string& option : LongOptions(program.help)) {
      EXPECT_NE(program.page.find(option), std::string::npos)
          << program.name << ": " << option << " not in its man page";
      EXPECT_NE(readme.find(option), std::string::npos)
          << program.name << ": " << option << " not in the README";
    }
  }
  // And the other way: what the man page and the README list as zeb's own
  // options, zeb --help lists too.
  const std::set<std::string> helped = LongOptions(programs[0].help);
  for (const std::string& row : LongOptions(Between(readme, "## Options\n", "\n\nThe option string")))
    EXPECT_TRUE(helped.count(row)) << row << " is in the README's options but not in zeb --help";
  for (const std::string& listed : LongOptions(Between(zeb_page, ".SH OPTIONS", ".SH \"OPTION STRING\"")))
    EXPECT_TRUE(helped.count(listed)) << listed << " is in zeb(1)'s options but not in zeb --help";
}

TEST(Documentation, TheManPagesFormatWithoutWarnings) {
  for (const char* page : {"zeb.1", "zeb-render.1"}) {
    const CommandResult run = RunCommand(std::string("groff -ww -man -Tutf8 '") + ZEB_SOURCE_DIR + "/docs/" +
                                         page + "' 2>&1 >/dev/null");
    EXPECT_EQ(run.status, 0) << page;
    EXPECT_EQ(run.out, "") << page;
  }
}

}  // namespace
}  // namespace zeb::testing
