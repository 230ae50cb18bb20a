// The per-user sockets: the listener thread that serves published names, the client side of
// FindWindow and PostMessage for remote handles, and the running object table.
//
// Protocol, one request line per connection, one answer line:
//   PING                          -> PONG <pid>
//   POST <msg> <wParam> <lParam>  -> OK | NOWINDOW
#include "win/instance.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "com/strings.h"
#include "state.h"
#include "win/queue.h"
#include "win/system.h"
#include "win/window.h"

namespace win {
namespace {

constexpr int kIoTimeoutMs = 2000;

std::mutex& M() {
  static std::mutex* m = new std::mutex;
  return *m;
}

struct Listener {
  std::map<std::string, int> sockets;  // published name -> listening socket
  std::map<std::string, std::string> paths;
  std::vector<int> closing;  // unpublished sockets, closed by the listener between polls
  int wake[2] = {-1, -1};
  bool started = false;
};

// Never destroyed: the listener thread outlives static destruction at exit.
Listener& L() {
  static Listener* l = new Listener;
  return *l;
}

std::string& FolderOverride() {
  static std::string f;
  return f;
}

std::map<std::uint32_t, std::string>& RemoteHandles() {
  static std::map<std::uint32_t, std::string> h;
  return h;
}

// A folder only this user can reach; created with 0700 when missing.
bool PrivateFolder(const std::string& path) {
  if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return false;
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
  return st.st_uid == ::getuid() && (st.st_mode & 077) == 0;
}

std::string SafeName(std::string_view name) {
  std::string out;
  for (char c : name) out += (c == '/' || c == '\0') ? '_' : c;
  return out;
}

bool MakeAddress(const std::string& path, sockaddr_un& addr) {
  if (path.size() >= sizeof(addr.sun_path)) return false;
  std::memset(&addr, 0, sizeof addr);
  addr.sun_family = AF_UNIX;
  std::memcpy(addr.sun_path, path.c_str(), path.size());
  return true;
}

bool SameUser(int fd) {
  ucred cred{};
  socklen_t len = sizeof cred;
  return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) == 0 && cred.uid == ::getuid();
}

bool WaitFor(int fd, short events) {
  pollfd p{fd, events, 0};
  return ::poll(&p, 1, kIoTimeoutMs) == 1 && (p.revents & events);
}

bool WriteAll(int fd, std::string_view text) {
  while (!text.empty()) {
    if (!WaitFor(fd, POLLOUT)) return false;
    ssize_t n = ::send(fd, text.data(), text.size(), MSG_NOSIGNAL);
    if (n <= 0) {
      if (n < 0 && errno == EINTR) continue;
      return false;
    }
    text.remove_prefix(std::size_t(n));
  }
  return true;
}

bool ReadLine(int fd, std::string& line) {
  line.clear();
  while (line.size() < 512) {
    if (!WaitFor(fd, POLLIN)) return false;
    char c;
    ssize_t n = ::recv(fd, &c, 1, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    if (c == '\n') return true;
    line += c;
  }
  return false;
}

// The session the names belong to: the user's data folder and display, so two homes or two
// displays sharing one runtime folder never take each other's names (FNV-1a, 48 bits).
std::string SessionKey() {
  std::string data;
  if (com::Failed(SHGetFolderPath(NullWindow, CSIDL_APPDATA, data))) data.clear();
  const char* x = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  const std::string key = data + '\n' + (x ? x : "") + '\n' + (wayland ? wayland : "");
  std::uint64_t hash = 1469598103934665603ull;
  for (unsigned char c : key) hash = (hash ^ c) * 1099511628211ull;
  char text[16];
  std::snprintf(text, sizeof text, "%012llx", static_cast<unsigned long long>(hash & 0xFFFFFFFFFFFFull));
  return text;
}

std::string SocketPath(std::string_view name) {
  std::string folder = GetRuntimeFolder();
  return folder.empty() ? std::string() : folder + "/" + SessionKey() + "." + SafeName(com::ToLower(name));
}

enum class Probe { Live, Stale, Absent };

// Connects to a published name; a socket file nobody answers on is stale.
Probe Connect(const std::string& path, int& fd) {
  fd = -1;
  sockaddr_un addr;
  if (path.empty() || !MakeAddress(path, addr)) return Probe::Absent;
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) return Probe::Absent;
  if (!S_ISSOCK(st.st_mode) || st.st_uid != ::getuid()) return Probe::Absent;
  fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return Probe::Absent;
  if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || !SameUser(fd)) {
    ::close(fd);
    fd = -1;
    return Probe::Stale;
  }
  return Probe::Live;
}

// One request to a published name; the answer line, or "" when nobody answered.
std::string Ask(std::string_view name, const std::string& request) {
  int fd;
  std::string path = SocketPath(name);
  Probe p = Connect(path, fd);
  if (p == Probe::Stale) ::unlink(path.c_str());
  if (p != Probe::Live) return {};
  std::string answer;
  if (!WriteAll(fd, request + "\n") || !ReadLine(fd, answer)) answer.clear();
  ::close(fd);
  return answer;
}

std::string Serve(const std::string& name, const std::string& request) {
  if (request == "PING") return "PONG " + std::to_string(::getpid());
  if (request.rfind("POST ", 0) == 0) {
    unsigned long long msg = 0, wParam = 0;
    long long lParam = 0;
    if (std::sscanf(request.c_str() + 5, "%llu %llu %lld", &msg, &wParam, &lParam) != 3)
      return "ERROR";
    HWND target = NullWindow;
    {
      std::lock_guard lock(detail::Mutex());
      for (HWND h : detail::S().topLevel)
        if (auto w = detail::Find(h); w && !w->destroying && com::EqualsNoCase(w->className, name)) {
          target = h;
          break;
        }
    }
    if (IsNull(target)) return "NOWINDOW";
    return PostMessage(target, UINT(msg), WPARAM(wParam), LPARAM(lParam)) ? "OK" : "NOWINDOW";
  }
  return "ERROR";
}

void ServeLoop() {
  for (;;) {
    std::vector<pollfd> fds;
    std::vector<std::string> names;
    {
      std::lock_guard lock(M());
      for (int fd : L().closing) ::close(fd);
      L().closing.clear();
      fds.push_back(pollfd{L().wake[0], POLLIN, 0});
      for (const auto& [name, fd] : L().sockets) {
        fds.push_back(pollfd{fd, POLLIN, 0});
        names.push_back(name);
      }
    }
    if (::poll(fds.data(), fds.size(), -1) < 0) continue;
    if (fds[0].revents & POLLIN) {
      char buf[64];
      while (::read(L().wake[0], buf, sizeof buf) > 0) {
      }
    }
    for (std::size_t i = 1; i < fds.size(); ++i) {
      if (!(fds[i].revents & POLLIN)) continue;
      int client = ::accept4(fds[i].fd, nullptr, nullptr, SOCK_CLOEXEC);
      if (client < 0) continue;
      std::string request;
      if (SameUser(client) && ReadLine(client, request))
        WriteAll(client, Serve(names[i - 1], request) + "\n");
      ::close(client);
    }
  }
}

void Wake() {
  if (L().wake[1] >= 0) {
    char c = 1;
    [[maybe_unused]] auto n = ::write(L().wake[1], &c, 1);
  }
}

// Caller holds M().
void StartListener() {
  if (L().started) return;
  if (::pipe2(L().wake, O_CLOEXEC | O_NONBLOCK) != 0) return;
  L().started = true;
  std::thread(ServeLoop).detach();
}

bool Publish(std::string_view nameView) {
  std::string name = com::ToLower(nameView);
  std::string path = SocketPath(nameView);
  sockaddr_un addr;
  if (path.empty() || !MakeAddress(path, addr)) return false;
  std::lock_guard lock(M());
  if (L().sockets.count(name)) return true;
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    int probe;
    Probe p = errno == EADDRINUSE ? Connect(path, probe) : Probe::Absent;
    if (p == Probe::Live) ::close(probe);
    if (p != Probe::Stale) {
      ::close(fd);
      return false;
    }
    ::unlink(path.c_str());
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
      ::close(fd);
      return false;
    }
  }
  ::chmod(path.c_str(), 0600);
  if (::listen(fd, 8) != 0) {
    ::close(fd);
    ::unlink(path.c_str());
    return false;
  }
  StartListener();
  L().sockets[name] = fd;
  L().paths[name] = path;
  Wake();
  return true;
}

void Unpublish(std::string_view nameView) {
  std::string name = com::ToLower(nameView);
  std::lock_guard lock(M());
  auto it = L().sockets.find(name);
  if (it == L().sockets.end()) return;
  // The listener may be polling this socket, so it closes it before its next poll.
  L().closing.push_back(it->second);
  ::unlink(L().paths[name].c_str());
  L().sockets.erase(it);
  L().paths.erase(name);
  Wake();
}

HWND FindRemote(std::string_view className) {
  if (Ask(className, "PING").rfind("PONG ", 0) != 0) return NullWindow;
  std::lock_guard lock(M());
  for (const auto& [value, name] : RemoteHandles())
    if (com::EqualsNoCase(name, className)) return HWND{value};
  std::uint32_t value = kRemoteBit | std::uint32_t(RemoteHandles().size() + 1);
  RemoteHandles()[value] = std::string(className);
  return HWND{value};
}

bool PostRemote(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
  std::string className;
  {
    std::lock_guard lock(M());
    auto it = RemoteHandles().find(HandleValue(h));
    if (it == RemoteHandles().end()) return SetLastError(ERROR_INVALID_WINDOW_HANDLE), false;
    className = it->second;
  }
  std::string request = "POST " + std::to_string(msg) + " " + std::to_string(wParam) + " " +
                        std::to_string(lParam);
  if (Ask(className, request) == "OK") return true;
  SetLastError(ERROR_INVALID_WINDOW_HANDLE);
  return false;
}


struct RotEntry {
  std::string name;
  com::ComPtr<com::IUnknown> object;
};

std::map<std::uint32_t, RotEntry>& Rot() {
  static std::map<std::uint32_t, RotEntry> rot;
  return rot;
}

std::string RotName(std::string_view name) { return "rot." + std::string(name); }

}  // namespace

void detail::InstallRemoteHooks() {
  auto& hooks = detail::Remote();
  if (hooks.find) return;
  hooks.find = FindRemote;
  hooks.post = PostRemote;
  hooks.publish = [](std::string_view name) { Publish(name); };
  hooks.unpublish = Unpublish;
}

std::string GetRuntimeFolder() {
  std::lock_guard lock(M());
  if (!FolderOverride().empty()) return PrivateFolder(FolderOverride()) ? FolderOverride() : "";
  const char* xdg = std::getenv("XDG_RUNTIME_DIR");
  if (xdg && *xdg == '/') {
    struct stat st {};
    if (::stat(xdg, &st) == 0 && st.st_uid == ::getuid() && (st.st_mode & 077) == 0) {
      std::string folder = std::string(xdg) + "/benivo";
      if (PrivateFolder(folder)) return folder;
    }
  }
  std::string folder = "/tmp/benivo-" + std::to_string(::getuid());
  return PrivateFolder(folder) ? folder : std::string();
}

void SetRuntimeFolder(std::string folder) {
  std::lock_guard lock(M());
  FolderOverride() = std::move(folder);
}

bool PublishWindowClass(std::string_view className) { return Publish(className); }

void WithdrawPublishedNames() {
  std::lock_guard lock(M());
  for (const auto& [name, path] : L().paths) ::unlink(path.c_str());
}

void UnpublishWindowClass(std::string_view className) { Unpublish(className); }

com::HRESULT RegisterRunningObject(std::string_view name, com::IUnknown* object,
                                   std::uint32_t& cookie) {
  if (!object) return com::E_INVALIDARG;
  bool taken = IsRunning(name);
  {
    std::lock_guard lock(M());
    static std::uint32_t next = 1;
    cookie = next++;
    Rot()[cookie] = RotEntry{std::string(name), com::ComPtr<com::IUnknown>(object)};
  }
  if (!taken) Publish(RotName(name));
  return taken ? MK_S_MONIKERALREADYREGISTERED : com::S_OK;
}

com::HRESULT RevokeRunningObject(std::uint32_t cookie) {
  com::ComPtr<com::IUnknown> released;
  std::string name;
  bool last = true;
  {
    std::lock_guard lock(M());
    auto it = Rot().find(cookie);
    if (it == Rot().end()) return com::E_INVALIDARG;
    name = it->second.name;
    released = std::move(it->second.object);
    Rot().erase(it);
    for (const auto& [c, e] : Rot())
      if (com::EqualsNoCase(e.name, name)) last = false;
  }
  if (last) Unpublish(RotName(name));
  return com::S_OK;
}

com::HRESULT GetRunningObject(std::string_view name, com::ComPtr<com::IUnknown>& object) {
  std::lock_guard lock(M());
  for (const auto& [c, e] : Rot())
    if (com::EqualsNoCase(e.name, name)) {
      object = e.object;
      return com::S_OK;
    }
  return MK_E_UNAVAILABLE;
}

bool IsRunning(std::string_view name) {
  {
    std::lock_guard lock(M());
    for (const auto& [c, e] : Rot())
      if (com::EqualsNoCase(e.name, name)) return true;
  }
  return Ask(RotName(name), "PING").rfind("PONG ", 0) == 0;
}

}  // namespace win
