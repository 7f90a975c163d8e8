// The source tree is a stack of layers, and every include points down it:
//
//   main.cpp > app > control > printing > disk > screen > state > platform > render
//
// The programs' mains stand at the top, beside the layers: zeb's main.cpp on
// all of them, zeb_render_main.cpp on the drawing library (render) alone.
//
// Inside platform, the seams and the event trace sit at its top and each
// service has a folder of its own (console, drives, printer, sound, text);
// a backend folder may include the folders above it on its own line and the
// folders below it (a service's factory picks its backends), never a sibling
// or a cousin, except the text helpers (code page 437), which every service
// may use. The seams themselves include only seams.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

struct Violation {
  std::string file;     ///< relative to the source root
  std::string include;  ///< as written between the quotes
  std::string why;
};

// The rank of each layer, top first; a file may include its own layer and
// those below it.
const std::map<std::string, int> kLayerRank = {
    {"app", 1},    {"control", 2}, {"printing", 3}, {"disk", 4},
    {"screen", 5}, {"state", 6},   {"platform", 7}, {"render", 8},
};

// The programs' mains at the top of the tree, each ranked as the highest
// layer it may include; nothing includes them.
const std::map<std::string, int> kProgramRank = {{"main.cpp", 0}, {"zeb_render_main.cpp", 8}};

std::vector<std::string> Parts(const fs::path& path) {
  std::vector<std::string> parts;
  for (const auto& part : path) parts.push_back(part.string());
  return parts;
}

// The folder parts of a path under platform/ (without "platform" and the file).
std::vector<std::string> PlatformFolders(const std::vector<std::string>& parts) {
  return {parts.begin() + 1, parts.end() - 1};
}

bool IsPrefix(const std::vector<std::string>& a, const std::vector<std::string>& b) {
  return a.size() <= b.size() && std::equal(a.begin(), a.end(), b.begin());
}

// Why an include inside the platform layer is not allowed ("" when it is).
std::string PlatformRule(const std::vector<std::string>& from, const std::vector<std::string>& to) {
  const auto from_dirs = PlatformFolders(from);
  const auto to_dirs = PlatformFolders(to);
  if (from_dirs.empty()) return to_dirs.empty() ? "" : "a platform seam includes a backend";
  if (!to_dirs.empty() && to_dirs.front() == "text") return "";
  if (IsPrefix(to_dirs, from_dirs) || IsPrefix(from_dirs, to_dirs)) return "";
  return "one platform backend includes another's folder";
}

// The rank of a file or an include: its program's at the top of the tree,
// else its layer's; -1 when it is in neither.
int RankOf(const std::vector<std::string>& parts) {
  const auto& ranks = parts.size() == 1 ? kProgramRank : kLayerRank;
  const auto rank = ranks.find(parts[0]);
  return rank == ranks.end() ? -1 : rank->second;
}

std::string Rule(const std::vector<std::string>& from, const std::vector<std::string>& to) {
  const std::string& from_layer = from[0];
  const int from_rank = RankOf(from);
  if (from_rank < 0) return "the file is in no layer";
  const int to_rank = to.size() > 1 ? RankOf(to) : -1;
  if (to_rank < 0) return "the include names no layer";
  if (to_rank < from_rank) return "it points up from " + from_layer + " to " + to[0];
  if (from_layer == "platform" && to[0] == "platform") return PlatformRule(from, to);
  return "";
}

std::vector<Violation> FindLayoutViolations(const fs::path& root) {
  static const std::regex kInclude(R"(^\s*#\s*include\s*"([^"]+)\")");
  std::vector<Violation> found;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    const auto ext = entry.path().extension();
    if (!entry.is_regular_file() || (ext != ".h" && ext != ".cpp")) continue;
    const fs::path file = fs::relative(entry.path(), root);
    std::ifstream in(entry.path());
    std::string line;
    std::smatch match;
    while (std::getline(in, line)) {
      if (!std::regex_search(line, match, kInclude)) continue;
      const std::string why = Rule(Parts(file), Parts(fs::path(match[1].str())));
      if (!why.empty()) found.push_back({file.string(), match[1].str(), why});
    }
  }
  return found;
}

std::string Describe(const std::vector<Violation>& violations) {
  std::string text;
  for (const auto& v : violations) text += v.file + ": #include \"" + v.include + "\": " + v.why + "\n";
  return text;
}

TEST(IncludeLayout, EveryIncludeOfTheSourceTreePointsDown) {
  const auto violations = FindLayoutViolations(fs::path(ZEB_SOURCE_DIR) / "src");
  EXPECT_TRUE(violations.empty()) << Describe(violations);
}

// A small tree with one include of each kind shows that the check catches
// what it must and lets the rest through.
TEST(IncludeLayout, TheCheckNamesEachWrongIncludeOfAFixtureTree) {
  const zeb::testing::TempFolder fixture;
  const fs::path root = fixture.Path();
  const std::map<std::string, std::string> files = {
      {"main.cpp", "#include \"app/batch.h\"\n#include \"platform/console/terminal/t.h\"\n"},
      {"zeb_render_main.cpp", "#include \"render/draw.h\"\n#include \"platform/printer/pdf.h\"\n"},  // up
      {"tool.cpp", "#include \"render/draw.h\"\n"},  // no layer
      {"app/run.cpp", "#include \"main.cpp\"\n"},    // names no layer
      {"app/batch.h", "#include \"control/stages.h\"\n"},
      {"control/stages.h", "#include \"app/batch.h\"\n"},  // up
      {"disk/scan.cpp", "#include \"screen/text.h\"\n#include \"state/record.h\"\n"},
      {"screen/text.h", "#include \"disk/scan.h\"\n"},    // up
      {"state/record.h", "#include \"platform/platform.h\"\n#include <vector>\n"},
      {"platform/platform.h", "#include \"platform/console.h\"\n"},
      {"platform/console.h", "#include \"platform/console/terminal/t.h\"\n"},  // seam to backend
      {"platform/console/cell.h", "#include \"platform/console.h\"\n"},
      {"platform/console/terminal/t.h",
       "#include \"platform/console/cell.h\"\n#include \"platform/text/cp437.h\"\n"
       "#include \"platform/console/headless/h.h\"\n"},  // sibling backend
      {"platform/console/headless/h.h", "#include \"platform/drives/fat/f.h\"\n"},  // other service
      {"platform/drives/open.cpp", "#include \"platform/drives/fat/f.h\"\n"},
      {"platform/printer/pdf.cpp", "#include \"render/draw.h\"\n"},
      {"render/draw.h", "  #  include \"platform/text/cp437.h\"\n"},  // up
      {"render/names.cpp", "#include \"support/helper.h\"\n"},        // no layer
  };
  for (const auto& [name, text] : files) {
    fs::create_directories((root / name).parent_path());
    std::ofstream(root / name) << text;
  }

  std::vector<std::string> got;
  for (const auto& v : FindLayoutViolations(root)) got.push_back(v.file + " -> " + v.include);
  std::sort(got.begin(), got.end());
  const std::vector<std::string> want = {
      "app/run.cpp -> main.cpp",
      "control/stages.h -> app/batch.h",
      "platform/console.h -> platform/console/terminal/t.h",
      "platform/console/headless/h.h -> platform/drives/fat/f.h",
      "platform/console/terminal/t.h -> platform/console/headless/h.h",
      "render/draw.h -> platform/text/cp437.h",
      "render/names.cpp -> support/helper.h",
      "screen/text.h -> disk/scan.h",
      "tool.cpp -> render/draw.h",
      "zeb_render_main.cpp -> platform/printer/pdf.h",
  };
  EXPECT_EQ(got, want);
}

}  // namespace
