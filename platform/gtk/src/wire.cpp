// Encoding of bridge messages: little-endian fixed-width fields, length-prefixed text and
// lists, each message framed by its byte count. Bounds are checked on every read, because a
// web process is less trusted than the host.
#include "wire.h"

#include <cerrno>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace gtk::wire {
namespace {

// Caps a frame at 67,108,864 bytes. ReadMessage checks it before allocating, so a bad length
// cannot demand up to 4 GiB.
constexpr std::uint32_t kMaxFrame = 64u << 20;
constexpr int kMaxDepth = 64;

void PutRaw(std::string& out, const void* p, std::size_t n) {
  out.append(static_cast<const char*>(p), n);
}
// Copies the value as it lies in memory, so the type of v fixes the field's width. Reader::Get
// must name the same type at the same place.
template <class T>
void Put(std::string& out, T v) { PutRaw(out, &v, sizeof v); }
void PutText(std::string& out, const std::string& s) {
  Put<std::uint32_t>(out, static_cast<std::uint32_t>(s.size()));
  out += s;
}

void PutValue(std::string& out, const Value& v) {
  Put(out, v.tag);
  Put(out, v.i);
  Put(out, v.d);
  PutText(out, v.s);
  Put<std::uint32_t>(out, static_cast<std::uint32_t>(v.items.size()));
  for (const Value& item : v.items) PutValue(out, item);
}

// Cursor over one frame body. A failed read clears ok and nothing sets it again, so callers may
// read several fields and test once. at never passes in.size(), which keeps the unsigned
// subtractions below from wrapping.
struct Reader {
  const std::string& in;
  std::size_t at = 0;
  bool ok = true;

  template <class T>
  T Get() {
    T v{};
    if (in.size() - at < sizeof v) { ok = false; return v; }
    std::memcpy(&v, in.data() + at, sizeof v);
    at += sizeof v;
    return v;
  }
  std::string Text() {
    auto n = Get<std::uint32_t>();
    if (!ok || in.size() - at < n) { ok = false; return {}; }
    // The length comes from the prefix, not a terminator, so NUL characters inside the text
    // survive.
    std::string s = in.substr(at, n);
    at += n;
    return s;
  }
  // Runs before the caller sizes its vector: with 44 bytes left, 44 / 22 allows two values, so a
  // count of 3 fails without allocating.
  bool Count(std::uint32_t& n) {
    n = Get<std::uint32_t>();
    // Each value takes at least 22 bytes: a larger count is a lie.
    if (ok && n > (in.size() - at) / 22) ok = false;
    return ok;
  }
  void ValueInto(Value& v, int depth) {
    // Bounds the recursion, since the sender chooses the nesting. Depth 64 is still read; 65
    // fails.
    if (depth > kMaxDepth) { ok = false; return; }
    v.tag = Get<std::uint16_t>();
    v.i = Get<std::int64_t>();
    v.d = Get<double>();
    v.s = Text();
    std::uint32_t n = 0;
    if (!Count(n)) return;
    v.items.resize(n);
    for (Value& item : v.items) {
      ValueInto(item, depth + 1);
      if (!ok) return;
    }
  }
};

bool WriteAll(int fd, const char* p, std::size_t n) {
  while (n > 0) {
    // MSG_NOSIGNAL turns a closed peer into an error return instead of a SIGPIPE. send may take
    // only part of the buffer, hence the loop.
    ssize_t w = ::send(fd, p, n, MSG_NOSIGNAL);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return false;
    p += w;
    n -= static_cast<std::size_t>(w);
  }
  return true;
}

bool ReadAll(int fd, char* p, std::size_t n) {
  while (n > 0) {
    ssize_t r = ::recv(fd, p, n, 0);
    if (r < 0 && errno == EINTR) continue;
    // Zero means the peer closed the stream, even if part of the frame had arrived.
    if (r <= 0) return false;
    p += r;
    n -= static_cast<std::size_t>(r);
  }
  return true;
}

}  // namespace

std::string Encode(const Message& m) {
  std::string out;
  Put<std::uint32_t>(out, 0);  // the frame length, filled in below
  Put(out, static_cast<std::uint8_t>(m.op));
  Put(out, m.nest);
  Put(out, m.page);
  Put(out, m.frame);
  Put(out, m.handle);
  Put(out, m.flags);
  Put(out, m.status);
  Put(out, m.hr);
  PutText(out, m.text);
  PutText(out, m.source);
  PutValue(out, m.value);
  Put<std::uint32_t>(out, static_cast<std::uint32_t>(m.items.size()));
  for (const Value& v : m.items) PutValue(out, v);
  // The length leaves out its own four bytes: a default Message encodes to 79 bytes and stores 75.
  auto len = static_cast<std::uint32_t>(out.size() - 4);
  std::memcpy(out.data(), &len, 4);
  return out;
}

// Expects the body without the length prefix, with fields in Encode's order. On failure out may be
// partly overwritten.
bool Decode(const std::string& bytes, Message& out) {
  Reader r{bytes};
  out.op = static_cast<Op>(r.Get<std::uint8_t>());
  out.nest = r.Get<std::uint32_t>();
  out.page = r.Get<std::uint64_t>();
  out.frame = r.Get<std::uint64_t>();
  out.handle = r.Get<std::uint32_t>();
  out.flags = r.Get<std::uint32_t>();
  out.status = r.Get<std::int32_t>();
  out.hr = r.Get<std::int32_t>();
  out.text = r.Text();
  out.source = r.Text();
  r.ValueInto(out.value, 0);
  std::uint32_t n = 0;
  if (!r.ok || !r.Count(n)) return false;
  out.items.assign(n, Value{});
  for (Value& v : out.items) {
    r.ValueInto(v, 1);
    if (!r.ok) return false;
  }
  // Leftover bytes also make the frame malformed.
  return r.ok && r.at == bytes.size();
}

bool WriteMessage(int fd, const Message& m) {
  std::string bytes = Encode(m);
  return WriteAll(fd, bytes.data(), bytes.size());
}

bool ReadMessage(int fd, Message& out, int timeoutMs, bool* timedOut) {
  if (timedOut) *timedOut = false;
  pollfd p{fd, POLLIN, 0};
  int n;
  // The time-out covers only this wait; once bytes arrive, ReadAll blocks until the frame is
  // complete or the stream fails.
  do n = ::poll(&p, 1, timeoutMs); while (n < 0 && errno == EINTR);
  if (n == 0) {
    if (timedOut) *timedOut = true;
    return false;
  }
  if (n < 0) return false;
  std::uint32_t len = 0;
  if (!ReadAll(fd, reinterpret_cast<char*>(&len), 4) || len > kMaxFrame) return false;
  std::string bytes(len, '\0');
  if (!ReadAll(fd, bytes.data(), len)) return false;
  return Decode(bytes, out);
}

}  // namespace gtk::wire
