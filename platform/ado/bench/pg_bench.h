// The SQL Server provider benchmarks' connection string to their own PostgreSQL server, and the
// pinning of the sessions they compare.
#pragma once

#include <sched.h>
#include <sys/types.h>

#include <initializer_list>
#include <string>

#include "testing/pg_server.h"

namespace ado_bench {

inline std::string PgConnectionString(const std::string& database) {
  const testing_support::PgServer& s = testing_support::PgServer::Shared();
  return "Provider=sqloledb;Data Source=" + s.SocketDir().string() + "," + std::to_string(s.Port()) +
         ";Initial Catalog=" + database + ";User Id=" + testing_support::PgServer::kUser + ";Workstation ID=BENCH;";
}

// Puts the server processes `backends` (the sessions a benchmark compares) on one processor, the
// one this process runs on now, and answers whether the system let it. On a shared machine each
// session's process otherwise stays for the whole run on whichever core the scheduler gave it, and
// a run's ratio then says as much about the two cores as about the two sessions' work (the same
// code's medians ranged 0.93-1.12 from run to run, 1.01-1.05 pinned). The sessions take turns, so
// sharing one processor costs neither anything.
inline bool PinTogether(std::initializer_list<pid_t> backends) {
  const int cpu = sched_getcpu();
  if (cpu < 0) return false;
  cpu_set_t one;
  CPU_ZERO(&one);
  CPU_SET(cpu, &one);
  bool pinned = true;
  for (pid_t pid : backends) pinned = sched_setaffinity(pid, sizeof one, &one) == 0 && pinned;
  return pinned;
}

}  // namespace ado_bench
