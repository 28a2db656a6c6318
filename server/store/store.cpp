/*
 * Picks the back end by the prefix of the --db value: the text after "sqlite:" goes on as a file
 * path, a PostgreSQL URL goes on whole.
 */
#include "server/store/store.h"

namespace scores {

std::unique_ptr<Store> open_store(const std::string& db, std::string& error) {
  if (db.rfind("sqlite:", 0) == 0) {
    std::string path = db.substr(7);
    if (path.empty()) {
      error = "--db sqlite:PATH needs a file path";
      return nullptr;
    }
    return open_sqlite_store(path, error);
  }
  if (db.rfind("postgresql://", 0) == 0 || db.rfind("postgres://", 0) == 0) return open_postgres_store(db, error);
  error = "--db must be sqlite:PATH or postgresql://...";
  return nullptr;
}

}  // namespace scores
