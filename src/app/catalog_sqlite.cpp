/*
 * Writes the catalogue into an SQLite database through a plug-in's table of functions, adding to a
 * database that is there already. One transaction spans the whole run: Begin opens it and prepares
 * the statements, each Add looks the disk up by name and then keeps or replaces its rows, and End
 * commits. The first error is kept and blocks the later steps, the commit among them, so the
 * destructor rolls everything back. The table definitions, the inserts and the bound values all
 * take their columns from DiskColumns and FileColumns, which keeps their order the same.
 */
#include "app/catalog_sqlite.h"

#include <sys/stat.h>
#include <unistd.h>

#include <string_view>
#include <utility>
#include <vector>

#include "platform/plugins.h"
#include "platform/removed_on_signal.h"

namespace zeb {

namespace {

// The library's functions, loaded once; null, with why, without the plug-in.
const SqliteFunctions* Library(std::string& error) {
  // A static's initialiser runs once even when threads meet here, and its result is kept: a failed
  // load is not tried again, and every caller gets the same reason.
  static const std::pair<const SqliteFunctions*, std::string> loaded = [] {
    std::string why;
    auto* entry = reinterpret_cast<SqliteEntry*>(PluginEntry(kSqlitePlugin, kSqliteEntry, why));
    return std::pair<const SqliteFunctions*, std::string>(entry ? entry() : nullptr, why);
  }();
  error = loaded.second;
  return loaded.first;
}

// "disk TEXT, status TEXT, ... size INTEGER" and "disk, status, ..." and
// "?1, ?2, ..." of a row's columns.
std::string ColumnDefinitions(const std::vector<CatalogColumn>& row) {
  std::string out;
  for (const CatalogColumn& c : row)
    out += std::string(out.empty() ? "" : ", ") + c.name + (c.number ? " INTEGER" : " TEXT");
  return out;
}

std::string ColumnNames(const std::vector<CatalogColumn>& row) {
  std::string out;
  for (const CatalogColumn& c : row) out += std::string(out.empty() ? "" : ", ") + c.name;
  return out;
}

std::string Placeholders(size_t count) {
  std::string out;
  // SQLite numbers parameters from 1, so a count of 3 gives "?1, ?2, ?3".
  for (size_t i = 1; i <= count; ++i) out += (i > 1 ? ", ?" : "?") + std::to_string(i);
  return out;
}

// The tables, and the indexes an archivist's questions go through: the
// hashes and the names.
std::string Schema() {
  // With IF NOT EXISTS, a database already there keeps its tables and rows. Empty records serve
  // here because only the names and the number flags of the columns are used.
  return "CREATE TABLE IF NOT EXISTS disks (" + ColumnDefinitions(DiskColumns({})) +
         ");\n"
         "CREATE TABLE IF NOT EXISTS files (" +
         ColumnDefinitions(FileColumns({}, {})) +
         ");\n"
         "CREATE INDEX IF NOT EXISTS disks_by_disk ON disks (disk);\n"
         "CREATE INDEX IF NOT EXISTS disks_by_sectors_sha256 ON disks (sectors_sha256);\n"
         "CREATE INDEX IF NOT EXISTS disks_by_image_sha256 ON disks (image_sha256);\n"
         "CREATE INDEX IF NOT EXISTS disks_by_member_sha256 ON disks (member_sha256);\n"
         "CREATE INDEX IF NOT EXISTS disks_by_volume_label ON disks (volume_label);\n"
         "CREATE INDEX IF NOT EXISTS files_by_disk ON files (disk);\n"
         "CREATE INDEX IF NOT EXISTS files_by_sha256 ON files (sha256);\n"
         "CREATE INDEX IF NOT EXISTS files_by_crc32 ON files (crc32);\n"
         "CREATE INDEX IF NOT EXISTS files_by_name ON files (name);\n"
         "CREATE INDEX IF NOT EXISTS files_by_long_name ON files (long_name);\n"
         "CREATE INDEX IF NOT EXISTS files_by_long_path ON files (long_path);\n";
}

class SqliteWriter : public CatalogWriter {
 public:
  // journal_ is built from the member path_, since the parameter has been moved from by then; this
  // needs path_ to be declared before journal_.
  explicit SqliteWriter(std::string path) : path_(std::move(path)), journal_(path_ + "-journal") {}
  ~SqliteWriter() override {
    ForgetOnSignal(path_.c_str());
    ForgetOnSignal(journal_.c_str());
    // Statements go first, because SQLite refuses to close a connection that still has some.
    // Without the library f_ is null, but then there are no statements and no db_, so it is not
    // used.
    for (sqlite3_stmt* statement : statements_) f_->finalize(statement);
    if (db_ && in_transaction_) f_->exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    if (db_) f_->close(db_);
    // A database this run began and did not finish is not left behind.
    if (made_ && !committed_) {
      ::unlink(path_.c_str());
      ::unlink(journal_.c_str());
    }
  }
  SqliteWriter(const SqliteWriter&) = delete;
  SqliteWriter& operator=(const SqliteWriter&) = delete;

  bool Begin() override {
    std::string why;
    if (!(f_ = Library(why))) return Fail(why);
    struct stat info {};
    // Taken before the open, which creates the file: afterwards a new database could not be told
    // from an old one, and the destructor removes only a new one.
    made_ = ::lstat(path_.c_str(), &info) != 0;
    // Never through a link: a link at the name leads the catalogue nowhere else.
    if (!made_ && S_ISLNK(info.st_mode)) return Fail("it is a symbolic link, which is never written through");
    if (f_->open(path_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOFOLLOW,
                 nullptr) != SQLITE_OK)
      return FailWithLibrary();
    // Another run that made the database at the same moment and holds it
    // now owns it: only a database this run holds is this run's to remove.
    if (!Exec("BEGIN IMMEDIATE")) {
      made_ = false;
      return false;
    }
    in_transaction_ = true;
    // A database this run makes is not left behind by a run ended on the way.
    if (made_) {
      RemoveOnSignal(path_.c_str());
      RemoveOnSignal(journal_.c_str());
    }
    const std::vector<CatalogColumn> disk = DiskColumns({}), file = FileColumns({}, {});
    // The order matters: a statement can be prepared only once its tables exist. The chain stops
    // at the first failure, and the schema is part of the transaction, so a rollback undoes it
    // too.
    return Exec(Schema()) &&
           (find_ = Statement("SELECT sectors_sha256, status FROM disks WHERE disk = ?1")) &&
           (forget_files_ = Statement("DELETE FROM files WHERE disk = ?1")) &&
           (forget_disk_ = Statement("DELETE FROM disks WHERE disk = ?1")) &&
           (insert_disk_ = Statement("INSERT INTO disks (" + ColumnNames(disk) + ") VALUES (" +
                                     Placeholders(disk.size()) + ")")) &&
           (insert_file_ = Statement("INSERT INTO files (" + ColumnNames(file) + ") VALUES (" +
                                     Placeholders(file.size()) + ")")) &&
           (fail_ = Statement("UPDATE disks SET status = 'failed', reason = ?1 WHERE rowid = ?2"));
  }

  bool Add(const DiskRecord& disk) override {
    if (!error_.empty()) return false;
    std::string kept;
    bool known = false, kept_failed = false;
    if (!Find(disk.disk, known, kept, kept_failed)) return false;
    // A disk kept already stays as it is unless its sectors are known to
    // have changed, or it is kept as failed and went well this time: a run
    // that could not read it learnt nothing new.
    const bool changed = !disk.sectors_sha256.empty() && disk.sectors_sha256 != kept;
    // A disk left as it is does not enter ok_rows_, so FailEveryOk does not touch what an earlier
    // run recorded.
    if (known && !changed && !(kept_failed && disk.ok)) return true;
    // The tables have no unique key, so the old rows must be deleted first or the disk would stand
    // there twice.
    if (known && !(Run(forget_files_, {{"disk", disk.disk}}) && Run(forget_disk_, {{"disk", disk.disk}})))
      return false;
    if (!Run(insert_disk_, DiskColumns(disk))) return false;
    // Must come before the files are inserted: each insert changes the last rowid, which would
    // then be a file's.
    if (disk.ok) ok_rows_.push_back(f_->last_insert_rowid(db_));
    for (const CatalogFile& file : disk.files)
      if (!Run(insert_file_, FileColumns(disk, file))) return false;
    return true;
  }

  void FailEveryOk(const std::string& reason) override {
    // This runs inside the open transaction. A failed update is kept in error_, and End then
    // refuses to commit.
    for (const int64_t row : ok_rows_)
      if (!Run(fail_, {{"reason", reason}, {"rowid", std::to_string(row), true}})) break;
    ok_rows_.clear();
  }

  bool End() override {
    if (!error_.empty() || !Exec("COMMIT")) return false;
    // These two flags tell the destructor that there is nothing to roll back and that the new file
    // is to stay.
    in_transaction_ = false;
    committed_ = true;
    ForgetOnSignal(path_.c_str());
    ForgetOnSignal(journal_.c_str());
    return true;
  }

  const std::string& Error() const override { return error_; }

 private:
  bool Fail(const std::string& why) {
    if (error_.empty()) error_ = "cannot write the catalogue " + path_ + ": " + why;
    return false;
  }
  // errmsg describes the latest call on the connection, so this must directly follow the one that
  // failed. A null db_ after an open means SQLite could not allocate the connection.
  bool FailWithLibrary() { return Fail(db_ ? f_->errmsg(db_) : "out of memory"); }

  bool Exec(const std::string& sql) {
    return error_.empty() &&
           (f_->exec(db_, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK || FailWithLibrary());
  }

  sqlite3_stmt* Statement(const std::string& sql) {
    sqlite3_stmt* statement = nullptr;
    if (f_->prepare(db_, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK) {
      FailWithLibrary();
      return nullptr;
    }
    // Listed here so that the destructor finalizes it; the named members only point to it.
    statements_.push_back(statement);
    return statement;
  }

  // Binds the values in order (an empty text is NULL) and steps once.
  bool Bind(sqlite3_stmt* statement, const std::vector<CatalogColumn>& values) {
    // A statement that has been stepped takes no new bindings until it is reset.
    f_->reset(statement);
    for (size_t i = 0; i < values.size(); ++i) {
      const CatalogColumn& v = values[i];
      const int at = static_cast<int>(i + 1);
      // SQLITE_TRANSIENT makes SQLite copy the text. Find needs this: its temporary values are
      // gone before it steps the statement.
      const int result = v.text.empty() ? f_->bind_null(statement, at)
                         : v.number     ? f_->bind_int64(statement, at, std::stoll(v.text))
                                        : f_->bind_text(statement, at, v.text.data(),
                                                        static_cast<int>(v.text.size()), SQLITE_TRANSIENT);
      if (result != SQLITE_OK) return FailWithLibrary();
    }
    return true;
  }

  // Only for statements that return no rows: a row from a SELECT would count as a failure here.
  bool Run(sqlite3_stmt* statement, const std::vector<CatalogColumn>& values) {
    return error_.empty() && Bind(statement, values) &&
           (f_->step(statement) == SQLITE_DONE || FailWithLibrary());
  }

  bool Find(const std::string& disk, bool& known, std::string& sectors_sha256, bool& failed) {
    if (!Bind(find_, {{"disk", disk}})) return false;
    const int result = f_->step(find_);
    if (result != SQLITE_ROW && result != SQLITE_DONE) return FailWithLibrary();
    known = result == SQLITE_ROW;
    // For a NULL hash sectors_sha256 stays as the caller passed it, which is empty in Add.
    if (known && f_->column_type(find_, 0) != SQLITE_NULL)
      sectors_sha256 = reinterpret_cast<const char*>(f_->column_text(find_, 0));
    const unsigned char* status = known ? f_->column_text(find_, 1) : nullptr;
    failed = status && std::string_view(reinterpret_cast<const char*>(status)) == "failed";
    // Comes last because the reset invalidates the column texts; the hash has been copied and the
    // status compared by now.
    f_->reset(find_);
    return true;
  }

  std::string path_, journal_, error_;
  const SqliteFunctions* f_ = nullptr;
  sqlite3* db_ = nullptr;
  bool made_ = false, in_transaction_ = false, committed_ = false;
  std::vector<sqlite3_stmt*> statements_;
  sqlite3_stmt *find_ = nullptr, *forget_files_ = nullptr, *forget_disk_ = nullptr;
  sqlite3_stmt *insert_disk_ = nullptr, *insert_file_ = nullptr, *fail_ = nullptr;
  // Rowids of the disks inserted as ok by this run, for FailEveryOk.
  std::vector<int64_t> ok_rows_;
};

}  // namespace

// Neither the plug-in nor the database is touched until Begin, which is where their failures show.
std::unique_ptr<CatalogWriter> SqliteCatalogWriter(const std::string& path) {
  return std::make_unique<SqliteWriter>(path);
}

}  // namespace zeb
