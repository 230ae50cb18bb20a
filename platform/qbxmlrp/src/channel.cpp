// The framed socket wire (see channel.h): private folder, peer credentials, frames with a
// deadline so that a hung peer never holds a caller longer than its time-out.
#include "qbxmlrp/channel.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>

#include "win/instance.h"

namespace qbxmlrp {
namespace {

constexpr std::uint32_t kMaxFrame = 256u << 20;

using Clock = std::chrono::steady_clock;

// Milliseconds left until `deadline` (−1: none), at least 0.
int Remaining(int timeoutMs, Clock::time_point start) {
  if (timeoutMs < 0) return -1;
  auto spent = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
  return spent >= timeoutMs ? 0 : int(timeoutMs - spent);
}

IoResult Wait(int fd, short events, int timeoutMs, Clock::time_point start) {
  for (;;) {
    pollfd p{fd, events, 0};
    int left = Remaining(timeoutMs, start);
    int n = ::poll(&p, 1, left);
    if (n < 0 && errno == EINTR) continue;
    if (n == 0) return IoResult::TimedOut;
    if (n < 0) return IoResult::Closed;
    if (p.revents & events) return IoResult::Ok;
    return IoResult::Closed;
  }
}

IoResult SendAll(int fd, const char* data, std::size_t size, int timeoutMs, Clock::time_point start) {
  while (size > 0) {
    if (auto r = Wait(fd, POLLOUT, timeoutMs, start); r != IoResult::Ok) return r;
    ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n <= 0) return IoResult::Closed;
    data += n;
    size -= std::size_t(n);
  }
  return IoResult::Ok;
}

IoResult RecvAll(int fd, char* data, std::size_t size, int timeoutMs, Clock::time_point start) {
  while (size > 0) {
    if (auto r = Wait(fd, POLLIN, timeoutMs, start); r != IoResult::Ok) return r;
    ssize_t n = ::recv(fd, data, size, 0);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n <= 0) return IoResult::Closed;
    data += n;
    size -= std::size_t(n);
  }
  return IoResult::Ok;
}

void PutU32(std::string& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out += char((v >> (8 * i)) & 0xFF);
}

std::uint32_t GetU32(const char* p) {
  std::uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v |= std::uint32_t(static_cast<unsigned char>(p[i])) << (8 * i);
  return v;
}

bool Address(const std::string& path, sockaddr_un& addr) {
  if (path.empty() || path.size() >= sizeof(addr.sun_path)) return false;
  std::memset(&addr, 0, sizeof addr);
  addr.sun_family = AF_UNIX;
  std::memcpy(addr.sun_path, path.c_str(), path.size());
  return true;
}

bool IsPrivateFolder(const std::string& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
  return st.st_uid == ::getuid() && (st.st_mode & 077) == 0;
}

}  // namespace

std::string FolderOf(const std::string& path) {
  auto slash = path.rfind('/');
  return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

std::string CallbackSocketPath(const std::string& folder, const std::string& progIdOrClsid) {
  std::string name;
  for (char c : progIdOrClsid) {
    unsigned char u = static_cast<unsigned char>(c);
    name += std::isalnum(u) || c == '.' || c == '-' ? char(std::tolower(u)) : '_';
  }
  return folder + "/callback." + name + ".sock";
}

bool MakePrivateFolder(const std::string& path) {
  if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return false;
  return IsPrivateFolder(path);
}

std::string SocketFolder() {
  std::string runtime = win::GetRuntimeFolder();
  if (runtime.empty()) return {};
  std::string folder = runtime + "/qbxmlrp";
  return MakePrivateFolder(folder) ? folder : std::string();
}

std::string DefaultSocketPath() {
  std::string folder = SocketFolder();
  return folder.empty() ? folder : folder + "/responder.sock";
}

bool PeerIsSameUser(int fd) {
  ucred cred{};
  socklen_t len = sizeof cred;
  return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) == 0 && cred.uid == ::getuid();
}

int ConnectTo(const std::string& path) {
  sockaddr_un addr;
  if (!Address(path, addr) || !IsPrivateFolder(FolderOf(path))) return -1;
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0 || !S_ISSOCK(st.st_mode) || st.st_uid != ::getuid()) return -1;
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || !PeerIsSameUser(fd)) {
    ::close(fd);
    return -1;
  }
  return fd;
}

int ListenAt(const std::string& path) {
  sockaddr_un addr;
  if (!Address(path, addr) || !IsPrivateFolder(FolderOf(path))) return -1;
  struct stat st {};
  if (::lstat(path.c_str(), &st) == 0) {
    if (!S_ISSOCK(st.st_mode)) return -1;
    int probe = ConnectTo(path);
    if (probe >= 0) {  // someone answers there already
      ::close(probe);
      return -1;
    }
    ::unlink(path.c_str());
  }
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd, 32) != 0) {
    ::close(fd);
    return -1;
  }
  ::chmod(path.c_str(), 0600);
  return fd;
}

IoResult WriteFrame(int fd, const Fields& fields, int timeoutMs) {
  const std::vector<std::string_view> views(fields.begin(), fields.end());
  return WriteFrame(fd, std::span<const std::string_view>(views), timeoutMs);
}

IoResult WriteFrame(int fd, std::span<const std::string_view> fields, int timeoutMs) {
  const auto start = Clock::now();
  std::string head;
  PutU32(head, std::uint32_t(fields.size()));
  std::string buffer = head;
  for (const auto& f : fields) {
    PutU32(buffer, std::uint32_t(f.size()));
    if (buffer.size() + f.size() > (1u << 16)) {  // large fields go out without a copy
      if (auto r = SendAll(fd, buffer.data(), buffer.size(), timeoutMs, start); r != IoResult::Ok) return r;
      buffer.clear();
      if (auto r = SendAll(fd, f.data(), f.size(), timeoutMs, start); r != IoResult::Ok) return r;
    } else {
      buffer += f;
    }
  }
  return buffer.empty() ? IoResult::Ok : SendAll(fd, buffer.data(), buffer.size(), timeoutMs, start);
}

IoResult ReadFrame(int fd, Fields& fields, int timeoutMs) {
  const auto start = Clock::now();
  fields.clear();
  char word[4];
  if (auto r = RecvAll(fd, word, 4, timeoutMs, start); r != IoResult::Ok) return r;
  std::uint32_t count = GetU32(word);
  if (count > 1'000'000) return IoResult::Closed;
  std::uint64_t total = 0;
  for (std::uint32_t i = 0; i < count; ++i) {
    if (auto r = RecvAll(fd, word, 4, timeoutMs, start); r != IoResult::Ok) return r;
    std::uint32_t size = GetU32(word);
    total += size;
    if (total > kMaxFrame) return IoResult::Closed;
    std::string f(size, '\0');
    if (auto r = RecvAll(fd, f.data(), size, timeoutMs, start); r != IoResult::Ok) return r;
    fields.push_back(std::move(f));
  }
  return IoResult::Ok;
}

}  // namespace qbxmlrp
