// The bridge's wire format: the messages the host and the web-process extension exchange over
// their Unix socket, and the tagged values those messages carry. Shared by both sides, so it
// depends on neither the automation runtime nor WebKit.
//
// Every request carries a nesting id; its reply carries the same id. A side waiting for a reply
// serves the other side's requests in between, on its own stack, which is how a page blocked in
// a call to the host can still run the host's calls into it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace gtk::wire {

// Value tags are the automation kinds (VT_* numbers); arrays and by-reference boxes wrap
// their items.
enum Tag : std::uint16_t {
  kEmpty = 0, kNull = 1, kI2 = 2, kI4 = 3, kR4 = 4, kR8 = 5, kCurrency = 6, kDate = 7,
  kString = 8, kObject = 9, kError = 10, kBool = 11, kI1 = 16, kUI1 = 17, kUI2 = 18,
  kUI4 = 19, kI8 = 20, kUI8 = 21, kInt = 22, kUInt = 23, kArray = 0x2000, kRef = 0x4000,
  kPageObject = 0x1000,  // a script object of the page, by its id in the page's table
};

struct Value {
  std::uint16_t tag = kEmpty;
  std::int64_t i = 0;          // integers, bool, currency (scaled), error code, object handle
  double d = 0;                // reals, dates (OLE day number)
  std::string s;               // text
  std::vector<Value> items;    // array items; the boxed value of a Ref

  static Value Int(std::uint16_t t, std::int64_t v) { Value x; x.tag = t; x.i = v; return x; }
  static Value Real(std::uint16_t t, double v) { Value x; x.tag = t; x.d = v; return x; }
  static Value Text(std::string v) { Value x; x.tag = kString; x.s = std::move(v); return x; }
};

enum class Op : std::uint8_t {
  Hello = 1,       // extension → host: a page exists in this web process (page)
  FrameReady = 2,  // extension → host: window.external installed in a frame (page, frame, text=URI)
  Call = 3,        // extension → host: invoke (handle, text=name, flags, items=args)
  Return = 4,      // host → extension: status, value, items=by-reference results, text=error
  PageCall = 5,    // host → extension: run a page function (page, frame 0=main, text=name, items)
                   // or, with a handle, a member of a page object (flags: DISPATCH_*)
  PageReturn = 6,  // extension → host: status, value, items=by-reference results, text=error
  Release = 7,     // extension → host: a page dropped its proxy of handle (no reply)
  PageRelease = 8, // host → extension: the host dropped page object `handle` (no reply)
  FrameLoaded = 9, // extension → host: an inner frame finished loading (page, frame, text=URI)
  TurnEnd = 10,    // extension → host: the page's scripts that called the host since its last
                   // TurnEnd have given the web process back its loop (page; no reply)
};

// Flags of a Call beyond the automation DISPATCH_* bits: answer "callable" for a member that
// is a method (or takes arguments) instead of reading it.
constexpr std::uint32_t kDescribe = 0x100;

// Status of a Return / PageReturn.
enum Status : std::int32_t {
  kOk = 0,
  kCallable = 1,  // Return to a describing Call: the member is to be called
  kMissing = 2,   // PageReturn: no such page function
  kFailed = 3,    // an error: `hr` and `text` (and `source`) say which
  kCallableProperty = 4,  // Return to a describing Call: a property with arguments, called or read
};

struct Message {
  Op op = Op::Hello;
  std::uint32_t nest = 0;
  std::uint64_t page = 0;
  std::uint64_t frame = 0;
  std::uint32_t handle = 0;
  std::uint32_t flags = 0;
  std::int32_t status = kOk;
  std::int32_t hr = 0;
  std::string text;
  std::string source;
  Value value;
  std::vector<Value> items;
};

std::string Encode(const Message& m);
// False for a malformed frame.
bool Decode(const std::string& bytes, Message& out);

// Whole-frame I/O on a blocking socket. Read waits at most `timeoutMs` (-1: no limit) for the
// frame to begin; false on end of stream, error or time-out (`timedOut` tells which).
bool WriteMessage(int fd, const Message& m);
bool ReadMessage(int fd, Message& out, int timeoutMs, bool* timedOut = nullptr);

}  // namespace gtk::wire
