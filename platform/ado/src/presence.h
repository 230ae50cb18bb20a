// The presence file beside a Jet database: who has the file open, and exclusive mode. Each
// open connection holds an open-file-description lock on one slot byte and writes its
// computer name and process id into that slot's record; a shared or exclusive lock on the gate byte gives
// shared or exclusive use. The kernel drops the locks of a process that ends, crashed or
// not, so a record whose slot is unlocked is stale and never counted.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace ado::detail {

// One open connection to the file.
struct Holder {
  std::string computer;
  pid_t process = 0;
};

class Presence {
 public:
  // Joins the roster of `dbPath`; raises the provider's "file already in use" error when
  // another connection holds the file exclusively, or (for `exclusive`) holds it at all.
  Presence(const std::string& dbPath, const std::string& computerName, bool exclusive);
  ~Presence();
  Presence(const Presence&) = delete;
  Presence& operator=(const Presence&) = delete;

  // Every connection that has the file open, this one included, one entry per connection.
  std::vector<Holder> Holders() const;
  // The connections other than this one.
  std::vector<Holder> Others() const;
  static std::string PathFor(const std::string& dbPath);
  // Removes the roster of `dbPath` when no connection holds it (the gate is taken exclusively
  // while it goes, so nobody joins meanwhile); false when there is none or it is held.
  static bool RemoveIfIdle(const std::string& dbPath);

 private:
  int fd_ = -1;
  int slot_ = -1;
  std::string computer_;
  pid_t process_ = 0;
};

// The local computer's name (BV_COMPUTER_NAME overrides it, for tests of several "computers").
std::string LocalComputerName();

}  // namespace ado::detail
