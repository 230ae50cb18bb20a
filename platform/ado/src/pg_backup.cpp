// Backup and restore of a server database through pg_dump and pg_restore, started with an
// argument vector (fork and exec, no shell) so that names and paths cannot change the command.
// The password travels in the child's environment, never on its command line; the database's
// name only as a quoted value of a connection string.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "pg_engine.h"

extern char** environ;

namespace ado::detail {

namespace {

constexpr const char* kSource = "Microsoft OLE DB Provider for SQL Server";

std::string Keyword(const PgConnectOptions& o, const char* key) {
  for (const auto& [k, v] : o.keywords)
    if (k == key) return v;
  return {};
}

// Runs `argv` with PGPASSWORD set when a password is known; raises with what it wrote to stderr.
void RunTool(const PgConnectOptions& o, std::vector<std::string> args) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e)
    if (std::strncmp(*e, "PGPASSWORD=", 11) != 0) env.emplace_back(*e);
  if (auto pw = Keyword(o, "password"); !pw.empty()) env.push_back("PGPASSWORD=" + pw);
  std::vector<char*> argv, envp;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  int err[2];
  if (pipe2(err, O_CLOEXEC) != 0) throw com::ComError(com::E_FAIL, kSource, "Could not start " + args[0] + ".");
  pid_t pid = fork();
  if (pid == 0) {
    dup2(err[1], 2);
    int devnull = open("/dev/null", O_RDONLY);
    if (devnull >= 0) dup2(devnull, 0);
    execvpe(argv[0], argv.data(), envp.data());
    const char msg[] = "the program could not be started\n";
    (void)!write(2, msg, sizeof msg - 1);
    _exit(127);
  }
  close(err[1]);
  std::string output;
  char buf[512];
  for (ssize_t n; (n = read(err[0], buf, sizeof buf)) > 0;) output.append(buf, static_cast<std::size_t>(n));
  close(err[0]);
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    while (!output.empty() && output.back() == '\n') output.pop_back();
    throw com::ComError(com::E_FAIL, kSource, args[0] + " failed: " + output);
  }
}

// The tools read a --dbname holding "=" or starting with a URI prefix as a whole connection
// string, so a database's name could point them at another server: the name goes inside a
// connection string of its own, quoted by libpq's rules, and so stays a plain name.
std::string DatabaseConnInfo(const std::string& database) {
  if (database.find('\0') != std::string::npos || database.empty())
    throw com::ComError(com::E_INVALIDARG, kSource, "The database name is not valid.");
  std::string out = "dbname='";
  for (char c : database) {
    if (c == '\'' || c == '\\') out += '\\';
    out += c;
  }
  return out + "'";
}

std::vector<std::string> ConnectArgs(const PgConnectOptions& o, const std::string& database) {
  std::vector<std::string> a;
  if (auto h = Keyword(o, "host"); !h.empty()) a.insert(a.end(), {"--host", h});
  if (auto p = Keyword(o, "port"); !p.empty()) a.insert(a.end(), {"--port", p});
  if (auto u = Keyword(o, "user"); !u.empty()) a.insert(a.end(), {"--username", u});
  a.insert(a.end(), {"--no-password", "--dbname", DatabaseConnInfo(database)});
  return a;
}

}  // namespace

void PgBackup(const PgConnectOptions& o, const std::string& database, const std::string& file) {
  std::vector<std::string> args{"pg_dump", "--format=custom", "--file", file};
  auto c = ConnectArgs(o, database);
  args.insert(args.end(), c.begin(), c.end());
  RunTool(o, std::move(args));
}

void PgRestore(const PgConnectOptions& o, const std::string& database, const std::string& file) {
  std::vector<std::string> args{"pg_restore", "--no-owner", "--exit-on-error"};
  auto c = ConnectArgs(o, database);
  args.insert(args.end(), c.begin(), c.end());
  args.push_back(file);
  RunTool(o, std::move(args));
}

}  // namespace ado::detail
