// The registry's two stores, their text file format, open-key handles and the functions.
//
// File format (one store per file):
//   BENIVO REGISTRY 1
//   [Software\Microsoft\Windows\CurrentVersion\Internet Settings]
//   "QuorvaneUseProxy"=sz:"True"
//   @=sz:"default value"
//   "Trace"=dword:0000000f
//   "Blob"=hex(3):01,02,ff
// Text values that hold one terminated UTF-8 string are written as sz/expand, all else as hex.
#include "win/registry.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <utility>
#include <vector>

#include "com/strings.h"
#include "win/path.h"

namespace win {
namespace {

// A default value, written as @ in the file, has an empty name. `data` holds the raw bytes as
// callers pass them, so text normally includes its terminating NUL and numbers are little-endian.
struct Value {
  std::string name;
  DWORD type = REG_NONE;
  std::string data;
};

// The map key is lower-case so lookups ignore case, while `name` keeps the spelling that is shown
// and saved. Children are held by value, so erasing one entry drops its whole subtree.
struct Node {
  std::string name;
  std::map<std::string, Node> children;  // by lower-case name
  std::vector<Value> values;
};

// An all-zero `seen` records that the file was absent at the last load; Refresh reads that from
// st_ino == 0.
struct Hive {
  Node root;
  std::string loadedPath;
  struct stat seen {};
  bool loaded = false;
};

// A handle stores the path of its key and no Node pointer, because Refresh replaces the whole
// tree. Each use walks the path again, so a handle outlives reloads and notices when its key is
// gone.
struct OpenKey {
  int hive = 0;
  std::vector<std::string> path;
  REGSAM access = 0;
};

// These index Registry::hives, so they must stay 0 and 1.
constexpr int kUser = 0, kMachine = 1;

// The mutex is not recursive. The functions that touch R() lock it once at the top, and the
// helpers in this namespace, apart from DeleteKey, rely on the caller holding it; locking again on
// the same thread would deadlock.
std::mutex& M() {
  static std::mutex m;
  return m;
}

struct Registry {
  RegistryLocations locations;
  bool locationsSet = false;
  Hive hives[2];
  std::vector<std::string> problems;  // damaged stores found, until someone takes them
  std::map<std::uint32_t, OpenKey> open;
  // Handles count up from here, below the predefined keys at 0x80000000 and above, which
  // RegCloseKey tells apart by that limit.
  std::uint32_t nextHandle = 0x1000;
};

Registry& R() {
  static Registry r;
  return r;
}

std::string ProgramFolder() {
  std::error_code ec;
  auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::string(".") : exe.parent_path().string();
}

RegistryLocations Defaults() {
  RegistryLocations l;
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  const char* home = std::getenv("HOME");
  // An empty XDG_CONFIG_HOME counts as unset. With only HOME=/home/me the user store becomes
  // /home/me/.config/benivo/registry.
  std::string config = (xdg && *xdg) ? xdg : std::string(home ? home : "/tmp") + "/.config";
  l.userFile = config + "/benivo/registry";
  l.machineFile = ProgramFolder() + "/registry.machine";
  return l;
}

// Defaults are worked out on first use and then kept, so later changes to the environment have no
// effect. The returned reference points into R() and is good only while the caller holds M().
const std::string& FileOf(int hive) {
  auto& r = R();
  if (!r.locationsSet) {
    r.locations = Defaults();
    r.locationsSet = true;
  }
  return hive == kUser ? r.locations.userFile : r.locations.machineFile;
}

std::string Lower(std::string_view s) { return com::ToLower(s); }

// Empty parts are dropped, so "\A\\B\" gives {A, B} and an empty path gives no parts, which means
// the root. Ensure relies on parts never being empty.
std::vector<std::string> SplitPath(std::string_view path) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = path.find('\\', start);
    if (end == std::string_view::npos) end = path.size();
    if (end > start) parts.emplace_back(path.substr(start, end - start));
    // When no backslash is left, end is path.size(), so start moves past the size and the loop
    // ends.
    start = end + 1;
  }
  return parts;
}

// Line breaks must be escaped because Parse works line by line; a raw one inside a value would
// split it into two unreadable lines. ReadQuoted undoes each of these escapes.
std::string Escape(std::string_view s) {
  std::string out;
  for (char c : s) {
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '"': out += "\\\""; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default: out += c;
    }
  }
  return out;
}

// Reads a quoted, escaped text starting at s[i] == '"'; i ends after the closing quote.
bool ReadQuoted(std::string_view s, std::size_t& i, std::string& out) {
  // Text is appended to `out`, so callers pass an empty string. False means there was no opening
  // or no closing quote; `out` may then hold a partial text.
  if (i >= s.size() || s[i] != '"') return false;
  for (++i; i < s.size(); ++i) {
    char c = s[i];
    if (c == '"') {
      ++i;
      return true;
    }
    if (c == '\\' && i + 1 < s.size()) {
      char n = s[++i];
      out += n == 'n' ? '\n' : n == 'r' ? '\r' : n == 't' ? '\t' : n;
    } else {
      out += c;
    }
  }
  return false;
}

// Decides whether a value can be written as quoted text and come back byte for byte. Text without
// a terminator, with an inner NUL, or that changes on the trip through UTF-16 (malformed UTF-8) is
// refused, and Write falls back to hex. A lone NUL qualifies and is written as sz:"".
bool IsPlainText(const Value& v) {
  if (v.type != REG_SZ && v.type != REG_EXPAND_SZ) return false;
  if (v.data.empty() || v.data.back() != '\0') return false;
  std::string_view body(v.data.data(), v.data.size() - 1);
  return body.find('\0') == std::string_view::npos &&
         com::Utf16ToUtf8(com::Utf8ToUtf16(body)) == body;
}

std::string Hex(std::string_view bytes) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (i) out += ',';
    // char may be signed; without the cast a byte such as 0xff would give a negative index into
    // `digits`.
    auto b = static_cast<unsigned char>(bytes[i]);
    out += digits[b >> 4];
    out += digits[b & 15];
  }
  return out;
}

// Reads two digits per byte in either letter case, skipping commas and spaces between pairs:
// "01,02,ff" gives three bytes. A single digit left at the end is ignored.
std::string Unhex(std::string_view text) {
  std::string out;
  auto val = [](char c) {
    return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c - 'A' + 10;
  };
  std::size_t i = 0;
  for (;;) {
    while (i < text.size() && (text[i] == ',' || text[i] == ' ')) ++i;
    if (i + 1 >= text.size()) break;
    out += char(val(text[i]) * 16 + val(text[i + 1]));
    i += 2;
  }
  return out;
}

void Write(const Node& node, const std::string& path, std::string& out, bool isRoot) {
  // Keys without values still get their section line, otherwise empty keys would vanish on the
  // next load. Only an empty root is left out; a root with values is written as "[]", which Parse
  // maps back to the root because its path has no parts.
  if (!isRoot || !node.values.empty()) {
    out += "[" + path + "]\n";
    for (const auto& v : node.values) {
      out += v.name.empty() ? std::string("@") : "\"" + Escape(v.name) + "\"";
      out += '=';
      if (IsPlainText(v)) {
        out += (v.type == REG_SZ ? "sz:\"" : "expand:\"") +
               Escape(std::string_view(v.data.data(), v.data.size() - 1)) + "\"";
      } else if (v.type == REG_DWORD && v.data.size() == 4) {
        DWORD d = 0;
        // Assembles the number from the last byte down, so the bytes 0f 00 00 00 become
        // dword:0000000f whatever the byte order of the machine. A REG_DWORD that is not four
        // bytes long goes to the hex branch and keeps its length.
        for (int i = 3; i >= 0; --i) d = d << 8 | static_cast<unsigned char>(v.data[std::size_t(i)]);
        char buf[16];
        std::snprintf(buf, sizeof buf, "dword:%08x", d);
        out += buf;
      } else {
        out += "hex(" + std::to_string(v.type) + "):" + Hex(v.data);
      }
      out += '\n';
    }
  }
  for (const auto& [key, child] : node.children)
    Write(child, path.empty() ? child.name : path + "\\" + child.name, out, false);
}

// Creates whatever is missing along the path, intermediate keys included.
Node* Ensure(Node& root, const std::vector<std::string>& path) {
  Node* n = &root;
  for (const auto& part : path) {
    auto& child = n->children[Lower(part)];
    // An empty name marks a node that operator[] has just made. An existing key keeps its first
    // spelling, so ensuring "SOFTWARE" after "Software" changes nothing.
    if (child.name.empty()) child.name = part;
    n = &child;
  }
  return n;
}

// Looks up without creating. An empty path returns the root itself. The pointer is valid only
// until the next Refresh that reloads the hive, or until the key is erased.
Node* Walk(Node& root, const std::vector<std::string>& path) {
  Node* n = &root;
  for (const auto& part : path) {
    auto it = n->children.find(Lower(part));
    if (it == n->children.end()) return nullptr;
    n = &it->second;
  }
  return n;
}

// `unread` counts the lines that are not part of the format (a file without its first line
// counts as one): a damaged file.
Node Parse(const std::string& text, int& unread) {
  Node root;
  Node* current = nullptr;
  std::istringstream in(text);
  std::string line;
  // An empty file is a valid empty store and counts no damage.
  unread = text.empty() || text.rfind("BENIVO REGISTRY", 0) == 0 ? 0 : 1;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line.rfind("BENIVO REGISTRY", 0) == 0) continue;
    if (line.front() == '[' && line.back() == ']') {
      current = Ensure(root, SplitPath(std::string_view(line).substr(1, line.size() - 2)));
      continue;
    }
    // Counting first and taking it back at the end means that each `continue` below leaves the
    // line counted as unread, including a value that stands before any section.
    ++unread;  // until the line turns out to be a value
    if (!current) continue;
    Value v;
    std::size_t i = 0;
    if (line[0] == '@') {
      i = 1;
    } else if (!ReadQuoted(line, i, v.name)) {
      continue;
    }
    if (i >= line.size() || line[i] != '=') continue;
    std::string_view rest = std::string_view(line).substr(i + 1);
    if (rest.rfind("sz:", 0) == 0 || rest.rfind("expand:", 0) == 0) {
      v.type = rest[0] == 's' ? REG_SZ : REG_EXPAND_SZ;
      std::size_t q = rest.find('"');
      std::string body;
      if (q == std::string_view::npos || !ReadQuoted(rest, q, body)) continue;
      // Puts back the terminator that Write leaves out of the quoted form.
      v.data = body + '\0';
    } else if (rest.rfind("dword:", 0) == 0) {
      DWORD d = DWORD(std::strtoul(std::string(rest.substr(6)).c_str(), nullptr, 16));
      v.type = REG_DWORD;
      for (int k = 0; k < 4; ++k) v.data += char((d >> (8 * k)) & 0xFF);
    } else if (rest.rfind("hex(", 0) == 0) {
      std::size_t close = rest.find("):");
      if (close == std::string_view::npos) continue;
      // The type is decimal and sits between "hex(" and "):"; for "hex(3):01" close is 5, so one
      // character is taken from position 4.
      v.type = DWORD(std::strtoul(std::string(rest.substr(4, close - 4)).c_str(), nullptr, 10));
      v.data = Unhex(rest.substr(close + 2));
    } else {
      continue;
    }
    --unread;
    current->values.push_back(std::move(v));
  }
  return root;
}

std::string Serialise(const Node& root) {
  std::string out = "BENIVO REGISTRY 1\n";
  Write(root, "", out, true);
  return out;
}

// A damaged store is reported, never silently taken for what could be read of it: the file
// is kept aside as it was (".damaged", or ".damaged.2" and on when that is taken) and the
// user's own store is written again from what could be read, so it works from here on.
void KeepAside(int index, const std::string& file, const std::string& text, const Node& readable, int unread,
               struct stat& seen) {
  std::string aside = file + ".damaged";
  for (int n = 2; ::access(aside.c_str(), F_OK) == 0; ++n) aside = file + ".damaged." + std::to_string(n);
  bool kept = ReplaceFileContents(aside, text);
  std::string report = "The registry file '" + file + "' is damaged: " + std::to_string(unread) +
                       (unread == 1 ? " line" : " lines") + " could not be read.";
  report += kept ? " It was kept as '" + aside + "'." : " It could not be kept aside.";
  // The user's file is overwritten only once the copy has been written, so the unreadable lines
  // are not lost. The machine store is left as it is here. Taking the stat again stops the next
  // Refresh from treating this rewrite as an outside change.
  if (index == kUser && kept && ReplaceFileContents(file, Serialise(readable))) {
    ::stat(file.c_str(), &seen);
    report += " What could be read is in use.";
  }
  R().problems.push_back(std::move(report));
}

// Inode and device reveal a file that was swapped for another one, even if size and time agree;
// the nanoseconds reveal quick edits in place that keep the size.
bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_ino == b.st_ino && a.st_dev == b.st_dev && a.st_size == b.st_size &&
         a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec;
}

// Brings the hive up to date with its file; caller holds M().
Hive& Refresh(int index, bool force = false) {
  // Reloading replaces the tree, so Node pointers from before this call must not be used after it.
  // An unforced call with an unchanged file, or one that is still absent, costs only a stat.
  Hive& h = R().hives[index];
  const std::string& file = FileOf(index);
  // The stat comes before the read. If the file changes in between, `seen` is older than the
  // contents and the next call reads it again.
  struct stat st {};
  bool exists = ::stat(file.c_str(), &st) == 0;
  if (!force && h.loaded && h.loadedPath == file &&
      (exists ? SameFile(st, h.seen) : h.seen.st_ino == 0))
    return h;
  h.root = Node{};
  struct stat none {};
  h.seen = exists ? st : none;
  h.loadedPath = file;
  // Set before the file is opened, so an unreadable file is reported once and not on each unforced
  // call; the hive counts as empty until the file changes.
  h.loaded = true;
  if (exists) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
      R().problems.push_back("The registry file '" + file + "' cannot be read.");
      return h;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    int unread = 0;
    h.root = Parse(ss.str(), unread);
    if (unread > 0) KeepAside(index, file, ss.str(), h.root, unread, h.seen);
  }
  return h;
}

// Whether the permission bits let this user write; they are honoured even for the superuser,
// so a machine store installed read-only stays read-only for everyone.
bool ModeAllowsWrite(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return false;
  // As in the system's own check, only the first class that matches counts: the owner of a file
  // with mode 0464 is refused although its group may write.
  if (st.st_uid == ::getuid()) return st.st_mode & S_IWUSR;
  if (st.st_gid == ::getgid()) return st.st_mode & S_IWGRP;
  return st.st_mode & S_IWOTH;
}

// For an existing file its own mode decides, otherwise that of the folder where it would be
// created. Asking about the user's store also creates its folder, private to the user. If that
// fails, the stat in ModeAllowsWrite fails too and the answer is false.
bool Writable(int index) {
  const std::string& file = FileOf(index);
  if (::access(file.c_str(), F_OK) == 0) return ModeAllowsWrite(file);
  auto folder = std::filesystem::path(file).parent_path();
  // The machine store's folder is not created; if it is missing, the store counts as read-only.
  if (index == kUser) {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    ::chmod(folder.c_str(), 0700);
  }
  return ModeAllowsWrite(folder.empty() ? "." : folder.string());
}

// Runs a change against the freshest copy of the file and writes it back; caller holds M().
template <typename Fn>
long Mutate(int index, Fn&& change) {
  if (!Writable(index)) return ERROR_ACCESS_DENIED;
  const std::string& file = FileOf(index);
  FolderLock lock(file);
  Hive& h = Refresh(index, true);
  bool changed = false;
  long rc = change(h.root, changed);
  // Nothing is written on an error or without a change. A callback that alters the tree must
  // therefore set `changed` and return ERROR_SUCCESS, or memory and file would differ until the
  // next reload.
  if (rc != ERROR_SUCCESS || !changed) return rc;
  if (!ReplaceFileContents(file, Serialise(h.root))) return ERROR_ACCESS_DENIED;
  ::stat(file.c_str(), &h.seen);
  return ERROR_SUCCESS;
}

// The store and path a handle names; false for an unknown handle.
bool Resolve(HKEY key, OpenKey& out) {
  switch (static_cast<std::uint32_t>(key)) {
    case 0x80000000u: out = OpenKey{kMachine, {"Software", "Classes"}, KEY_ALL_ACCESS}; return true;
    case 0x80000001u: out = OpenKey{kUser, {}, KEY_ALL_ACCESS}; return true;
    case 0x80000002u: out = OpenKey{kMachine, {}, KEY_ALL_ACCESS}; return true;
    default: break;
  }
  auto it = R().open.find(static_cast<std::uint32_t>(key));
  if (it == R().open.end()) return false;
  out = it->second;
  return true;
}

// An empty `sub` returns the base path unchanged, so opening with an empty subkey gives a second
// handle to the same key.
std::vector<std::string> Join(std::vector<std::string> base, std::string_view sub) {
  for (auto& part : SplitPath(sub)) base.push_back(std::move(part));
  return base;
}

HKEY NewHandle(OpenKey key) {
  std::uint32_t h = R().nextHandle++;
  R().open[h] = std::move(key);
  return HKEY{h};
}

// Returns the first match, ignoring case; an empty name finds the default value. The pointer is
// valid until `values` changes.
Value* FindValue(Node& n, std::string_view name) {
  for (auto& v : n.values)
    if (com::EqualsNoCase(v.name, name)) return &v;
  return nullptr;
}

// All bits of `right` must be there; sharing just one bit with a combined right is not enough.
bool Wants(REGSAM desired, REGSAM right) { return (desired & right) == right; }

// Runs fn(node) on the key's current contents; caller holds M().
template <typename Fn>
long Read(HKEY key, Fn&& fn) {
  OpenKey k;
  if (!Resolve(key, k)) return ERROR_INVALID_HANDLE;
  Node* n = Walk(Refresh(k.hive).root, k.path);
  // The handle is known but its path is gone, deleted through another handle or by an outside
  // change to the file.
  if (!n) return ERROR_KEY_DELETED;
  return fn(*n);
}

// Runs fn(node, changed) on the key in the freshest copy of its store and saves a change;
// the key must have been opened for setting values. Caller holds M().
template <typename Fn>
long ChangeValues(HKEY key, Fn&& fn) {
  OpenKey k;
  if (!Resolve(key, k)) return ERROR_INVALID_HANDLE;
  if (!Wants(k.access, KEY_SET_VALUE)) return ERROR_ACCESS_DENIED;
  return Mutate(k.hive, [&](Node& root, bool& changed) -> long {
    // The key is looked up inside the callback because Mutate has just replaced the tree.
    Node* n = Walk(root, k.path);
    return n ? fn(*n, changed) : ERROR_KEY_DELETED;
  });
}

}  // namespace

// Open handles are kept. As they hold only a store index and a path, they refer to the same paths
// in the new files from now on.
void SetRegistryLocations(RegistryLocations locations) {
  std::lock_guard lock(M());
  R().locations = std::move(locations);
  R().locationsSet = true;
  R().problems.clear();
  for (auto& h : R().hives) h.loaded = false;
}

std::vector<std::string> TakeRegistryProblems() {
  std::lock_guard lock(M());
  for (int i : {kUser, kMachine}) Refresh(i);  // a store not read yet is read now
  return std::exchange(R().problems, {});
}

RegistryLocations GetRegistryLocations() {
  std::lock_guard lock(M());
  // Called for its side effect: it fills in both default locations if none were set.
  FileOf(kUser);
  return R().locations;
}

long RegOpenKeyEx(HKEY key, std::string_view subKey, DWORD, REGSAM desired, HKEY* result) {
  std::lock_guard lock(M());
  OpenKey base;
  if (!result) return ERROR_INVALID_PARAMETER;
  if (!Resolve(key, base)) return ERROR_INVALID_HANDLE;
  OpenKey target{base.hive, Join(base.path, subKey), desired};
  if (!Walk(Refresh(target.hive).root, target.path)) return ERROR_FILE_NOT_FOUND;
  // Write rights are checked when the key is opened, so a caller learns of a read-only store here
  // and not at its first change. A missing key is reported before that.
  bool writing = desired & (KEY_SET_VALUE | KEY_CREATE_SUB_KEY | 0x00010000 /* DELETE */);
  if (writing && !Writable(target.hive)) return ERROR_ACCESS_DENIED;
  *result = NewHandle(std::move(target));
  return ERROR_SUCCESS;
}

long RegCreateKeyEx(HKEY key, std::string_view subKey, REGSAM desired, HKEY* result,
                    DWORD* disposition) {
  std::lock_guard lock(M());
  OpenKey base;
  if (!result) return ERROR_INVALID_PARAMETER;
  if (!Resolve(key, base)) return ERROR_INVALID_HANDLE;
  OpenKey target{base.hive, Join(base.path, subKey), desired};
  // This first look spares existing keys the lock and the write, and lets them be opened for
  // reading in a read-only store.
  bool existed = Walk(Refresh(target.hive).root, target.path) != nullptr;
  if (!existed) {
    long rc = Mutate(target.hive, [&](Node& root, bool& changed) {
      // Checked again on the fresh tree: another process may have created the key since the first
      // look, and then there is nothing to save.
      changed = Walk(root, target.path) == nullptr;
      Ensure(root, target.path);
      return ERROR_SUCCESS;
    });
    if (rc != ERROR_SUCCESS) return rc;
  } else if ((desired & (KEY_SET_VALUE | KEY_CREATE_SUB_KEY)) && !Writable(target.hive)) {
    return ERROR_ACCESS_DENIED;
  }
  if (disposition) *disposition = existed ? REG_OPENED_EXISTING_KEY : REG_CREATED_NEW_KEY;
  *result = NewHandle(std::move(target));
  return ERROR_SUCCESS;
}

long RegCloseKey(HKEY key) {
  std::lock_guard lock(M());
  // Predefined keys are not in `open`, so closing one succeeds and does nothing. Closing an
  // ordinary handle twice gives ERROR_INVALID_HANDLE.
  if (static_cast<std::uint32_t>(key) >= 0x80000000u) return ERROR_SUCCESS;
  return R().open.erase(static_cast<std::uint32_t>(key)) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

// Without `data` only type and size are reported. With it, `size` must hold the room available and
// receives the size needed, terminator included: "True" needs 5, so a limit of 4 yields
// ERROR_MORE_DATA with *size set to 5, the type filled in and `data` untouched.
long RegQueryValueEx(HKEY key, std::string_view valueName, DWORD* type, std::string* data,
                     DWORD* size) {
  std::lock_guard lock(M());
  return Read(key, [&](Node& n) -> long {
    Value* v = FindValue(n, valueName);
    if (!v) return ERROR_FILE_NOT_FOUND;
    if (type) *type = v->type;
    DWORD needed = DWORD(v->data.size());
    if (data) {
      if (!size) return ERROR_INVALID_PARAMETER;
      if (*size < needed) {
        *size = needed;
        return ERROR_MORE_DATA;
      }
      *data = v->data;
    }
    if (size) *size = needed;
    return ERROR_SUCCESS;
  });
}

long RegSetValueEx(HKEY key, std::string_view valueName, DWORD type, std::string_view data) {
  std::lock_guard lock(M());
  return ChangeValues(key, [&](Node& n, bool& changed) -> long {
    Value* v = FindValue(n, valueName);
    if (!v) {
      n.values.push_back(Value{std::string(valueName), type, std::string(data)});
    } else {
      // Replacing keeps the value's place in the list and the spelling of its name.
      v->type = type;
      v->data = std::string(data);
    }
    changed = true;
    return ERROR_SUCCESS;
  });
}

long RegDeleteValue(HKEY key, std::string_view valueName) {
  std::lock_guard lock(M());
  return ChangeValues(key, [&](Node& n, bool& changed) -> long {
    auto before = n.values.size();
    // Removes all matches, since Parse accepts a file that lists the same name twice.
    std::erase_if(n.values, [&](const Value& v) { return com::EqualsNoCase(v.name, valueName); });
    changed = n.values.size() != before;
    return changed ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
  });
}

namespace {

long DeleteKey(HKEY key, std::string_view subKey, bool tree) {
  std::lock_guard lock(M());
  OpenKey k;
  if (!Resolve(key, k)) return ERROR_INVALID_HANDLE;
  auto path = Join(k.path, subKey);
  if (path.empty()) return ERROR_ACCESS_DENIED;  // a root key cannot go
  return Mutate(k.hive, [&](Node& root, bool& changed) -> long {
    // The parent is needed because the entry is erased from its map. Handles still open on the key
    // or below it stay in the table and answer ERROR_KEY_DELETED until that path exists again.
    std::vector<std::string> parentPath(path.begin(), path.end() - 1);
    Node* parent = Walk(root, parentPath);
    if (!parent) return ERROR_FILE_NOT_FOUND;
    auto it = parent->children.find(Lower(path.back()));
    if (it == parent->children.end()) return ERROR_FILE_NOT_FOUND;
    if (!tree && !it->second.children.empty()) return ERROR_ACCESS_DENIED;
    parent->children.erase(it);
    changed = true;
    return ERROR_SUCCESS;
  });
}

}  // namespace

long RegDeleteKey(HKEY key, std::string_view subKey) { return DeleteKey(key, subKey, false); }

long RegDeleteTree(HKEY key, std::string_view subKey) { return DeleteKey(key, subKey, true); }

// The order is that of the lower-case names, and the index applies to the contents at the time of
// the call. With a, b and c, deleting index 0 and then asking for index 1 gives c and skips b;
// count down, or keep asking for index 0.
long RegEnumKeyEx(HKEY key, DWORD index, std::string& name) {
  std::lock_guard lock(M());
  return Read(key, [&](Node& n) -> long {
    if (index >= n.children.size()) return ERROR_NO_MORE_ITEMS;
    name = std::next(n.children.begin(), std::ptrdiff_t(index))->second.name;
    return ERROR_SUCCESS;
  });
}

// Values come in stored order, with new ones at the end.
long RegEnumValue(HKEY key, DWORD index, std::string& name, DWORD* type, std::string* data) {
  std::lock_guard lock(M());
  return Read(key, [&](Node& n) -> long {
    if (index >= n.values.size()) return ERROR_NO_MORE_ITEMS;
    const Value& v = n.values[index];
    name = v.name;
    if (type) *type = v.type;
    if (data) *data = v.data;
    return ERROR_SUCCESS;
  });
}

long RegQueryInfoKey(HKEY key, DWORD* subKeys, DWORD* values) {
  std::lock_guard lock(M());
  return Read(key, [&](Node& n) -> long {
    if (subKeys) *subKeys = DWORD(n.children.size());
    if (values) *values = DWORD(n.values.size());
    return ERROR_SUCCESS;
  });
}

long RegSetString(HKEY key, std::string_view valueName, std::string_view text) {
  std::string bytes(text);
  // The terminator is part of the stored data; with it, valid UTF-8 text is saved in the readable
  // sz form. No lock is taken here, as RegSetValueEx takes it.
  bytes += '\0';
  return RegSetValueEx(key, valueName, REG_SZ, bytes);
}

long RegSetDword(HKEY key, std::string_view valueName, DWORD value) {
  std::string bytes;
  // Lowest byte first, matching Write and RegGetDword: 10000 is 0x2710 and is stored as 10 27 00
  // 00.
  for (int k = 0; k < 4; ++k) bytes += char((value >> (8 * k)) & 0xFF);
  return RegSetValueEx(key, valueName, REG_DWORD, bytes);
}

// `maxBytes` includes the terminator, so "True" needs at least 5. Missing and oversized values
// both give nullopt. The text is cut at the first NUL; data without one is returned whole.
std::optional<std::string> RegGetString(HKEY key, std::string_view valueName, DWORD maxBytes) {
  std::string data;
  DWORD size = maxBytes;
  if (RegQueryValueEx(key, valueName, nullptr, &data, &size) != ERROR_SUCCESS) return std::nullopt;
  if (auto nul = data.find('\0'); nul != std::string::npos) data.resize(nul);
  return data;
}

std::optional<DWORD> RegGetDword(HKEY key, std::string_view valueName) {
  std::string data;
  // Room for more than four bytes lets a slightly longer value through to the length check below;
  // one above 8 bytes already fails in the query. Both end as nullopt.
  DWORD size = 8, type = 0;
  if (RegQueryValueEx(key, valueName, &type, &data, &size) != ERROR_SUCCESS) return std::nullopt;
  if (type != REG_DWORD || data.size() != 4) return std::nullopt;
  DWORD d = 0;
  for (int i = 3; i >= 0; --i) d = d << 8 | static_cast<unsigned char>(data[std::size_t(i)]);
  return d;
}

}  // namespace win
