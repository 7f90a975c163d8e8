// The README's source layout names every folder of the source tree and
// every program's main at its top, and names nothing that is not there: a
// move that forgets the map fails here.
//
// A row of the map names a folder or a file under src/; inside a row, a
// folder's subfolders ("`terminal/`") and its files ("`platform.h`") are
// named relative to it.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

std::string SourceLayoutSection() {
  std::ifstream in(fs::path(ZEB_SOURCE_DIR) / "README.md");
  std::stringstream text;
  text << in.rdbuf();
  const std::string readme = text.str();
  const size_t begin = readme.find("\n## Source layout\n");
  if (begin == std::string::npos) return {};
  const size_t end = readme.find("\n## ", begin + 1);
  return readme.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
}

// Every path the map names, relative to the project: the rows' and, within
// each row, the folders and source files named relative to the row's folder.
std::set<std::string> NamedPaths(const std::string& section) {
  static const std::regex kRow(R"(^\| `(src/[^`]*)` \|(.*)$)");
  static const std::regex kInRow(R"(`([a-z_]+/(?:[a-z_]+/)*|[a-z_]+\.(?:h|cpp))`)");
  std::set<std::string> named;
  std::istringstream lines(section);
  std::string line;
  std::smatch row;
  while (std::getline(lines, line)) {
    if (!std::regex_match(line, row, kRow)) continue;
    const std::string path = row[1];
    named.insert(path);
    if (path.back() != '/') continue;
    const std::string rest = row[2];
    for (std::sregex_iterator it(rest.begin(), rest.end(), kInRow), end; it != end; ++it)
      named.insert(path + (*it)[1].str());
  }
  return named;
}

// What the map must name: every folder under src/ that holds sources, and
// every source file at the top of src/.
std::set<std::string> SourcePlaces() {
  const fs::path root(ZEB_SOURCE_DIR);
  std::set<std::string> places;
  for (const auto& entry : fs::recursive_directory_iterator(root / "src")) {
    const auto ext = entry.path().extension();
    if (!entry.is_regular_file() || (ext != ".h" && ext != ".cpp")) continue;
    const fs::path file = fs::relative(entry.path(), root);
    places.insert(file.parent_path() == "src" ? file.string() : file.parent_path().string() + "/");
  }
  return places;
}

TEST(SourceMap, TheReadmeNamesEveryFolderOfTheTreeAndNothingElse) {
  const std::string section = SourceLayoutSection();
  ASSERT_FALSE(section.empty()) << "README.md has no \"## Source layout\" section";
  const std::set<std::string> named = NamedPaths(section);
  for (const auto& place : SourcePlaces())
    EXPECT_TRUE(named.count(place)) << place << " is not in the README's source layout";
  for (const auto& path : named)
    EXPECT_TRUE(fs::exists(fs::path(ZEB_SOURCE_DIR) / path))
        << "the README's source layout names " << path << ", which is not in the tree";
}

}  // namespace
