// The catalogue as an SQLite database: read back with the sqlite3 client,
// asked the README's questions, and run again over a box that changed.

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "support/disk_images.h"
#include "support/run_zeb.h"
#include "support/test_machine.h"

namespace zeb {
namespace {

using testing::Quoted;
using testing::RunZeb;
using testing::Shell;
using testing::TempFolder;

// The sqlite3 commands the README shows, with their questions.
std::vector<std::string> ReadmeQueries() {
  std::ifstream readme(std::string(ZEB_SOURCE_DIR) + "/README.md");
  const std::regex command(R"re(^    sqlite3 box\.sqlite "(.*)"$)re");
  std::vector<std::string> queries;
  std::smatch match;
  for (std::string line; std::getline(readme, line);)
    if (std::regex_match(line, match, command)) queries.push_back(match[1]);
  return queries;
}

class SqliteCatalog : public ::testing::Test {
 protected:
  void SetUp() override {
    bool ok = false;
    Shell("command -v sqlite3 >/dev/null", &ok);
    if (!ok || !testing::HaveImageTools()) GTEST_SKIP() << "sqlite3, mkfs.fat and the mtools are needed";
  }
  // Runs shell commands in the test's folder.
  void InBox(const std::string& commands) {
    bool ok = false;
    Shell("cd " + Quoted(box_.Path()) + " && " + commands, &ok);
    ASSERT_TRUE(ok) << commands;
  }
  // An image of files of the test's folder.
  void Image(const std::string& image, const std::string& files) {
    InBox("mkfs.fat -C -n DISK " + Quoted(image) + " 1440 >/dev/null && mcopy -s -i " + Quoted(image) + " " +
          files + " ::");
  }
  std::string Sql(const std::string& query) {
    return Shell("cd " + Quoted(box_.Path()) + " && sqlite3 box.sqlite " + Quoted(query));
  }
  testing::ZebRun Catalogue() {
    return RunZeb({"catalog", "--catalog=" + box_ / "box.sqlite", box_ / "box"});
  }
  // A box of three disks: a letter in a folder on one, with an empty file,
  // the same disk compressed, and another disk with a copy of the letter.
  void MakeBox() {
    InBox(
        "mkdir box 'Tax 1994' && echo 'Dear bank' > 'Tax 1994/Letter to the bank.txt'"
        " && cp 'Tax 1994/Letter to the bank.txt' OLDLETTR.TXT && echo readme > README.TXT && echo mine > "
        "notes.txt && : > EMPTY.TXT");
    Image("box/letters.img", "'Tax 1994' README.TXT EMPTY.TXT");
    Image("box/other.img", "OLDLETTR.TXT README.TXT notes.txt");
    InBox("gzip -c box/letters.img > box/copy.img.gz");
  }
  TempFolder box_;
};

TEST_F(SqliteCatalog, TheReadmeQuestionsGiveTheRightRows) {
  MakeBox();
  const auto first = Catalogue();
  ASSERT_EQ(first.status, 0) << first.err;
  const std::string box = box_ / "box/";
  const std::vector<std::string> queries = ReadmeQueries();
  ASSERT_EQ(queries.size(), 3u) << "where a file is, which disks are the same, which files are on several";
  EXPECT_EQ(Sql(queries[0]), box + "copy.img.gz|\\Tax 1994\\Letter to the bank.txt\n" + box +
                                 "letters.img|\\Tax 1994\\Letter to the bank.txt\n");
  EXPECT_EQ(Sql(queries[1]), box + "copy.img.gz|" + box + "letters.img\n");
  // An empty file is on every disk that has one: it is no copy of anything.
  EXPECT_EQ(Sql(queries[2]), "\\OLDLETTR.TXT|3\n\\README.TXT|3\n");
}

// Run again over the box: a disk that changed is replaced, rows and files;
// a new one is added; the rest, a disk that cannot be read now among them,
// stays as it was, row for row.
TEST_F(SqliteCatalog, ASecondRunReplacesExactlyTheChangedDisk) {
  MakeBox();
  ASSERT_EQ(Catalogue().status, 0);
  const std::string other = box_ / "box/other.img";
  const std::string kept = "disk <> " + Quoted(other);
  const std::string disks_before = Sql("SELECT rowid, * FROM disks WHERE " + kept + " ORDER BY rowid");
  const std::string files_before = Sql("SELECT rowid, * FROM files WHERE " + kept + " ORDER BY rowid");
  ASSERT_NE(files_before.find("Letter to the bank.txt"), std::string::npos);
  InBox("echo added > ADDED.TXT && mcopy -i box/other.img ADDED.TXT :: && : > box/letters.img");
  Image("box/new.img", "notes.txt");
  const auto second = Catalogue();
  EXPECT_EQ(second.status, 1) << "letters.img cannot be read now: " << second.err;
  EXPECT_EQ(Sql("SELECT rowid, * FROM disks WHERE " + kept + " AND disk NOT LIKE '%new.img' ORDER BY rowid"),
            disks_before);
  EXPECT_EQ(Sql("SELECT rowid, * FROM files WHERE " + kept + " AND disk NOT LIKE '%new.img' ORDER BY rowid"),
            files_before);
  EXPECT_EQ(Sql("SELECT count(*), sectors_sha256 FROM disks WHERE disk = " + Quoted(other)),
            "1|" + Shell("sha256sum " + Quoted(other)).substr(0, 64) + "\n");
  EXPECT_EQ(Sql("SELECT long_path FROM files WHERE disk = " + Quoted(other) + " ORDER BY rowid"),
            "\\OLDLETTR.TXT\n\\README.TXT\n\\notes.txt\n\\ADDED.TXT\n");
  EXPECT_EQ(Sql("SELECT status, file_count FROM disks WHERE disk LIKE '%new.img'"), "ok|1\n");
  EXPECT_EQ(Sql("SELECT count(*) FROM disks"), "4\n");
}

// A disk kept as failed (its labels went nowhere) is catalogued anew when a
// later run goes well with the same sectors; one kept as labelled stays so
// when a later run's printer fails.
TEST_F(SqliteCatalog, ADiskKeptAsFailedIsReplacedWhenItGoesWellNow) {
  MakeBox();
  const std::string logo = "--logo=" + std::string(ZEB_SOURCE_DIR) + "/data/MYLOGO.TXT";
  const auto batch = [&](const std::string& printer, const std::string& disk) {
    return RunZeb({"batch", logo, "--stock=1", "--kind=1", "--printer=" + printer, "--catalog=" + box_ / "box.sqlite",
                   box_ / ("box/" + disk)});
  };
  const std::string out = "file:" + box_ / "out.prn";
  EXPECT_EQ(batch("fail:io", "letters.img").status, 1);
  EXPECT_EQ(batch(out, "other.img").status, 0);
  const auto second = Catalogue();
  ASSERT_EQ(second.status, 0) << second.err;
  EXPECT_EQ(batch("fail:io", "other.img").status, 1);
  const std::string box = box_ / "box/";
  EXPECT_EQ(Sql("SELECT disk, status, reason FROM disks ORDER BY disk"),
            box + "copy.img.gz|ok|\n" + box + "letters.img|ok|\n" + box + "other.img|ok|\n");
  EXPECT_EQ(Sql("SELECT count(*) FROM files WHERE disk LIKE '%letters.img' AND kind = 'file'"), "3\n");
}

// A link at the database's name is refused, said as such, and what it
// leads to is left as it was.
TEST_F(SqliteCatalog, ALinkAtTheNameIsRefusedAndSaidSo) {
  MakeBox();
  InBox("echo precious > victim && ln -s victim box.sqlite");
  const auto run = Catalogue();
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("box.sqlite: it is a symbolic link"), std::string::npos) << run.err;
  EXPECT_EQ(Shell("cat " + Quoted(box_ / "victim")), "precious\n");
}

// A run ended by a signal while its catalogue is being written (its
// printer, a command that never reads, holds it up) leaves no temporary
// file behind and no database it began; a database that was there keeps
// its rows.
TEST_F(SqliteCatalog, ARunEndedByASignalLeavesNothingHalfWritten) {
  MakeBox();
  ASSERT_EQ(Catalogue().status, 0);
  const std::string rows = Sql("SELECT * FROM disks ORDER BY disk");
  InBox("mkdir out");
  for (const char* name : {"box.sqlite", "out/new.sqlite", "out/c.csv", "out/c.json", "out/c.xml"}) {
    const std::string command =
        "setsid " + Quoted(ZEB_BINARY) + " batch --logo=" + Quoted(std::string(ZEB_SOURCE_DIR) + "/data/MYLOGO.TXT") +
        " --stock=1 --kind=1 '--printer=pipe:sleep 30' --catalog=" + name + " box/other.img 2>/dev/null & pid=$!;"
        " for i in $(seq 500); do [ -n \"$(ls out)\" ] || [ -e box.sqlite-journal ] && break; sleep 0.01; done;"
        " sleep 0.1; kill -TERM -$pid; { wait $pid; } 2>/dev/null; echo $?; ls out";
    EXPECT_EQ(Shell("cd " + Quoted(box_.Path()) + " || exit; " + command), "143\n") << name;
  }
  EXPECT_EQ(Sql("SELECT * FROM disks ORDER BY disk"), rows);
}

}  // namespace
}  // namespace zeb
