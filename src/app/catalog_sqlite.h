#pragma once
// The catalogue as an SQLite database. SQLite itself is in the zeb-sqlite
// plug-in, loaded by the first run that writes such a catalogue, so that
// no other run maps the library: the plug-in hands over the few functions
// of the library the writer uses.

#include <sqlite3.h>

#include <memory>
#include <string>

#include "app/catalog.h"
#include "platform/plugins.h"

namespace zeb {

/// What the zeb-sqlite plug-in offers: zeb_sqlite() gives these functions
/// of the library.
struct SqliteFunctions {
  decltype(&sqlite3_open_v2) open;
  decltype(&sqlite3_close) close;
  decltype(&sqlite3_errmsg) errmsg;
  decltype(&sqlite3_exec) exec;
  decltype(&sqlite3_prepare_v2) prepare;
  decltype(&sqlite3_bind_text) bind_text;
  decltype(&sqlite3_bind_int64) bind_int64;
  decltype(&sqlite3_bind_null) bind_null;
  decltype(&sqlite3_step) step;
  decltype(&sqlite3_reset) reset;
  decltype(&sqlite3_finalize) finalize;
  decltype(&sqlite3_column_type) column_type;
  decltype(&sqlite3_column_text) column_text;
  decltype(&sqlite3_last_insert_rowid) last_insert_rowid;
};
using SqliteEntry = const SqliteFunctions*();
ZEB_PLUGIN_ENTRY SqliteEntry zeb_sqlite;
inline constexpr const char* kSqlitePlugin = "zeb-sqlite";
inline constexpr const char* kSqliteEntry = "zeb_sqlite";

/// The SQLite writer: the tables disks and files, with the columns of the
/// CSV files, made when the database has none, and indexes on the hashes
/// and the names. A run is one transaction, committed at End: a disk not in
/// the database yet is added; one already there is replaced, its rows and
/// its files', when its sectors' SHA-256 is known and not the one kept;
/// every other row stays as it was.
std::unique_ptr<CatalogWriter> SqliteCatalogWriter(const std::string& path);

}  // namespace zeb
