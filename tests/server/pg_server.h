// A PostgreSQL server of the test's own: initdb in a fresh folder, pg_ctl on a free loopback port
// with its socket in that folder, stopped and removed at the end. PostgreSQL will not run as root,
// so as root it runs as the package's "postgres" user. When no server can be started, why_not()
// says so and the tests that need it skip.
#pragma once

#include <string>

namespace scores::testing {

class PgServer {
 public:
  PgServer();
  ~PgServer();
  PgServer(const PgServer&) = delete;
  PgServer& operator=(const PgServer&) = delete;

  bool ok() const { return why_not_.empty(); }
  const std::string& why_not() const { return why_not_; }
  // A libpq address of a fresh database on it.
  std::string fresh_database();
  // The one server of the whole test run, started on first use.
  static PgServer& shared();

 private:
  std::string run(const std::string& command) const;  // as the server's user; output, or "" on failure

  std::string why_not_;
  std::string dir_;
  std::string bin_;
  std::string as_user_;
  int port_ = 0;
  int databases_ = 0;
};

}  // namespace scores::testing
