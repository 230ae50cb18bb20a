// The throw-away test server itself: it runs unprivileged with the fast settings, serves several
// connections, and leaves neither a process nor a folder behind when stopped.
#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <filesystem>

#include "testing/pg_server.h"

namespace testing_support {
namespace {

TEST(PgServer, RunsUnprivilegedWithFastSettings) {
  PgClient a, b;
  EXPECT_EQ(a.Value("SELECT current_setting('fsync')"), "off");
  EXPECT_EQ(a.Value("SELECT current_setting('listen_addresses')"), "");
  EXPECT_EQ(a.Value("SELECT rolname FROM pg_roles WHERE rolsuper AND rolname = current_user"), PgServer::kUser);
  // Two sessions see each other: the server is shared, not per client.
  EXPECT_EQ(b.Value("SELECT count(*) >= 2 FROM pg_stat_activity WHERE backend_type = 'client backend'"), "t");
  EXPECT_NE(a.Exec("SELECT * FROM no_such_table").find("no_such_table"), std::string::npos);
}

TEST(PgServer, StopLeavesNothingBehind) {
  PgServer server;
  std::filesystem::path dir = server.SocketDir();
  auto kw = server.Keywords();
  {
    PgClient c("postgres", server);
    EXPECT_EQ(c.Value("SELECT 1"), "1");
  }
  server.Stop();
  EXPECT_FALSE(std::filesystem::exists(dir));
  std::vector<const char*> keys, values;
  for (const auto& [k, v] : kw) {
    keys.push_back(k.c_str());
    values.push_back(v.c_str());
  }
  keys.push_back(nullptr);
  values.push_back(nullptr);
  EXPECT_EQ(PQpingParams(keys.data(), values.data(), 0), PQPING_NO_RESPONSE);
}

}  // namespace
}  // namespace testing_support
