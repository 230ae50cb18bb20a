// Presence roster on open-file-description locks (see presence.h for the protocol).
#include "presence.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine.h"
#include "win/system.h"

namespace ado::detail {
namespace {

// Keeps a roster file next to a database, in which byte locks say who is connected and fixed-size
// records say who they are. The constructor takes the gate byte first, then the first free slot
// byte, and only then writes that slot's record. Readers test the slot lock before they read the
// record, so the locks decide who counts and the text only supplies names. The descriptor stays
// open for the object's life, because closing it gives up the gate and the slot together.
constexpr int kSlots = 255;
constexpr off_t kGate = 0;
// Byte 0 is the gate and bytes 1 to 255 are the slots, all below the records. Slot 2 locks byte 3
// and its record starts at 4096 + 2 * 256 = 4608.
constexpr off_t kRecordBase = 4096;
constexpr off_t kRecordSize = 256;

// Does not wait: a conflicting lock and any other fcntl failure both give false.
bool LockByte(int fd, off_t at, short type) {
  struct flock fl {};
  fl.l_type = type;
  fl.l_whence = SEEK_SET;
  fl.l_start = at;
  fl.l_len = 1;
  return fcntl(fd, F_OFD_SETLK, &fl) == 0;
}

// Whether another open file description holds a lock on the byte.
bool HeldByOther(int fd, off_t at) {
  struct flock fl {};
  // Probing for a write lock makes a shared lock conflict as well as an exclusive one.
  fl.l_type = F_WRLCK;
  fl.l_whence = SEEK_SET;
  fl.l_start = at;
  fl.l_len = 1;
  if (fcntl(fd, F_OFD_GETLK, &fl) != 0) return false;
  return fl.l_type != F_UNLCK;
}

// A record is the computer name, a NUL, then the process id in decimal; a record written
// before process ids were kept has none and reads as process 0.
constexpr std::size_t kNameMax = kRecordSize - 24;

Holder ReadRecord(int fd, int slot) {
  // The extra zero byte ends the text for strtol even when a full record is read.
  char buf[kRecordSize + 1] = {};
  ssize_t n = pread(fd, buf, kRecordSize, kRecordBase + slot * kRecordSize);
  if (n <= 0) return {};
  Holder h;
  h.computer.assign(buf, strnlen(buf, std::min<std::size_t>(static_cast<std::size_t>(n), kNameMax)));
  std::size_t at = h.computer.size() + 1;
  if (at < static_cast<std::size_t>(n)) h.process = static_cast<pid_t>(std::strtol(buf + at, nullptr, 10));
  return h;
}

void WriteRecord(int fd, int slot, const std::string& computer, pid_t process) {
  char buf[kRecordSize] = {};
  // A name is cut to 231 bytes, which leaves its NUL and 24 bytes for the process id.
  std::size_t len = std::min(computer.size(), kNameMax - 1);
  std::memcpy(buf, computer.data(), len);
  if (process > 0) std::snprintf(buf + len + 1, kRecordSize - len - 1, "%d", static_cast<int>(process));
  (void)!pwrite(fd, buf, sizeof buf, kRecordBase + slot * kRecordSize);
}

[[noreturn]] void InUse(const std::string& dbPath) {
  RaiseProvider(com::E_FAIL, "Could not use '" + dbPath + "'; file already in use.");
}

}  // namespace

std::string Presence::PathFor(const std::string& dbPath) { return dbPath + ".presence"; }

bool Presence::RemoveIfIdle(const std::string& dbPath) {
  const std::string roster = PathFor(dbPath);
  const int fd = open(roster.c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0) return false;
  // Every connection holds the gate, shared or exclusive: taking it exclusively means none.
  const bool idle = LockByte(fd, kGate, F_WRLCK);
  const bool removed = idle && unlink(roster.c_str()) == 0;
  close(fd);
  return removed;
}

Presence::Presence(const std::string& dbPath, const std::string& computerName, bool exclusive)
    : computer_(computerName), process_(getpid()) {
  fd_ = open(PathFor(dbPath).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  if (fd_ < 0) RaiseProvider(com::E_FAIL, "Could not lock file '" + dbPath + "': " + std::strerror(errno));
  if (!LockByte(fd_, kGate, exclusive ? F_WRLCK : F_RDLCK)) {
    // The destructor does not run when a constructor throws, so the descriptor is closed here.
    close(fd_);
    InUse(dbPath);
  }
  for (int i = 0; i < kSlots; ++i) {
    if (LockByte(fd_, 1 + i, F_WRLCK)) { slot_ = i; break; }
  }
  if (slot_ < 0) {
    close(fd_);
    RaiseProvider(com::E_FAIL, "Could not use '" + dbPath + "'; too many users have it open.");
  }
  WriteRecord(fd_, slot_, computer_, process_);
}

Presence::~Presence() {
  if (fd_ < 0) return;
  // Cleared while the slot is still locked; after the close, another connection could own this
  // record.
  WriteRecord(fd_, slot_, {}, 0);
  close(fd_);  // drops every lock of this description
}

std::vector<Holder> Presence::Others() const {
  std::vector<Holder> out;
  for (int i = 0; i < kSlots; ++i) {
    if (i == slot_ || !HeldByOther(fd_, 1 + i)) continue;
    Holder who = ReadRecord(fd_, i);
    // A slot is locked shortly before its record is written, so a blank name is left out.
    if (!who.computer.empty()) out.push_back(std::move(who));
  }
  return out;
}

std::vector<Holder> Presence::Holders() const {
  std::vector<Holder> out = Others();
  out.push_back({computer_, process_});
  return out;
}

std::string LocalComputerName() {
  std::string name;
  return win::GetComputerName(name) ? name : std::string("localhost");
}

}  // namespace ado::detail
