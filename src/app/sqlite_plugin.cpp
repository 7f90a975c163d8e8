// The zeb-sqlite plug-in: the functions of SQLite the catalogue uses.


#include "app/catalog_sqlite.h"
#include "platform/plugins.h"

namespace zeb {

namespace {

// The initialisers are positional, so they must keep the member order of SqliteFunctions.
// sqlite3_step, sqlite3_reset and sqlite3_finalize share one signature, so the compiler would not
// notice two of them swapped.
constexpr SqliteFunctions kFunctions{sqlite3_open_v2,     sqlite3_close,
                                     sqlite3_errmsg,      sqlite3_exec,
                                     sqlite3_prepare_v2,  sqlite3_bind_text,
                                     sqlite3_bind_int64,  sqlite3_bind_null,
                                     sqlite3_step,        sqlite3_reset,
                                     sqlite3_finalize,    sqlite3_column_type,
                                     sqlite3_column_text, sqlite3_last_insert_rowid};

}  // namespace

// The table is a constant inside the plug-in: the caller must not free it.
ZEB_PLUGIN_ENTRY const SqliteFunctions* zeb_sqlite() { return &kFunctions; }

}  // namespace zeb
