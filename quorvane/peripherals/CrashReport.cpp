// The crash-report writer: preparation at installation, then the signal handler's report in
// a fixed buffer with hand-made formatting (no stdio, no allocation, no locks).
#include "peripherals/CrashReport.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <sys/wait.h>
#include <ucontext.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <memory>
#include <vector>

#include "com/convert.h"
#include "win/profile.h"
#include "win/system.h"

namespace quorvane {
namespace {

constexpr const char* kReportName = "ERRORLOG.TXT";
// Put flushes once more than 7168 bytes are pending. At exactly 7168 there are still 8192 - 7168 =
// 1024 bytes free, so a piece can always be copied and the loop in Put always moves on. Raising
// kFlushAt to kBufferSize would let the room reach 0 and the loop hang.
constexpr std::size_t kBufferSize = 8192, kFlushAt = 7168;
// The text of the mappings is cut at this size, with the last byte kept for the terminating NUL.
constexpr std::size_t kMapsSize = 512 * 1024;
// At 8 bytes a word, at most 12288 / 8 = 1536 stack words are looked at.
constexpr std::size_t kStackBytes = 12288;

// Everything the handler reads, prepared at installation.
struct Prepared {
  // The handler names the report relative to this open folder, so a later change of the path or
  // the working directory does not move it.
  int folderFd = -1;
  int reportFd = -1;  // an unnamed file in the folder (O_TMPFILE), linked at the crash; -1: none
  char reportFdPath[64] = {};
  std::string folder, programPath, programName, userName, osName, osVersion, location, reporterPath;
  std::vector<std::string> reporterArgs;
  // These pointers lead into the strings of reporterArgs, so that vector must not change once they
  // are taken.
  std::vector<char*> reporterArgv;
  long processors = 1;
  long timezoneOffset = 0;  // seconds east of UTC
  std::uint64_t addressSpaceMb = 0;
  long pageSize = 4096;
  // Memory of the alternate signal stack. It must live as long as the system has it registered.
  std::vector<char> altStack;
};

// Null until an installation succeeds; WriteCrashReport then answers 0 without touching anything.
// The handler only reads through it.
Prepared* gPrepared = nullptr;
// Lets one report through per installation: WriteCrashReport swaps it to false, so a second thread
// or a second crash gets false and writes nothing into the shared buffers.
std::atomic<bool> gArmed{false};

// ---- the handler's output ----

char gBuffer[kBufferSize];
std::size_t gPending = 0;
int gOut = -1;
// Holds the raw text that the paths in gMappings point into, so it must stay untouched while those
// entries are in use.
char gMaps[kMapsSize];

// Writes out what is pending, going on after a partial write and retrying one broken off by a
// signal. On any other error the remaining bytes are dropped, and gPending is reset all the same
// so that later parts of the report find room again.
void Flush() {
  std::size_t done = 0;
  while (done < gPending) {
    const ssize_t n = ::write(gOut, gBuffer + done, gPending - done);
    if (n <= 0) {
      if (n < 0 && errno == EINTR) continue;
      break;
    }
    done += static_cast<std::size_t>(n);
  }
  gPending = 0;
}

// Copies the text in as many pieces as needed. With an empty buffer, 10000 bytes go in as 8192,
// then a flush, then the remaining 1808. Text stays pending until the next flush, so the report
// needs a final Flush.
void Put(const char* text, std::size_t length) {
  while (length) {
    if (gPending > kFlushAt) Flush();
    const std::size_t room = kBufferSize - gPending;
    const std::size_t take = length < room ? length : room;
    std::memcpy(gBuffer + gPending, text, take);
    gPending += take;
    text += take;
    length -= take;
  }
}
void Put(const char* text) { Put(text, std::strlen(text)); }
void Put(const std::string& text) { Put(text.data(), text.size()); }

// Fills the digits from the right and cuts off higher bits: 0x1234 with 2 digits gives "34". The
// local array limits digits to 17.
void PutHex(std::uint64_t value, int digits) {
  char out[17];
  for (int i = digits - 1; i >= 0; --i) {
    out[i] = "0123456789abcdef"[value & 0xF];
    value >>= 4;
  }
  Put(out, static_cast<std::size_t>(digits));
}

// Builds the digits backwards with the sign last, then copies them in reverse. The sign counts
// towards the width, and width must stay within the 48 characters of out.
void PutDecimal(std::int64_t value, int width = 0, char pad = ' ', bool left = false) {
  char digits[24];
  int n = 0;
  const bool negative = value < 0;
  // Negating the smallest 64-bit number directly would overflow, so 1 is added before and after.
  // For -5: -(-5 + 1) = 4, then 4 + 1 = 5.
  std::uint64_t v = negative ? static_cast<std::uint64_t>(-(value + 1)) + 1 : static_cast<std::uint64_t>(value);
  // The loop runs at least once, so 0 gives one digit.
  do {
    digits[n++] = static_cast<char>('0' + v % 10);
    v /= 10;
  } while (v);
  if (negative) digits[n++] = '-';
  char out[48];
  int length = 0;
  if (!left)
    for (int i = n; i < width; ++i) out[length++] = pad;
  while (n) out[length++] = digits[--n];
  // Left-aligned output is filled with spaces whatever pad says, since zeros after a number would
  // change its value.
  if (left)
    while (length < width) out[length++] = ' ';
  Put(out, static_cast<std::size_t>(length));
}

// "month/day/year hh:mm:ss" in local time, seconds in steps of two.
void PutTime(std::int64_t seconds) {
  seconds += gPrepared->timezoneOffset;
  std::int64_t days = seconds / 86400, rest = seconds % 86400;
  // Division rounds towards zero, so times before 1970 leave a negative rest. For -1 second the
  // rest becomes 86399 and the day -1, the last second of the day before the epoch.
  if (rest < 0) {
    rest += 86400;
    --days;
  }
  int year = 0, month = 0, day = 0;
  com::CivilFromDays(days, year, month, day);
  PutDecimal(month);
  Put("/");
  PutDecimal(day);
  Put("/");
  PutDecimal(year);
  Put(" ");
  PutDecimal(rest / 3600, 2, '0');
  Put(":");
  PutDecimal(rest / 60 % 60, 2, '0');
  Put(":");
  // The & applies after the %, clearing the lowest bit of the seconds: 37 is shown as 36.
  PutDecimal(rest % 60 & ~1, 2, '0');
}

// ---- the process's mappings, read from /proc at the crash ----

struct Mapping {
  // The end is exclusive: an address equal to it belongs to the next mapping, if there is one.
  std::uint64_t start = 0, end = 0, offset = 0;
  bool readable = false, executable = false;
  const char* path = nullptr;  // inside gMaps, NUL-terminated; null for anonymous memory
};
// The table is static because the handler allocates nothing. Mappings beyond 4096 are left out,
// and their addresses then count as unreadable.
constexpr std::size_t kMaxMappings = 4096;
Mapping gMappings[kMaxMappings];
std::size_t gMappingCount = 0;

// Reads lower-case hex digits and leaves p on the first other character, so the caller can go on
// from there. Without a digit it gives 0 and p does not move.
std::uint64_t ParseHex(const char*& p) {
  std::uint64_t v = 0;
  for (;; ++p) {
    const char c = *p;
    if (c >= '0' && c <= '9') v = v * 16 + static_cast<std::uint64_t>(c - '0');
    else if (c >= 'a' && c <= 'f') v = v * 16 + static_cast<std::uint64_t>(c - 'a' + 10);
    else return v;
  }
}

// Fills the table from one reading of the maps file. A line such as "1000-3000 r-xp 00000200 08:01
// 42 /lib/x.so" gives start 0x1000, end 0x3000, offset 0x200, readable and executable, and the
// path. If the file cannot be opened the table stays empty, and later lookups find nothing.
void ReadMappings() {
  gMappingCount = 0;
  const int fd = ::open("/proc/self/maps", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return;
  std::size_t length = 0;
  for (;;) {
    const ssize_t n = ::read(fd, gMaps + length, kMapsSize - 1 - length);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    length += static_cast<std::size_t>(n);
    if (length >= kMapsSize - 1) break;
  }
  ::close(fd);
  gMaps[length] = '\0';
  char* line = gMaps;
  while (*line && gMappingCount < kMaxMappings) {
    char* end = std::strchr(line, '\n');
    // Ending the line here also ends the path, which is used in place and not copied.
    if (end) *end = '\0';
    Mapping m;
    const char* p = line;
    m.start = ParseHex(p);
    if (*p == '-') ++p;
    m.end = ParseHex(p);
    while (*p == ' ') ++p;
    // The permissions are four characters such as "r-xp": the first is for reading, the third for
    // executing.
    m.readable = p[0] == 'r';
    m.executable = p[2] == 'x';
    while (*p && *p != ' ') ++p;
    while (*p == ' ') ++p;
    m.offset = ParseHex(p);
    // Device and inode, then the path.
    for (int field = 0; field < 2; ++field) {
      while (*p == ' ') ++p;
      while (*p && *p != ' ') ++p;
    }
    while (*p == ' ') ++p;
    // Names in brackets such as "[stack]" do not start with a slash, so those mappings stay
    // without a path, like anonymous memory.
    if (*p == '/') m.path = p;
    gMappings[gMappingCount++] = m;
    if (!end) break;
    line = end + 1;
  }
}

// Answers from the table, so ReadMappings must have run first. Null means that the address lies in
// no recorded mapping.
const Mapping* MappingOf(std::uint64_t address) {
  for (std::size_t i = 0; i < gMappingCount; ++i)
    if (address >= gMappings[i].start && address < gMappings[i].end) return &gMappings[i];
  return nullptr;
}

// The whole range must lie in a single mapping; one that runs over into a neighbour counts as
// unreadable. The dumps ask this before they read memory, because a fault inside the handler would
// end the report.
bool Readable(std::uint64_t address, std::size_t length) {
  const Mapping* m = MappingOf(address);
  return m && m->readable && address + length <= m->end;
}

const char* FileNameOf(const char* path) {
  const char* slash = std::strrchr(path, '/');
  return slash ? slash + 1 : path;
}

// The first mapping of the file holding `address`, which carries the file's load base.
const Mapping* ModuleBaseOf(const char* path) {
  // The maps file lists addresses in rising order, so the first match is the file's lowest
  // mapping.
  for (std::size_t i = 0; i < gMappingCount; ++i)
    if (gMappings[i].path && std::strcmp(gMappings[i].path, path) == 0) return &gMappings[i];
  return nullptr;
}

// ---- the parts of the report ----

struct Fault {
  std::uint32_t code;
  const char* description;
};

// Turns a signal and its detail code into a code and text in the style of Windows exceptions.
// SIGABRT is installed below but has no case of its own, so it is reported as unknown with code 0.
Fault Describe(int signal, int code) {
  switch (signal) {
    case SIGSEGV: return {0xC0000005u, "an Access Violation"};
    case SIGILL: return {0xC000001Du, "an Illegal Instruction"};
    case SIGTRAP: return {0x80000003u, "a Breakpoint"};
    // Only a misaligned address is told apart; any other bus error is reported as an in-page
    // error.
    case SIGBUS: return code == BUS_ADRALN ? Fault{0x80000002u, "a Datatype Misalignment"} : Fault{0xC0000006u, "an In Page Error"};
    case SIGFPE:
      switch (code) {
        case FPE_INTDIV: return {0xC0000094u, "an Integer Divide by Zero"};
        case FPE_INTOVF: return {0xC0000095u, "an Integer Overflow"};
        case FPE_FLTDIV: return {0xC000008Eu, "a Float Divide by Zero"};
        case FPE_FLTOVF: return {0xC0000091u, "a Float Overflow"};
        case FPE_FLTUND: return {0xC0000093u, "a Float Underflow"};
        case FPE_FLTRES: return {0xC000008Fu, "a Float Inexact Result"};
        case FPE_FLTINV: return {0xC0000090u, "a Float Invalid Operation"};
        case FPE_FLTSUB: return {0xC000008Cu, "a Array Bounds Exceeded"};
        default: return {0xC0000090u, "a Float Invalid Operation"};
      }
    default: return {0, "an Unknown exception type"};
  }
}

struct Registers {
  // False means that the processor or a missing context gave no registers. All values are then 0,
  // and the parts below rely on that.
  bool known = false;
  std::uint64_t ip = 0, sp = 0, rdi = 0, rsi = 0, rax = 0, rbx = 0, rcx = 0, rdx = 0, rbp = 0, flags = 0, error = 0;
  std::uint32_t cs = 0, ss = 0;
};

Registers RegistersOf(const void* context) {
  Registers r;
#if defined(__x86_64__)
  if (!context) return r;
  const auto* uc = static_cast<const ucontext_t*>(context);
  const greg_t* g = uc->uc_mcontext.gregs;
  r.known = true;
  r.ip = static_cast<std::uint64_t>(g[REG_RIP]);
  r.sp = static_cast<std::uint64_t>(g[REG_RSP]);
  r.rdi = static_cast<std::uint64_t>(g[REG_RDI]);
  r.rsi = static_cast<std::uint64_t>(g[REG_RSI]);
  r.rax = static_cast<std::uint64_t>(g[REG_RAX]);
  r.rbx = static_cast<std::uint64_t>(g[REG_RBX]);
  r.rcx = static_cast<std::uint64_t>(g[REG_RCX]);
  r.rdx = static_cast<std::uint64_t>(g[REG_RDX]);
  r.rbp = static_cast<std::uint64_t>(g[REG_RBP]);
  r.flags = static_cast<std::uint64_t>(g[REG_EFL]);
  r.error = static_cast<std::uint64_t>(g[REG_ERR]);
  // One 64-bit field packs four 16-bit selectors: CS in the lowest 16 bits, SS in the highest.
  const auto segments = static_cast<std::uint64_t>(g[REG_CSGSFS]);
  r.cs = static_cast<std::uint32_t>(segments & 0xFFFF);
  r.ss = static_cast<std::uint32_t>((segments >> 48) & 0xFFFF);
#else
  (void)context;
#endif
  return r;
}

// A value from /proc/meminfo in kilobytes; 0 when missing.
std::uint64_t MemInfo(const char* text, const char* key) {
  // Finds the key anywhere in the text, skips the colon and blanks, and reads the digits:
  // "MemTotal:   16384 kB" gives 16384.
  const char* at = std::strstr(text, key);
  if (!at) return 0;
  at += std::strlen(key);
  while (*at == ' ' || *at == ':') ++at;
  std::uint64_t v = 0;
  while (*at >= '0' && *at <= '9') v = v * 10 + static_cast<std::uint64_t>(*at++ - '0');
  return v;
}

// Reads a small /proc file into `buffer`; its length.
std::size_t ReadSmall(const char* path, char* buffer, std::size_t size) {
  const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  // The buffer is not touched when the file cannot be opened, so callers must pass one that
  // already holds a terminated text. The static buffers in PutMachine start zeroed for this.
  if (fd < 0) return 0;
  std::size_t length = 0;
  for (;;) {
    const ssize_t n = ::read(fd, buffer + length, size - 1 - length);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    length += static_cast<std::size_t>(n);
    if (length >= size - 1) break;
  }
  ::close(fd);
  buffer[length] = '\0';
  return length;
}

// Rounds up, so any memory at all shows as at least 1: 1024 kB gives 1 and 1025 kB gives 2.
std::int64_t Megabytes(std::uint64_t kilobytes) { return static_cast<std::int64_t>((kilobytes + 1023) / 1024); }

void PutMachine() {
  timespec now{};
  Put("Error occurred at ");
  if (::clock_gettime(CLOCK_REALTIME, &now) == 0) PutTime(now.tv_sec);
  Put(".\r\n");
  Put(gPrepared->programPath);
  Put(", run by ");
  Put(gPrepared->userName);
  Put(".\r\nOperating system:  ");
  Put(gPrepared->osName);
  Put(" (");
  Put(gPrepared->osVersion);
  Put(").\r\n");
  PutDecimal(gPrepared->processors);
#if defined(__x86_64__)
  Put(" processor(s), type 8664.\r\n");
#else
  Put(" processor(s), type 0.\r\n");
#endif
  // Static, so that 8 kB are not taken from the handler's limited stack.
  static char meminfo[8192];
  ReadSmall("/proc/meminfo", meminfo, sizeof meminfo);
  const std::uint64_t total = MemInfo(meminfo, "MemTotal"), available = MemInfo(meminfo, "MemAvailable");
  const std::uint64_t swap = MemInfo(meminfo, "SwapTotal"), swapFree = MemInfo(meminfo, "SwapFree");
  static char statm[256];
  ReadSmall("/proc/self/statm", statm, sizeof statm);
  // The first number in statm is the whole size of the process in pages. With pages of 4096 bytes,
  // 1000 pages make 4000 kB.
  std::uint64_t pages = 0;
  for (const char* p = statm; *p >= '0' && *p <= '9'; ++p) pages = pages * 10 + static_cast<std::uint64_t>(*p - '0');
  const std::uint64_t usedKb = pages * static_cast<std::uint64_t>(gPrepared->pageSize) / 1024;
  const std::uint64_t spaceKb = gPrepared->addressSpaceMb * 1024;
  // Guards the division when the total could not be read. With 16000 kB in all and 4000 available,
  // the result is 12000 * 100 / 16000 = 75.
  PutDecimal(total ? static_cast<std::int64_t>((total - available) * 100 / total) : 0);
  Put("% memory in use.\r\n");
  // The values and the labels below are matched by position, so both lists must keep the same
  // order and length. The last value is held at 0 because the unsigned subtraction would wrap if
  // more were used than the limit allows.
  const std::int64_t sizes[] = {Megabytes(total), Megabytes(available), Megabytes(swap), Megabytes(swapFree),
                                Megabytes(spaceKb), Megabytes(spaceKb > usedKb ? spaceKb - usedKb : 0)};
  const char* labels[] = {" MBytes physical memory.\r\n", " MBytes physical memory free.\r\n",
                          " MBytes paging file.\r\n", " MBytes paging file free.\r\n",
                          " MBytes user address space.\r\n", " MBytes user address space free.\r\n"};
  for (int i = 0; i < 6; ++i) {
    PutDecimal(sizes[i]);
    Put(labels[i]);
  }
}

void PutRegisters(const Registers& r) {
  Put("\r\nContext:\r\n");
  if (!r.known) {
    Put("(not recorded on this processor)\r\n");
    return;
  }
  // The general registers with all 64 bits; the flags (whose upper half is reserved) and the
  // segment selectors in 8 digits.
  auto reg = [](const char* label, std::uint64_t value, int digits = 16) {
    Put(label);
    Put("0x");
    PutHex(value, digits);
  };
  reg("RDI:    ", r.rdi), reg("  RSI: ", r.rsi), reg("  RAX:   ", r.rax), Put("\r\n");
  reg("RBX:    ", r.rbx), reg("  RCX: ", r.rcx), reg("  RDX:   ", r.rdx), Put("\r\n");
  reg("RIP:    ", r.ip), reg("  RBP: ", r.rbp), reg("  SegCs: ", r.cs, 8), Put("\r\n");
  reg("EFlags: ", r.flags & 0xFFFFFFFFu, 8), reg("  RSP: ", r.sp), reg("  SegSs: ", r.ss, 8), Put("\r\n");
}

void PutCodeBytes(std::uint64_t ip) {
  Put("\r\nBytes at CS:EIP:\r\n");
  for (std::uint64_t i = 0; i < 16; ++i) {
    if (Readable(ip + i, 1)) {
      PutHex(*reinterpret_cast<const volatile std::uint8_t*>(ip + i), 2);
      Put(" ");
    } else {
      Put("?? ");
    }
  }
}

// The stack's words that are addresses in code: a backtrace without any of the data.
void PutStack(std::uint64_t sp) {
  Put("\r\n\r\nStack:\r\n");
  // A stack pointer outside any mapping, such as the 0 of a missing context, ends this part with a
  // message instead of a fault.
  const Mapping* stack = MappingOf(sp);
  if (!stack || !stack->readable) {
    Put("Exception encountered during stack dump.\r\n");
    return;
  }
  std::uint64_t end = sp + kStackBytes;
  if (end > stack->end) end = stack->end;
  // Starts at the word boundary at or below sp, so 0x101c becomes 0x1018, and stops while a full
  // word still fits before the end.
  for (std::uint64_t at = sp & ~std::uint64_t{7}; at + 8 <= end; at += 8) {
    const std::uint64_t word = *reinterpret_cast<const volatile std::uint64_t*>(at);
    const Mapping* code = MappingOf(word);
    // Keeps words that point into executable memory backed by a file. These include return
    // addresses, but leftovers of finished calls can match too, so the list shows candidates and
    // not an exact call chain.
    if (!code || !code->executable || !code->path) continue;
    const Mapping* base = ModuleBaseOf(code->path);
    Put("0x");
    PutHex(at, 16);
    Put(": ");
    PutHex(word, 16);
    Put(" ");
    Put(FileNameOf(code->path));
    Put("+0x");
    // The offset counts from the file's first mapping, not from the code's own: a word 0x402345 in
    // a file based at 0x400000 prints as 00002345.
    PutHex(word - (base ? base->start : code->start), 8);
    Put("\r\n");
  }
  Put("\r\n");
}

void PutModules() {
  int number = 1;
  for (std::size_t i = 0; i < gMappingCount; ++i) {
    const Mapping& m = gMappings[i];
    // A file usually has several mappings. Only its first one, and only if it starts at file
    // offset 0, passes, so each module is listed once.
    if (!m.path || m.offset != 0 || ModuleBaseOf(m.path) != &m) continue;
    // Only loaded images: an ELF header at the base.
    if (!m.readable || !Readable(m.start, 4) || std::memcmp(reinterpret_cast<const void*>(m.start), "\x7f" "ELF", 4) != 0)
      continue;
    // The size runs to the end of the file's last mapping, gaps included: parts at
    // 0x400000-0x401000 and 0x403000-0x405000 give 0x5000.
    std::uint64_t last = m.end;
    for (std::size_t j = i + 1; j < gMappingCount; ++j)
      if (gMappings[j].path && std::strcmp(gMappings[j].path, m.path) == 0) last = gMappings[j].end;
    struct stat info{};
    // The file may have gone since it was loaded; its size is then 0 and its time is left blank.
    const bool stated = ::stat(m.path, &info) == 0;
    Put("Module ");
    PutDecimal(number++);
    Put("\r\n");
    Put(m.path);
    Put("\r\nImage Base: 0x");
    PutHex(m.start, 16);
    Put("  Image Size: 0x");
    PutHex(last - m.start, 8);
    Put("\r\nChecksum:   0x00000000  Time Stamp: 0x00000000\r\nFile Size:  ");
    PutDecimal(stated ? static_cast<std::int64_t>(info.st_size) : 0, 10, ' ', true);
    Put("  File Time:  ");
    if (stated) PutTime(info.st_mtim.tv_sec);
    Put("\r\nVersion Information:\r\n   Company:    \r\n   Product:    \r\n   FileDesc:   \r\n"
        "   FileVer:    0.0.0.0\r\n   ProdVer:    0.0.0.0\r\n\r\n");
  }
}

// Gives the report its name in the folder; the descriptor to write to, or -1.
int OpenReport() {
  // Any earlier report is removed first, because neither linkat nor the exclusive open below
  // replaces an existing name.
  Prepared& p = *gPrepared;
  ::unlinkat(p.folderFd, kReportName, 0);
  // Following the link under /proc gives the unnamed file a name. If there is no such file or the
  // link fails, the report is created in the ordinary way.
  if (p.reportFd >= 0 && ::linkat(AT_FDCWD, p.reportFdPath, p.folderFd, kReportName, AT_SYMLINK_FOLLOW) == 0)
    return p.reportFd;
  return ::openat(p.folderFd, kReportName, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
}

// The folder for the report as a descriptor, or -1: a real folder (not a link) whose files no
// one else can replace; `userOnly` also wants it the user's own and closed to others.
int OpenReportFolder(const std::string& folder, bool userOnly) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat info{};
  // The check is made on the opened descriptor, so it concerns the very folder that is used later.
  // For the user's own folder mode 0700 passes and 0750 does not; for the program's folder 0755
  // passes and 0775 does not.
  const bool fit = ::fstat(fd, &info) == 0 &&
                   (userOnly ? info.st_uid == ::geteuid() && !(info.st_mode & 0077) : !(info.st_mode & 0022));
  if (fit) return fd;
  ::close(fd);
  return -1;
}

// Answers 1 only when the reporter's program has really started. The pipe tells: it closes by
// itself on a successful exec, so the parent reads its end, while a failed exec sends an error
// number.
int StartReporter() {
  Prepared& p = *gPrepared;
  if (p.reporterArgv.empty() || ::access(p.reporterPath.c_str(), X_OK) != 0) return 0;
  int ready[2];
  if (::pipe2(ready, O_CLOEXEC) != 0) return 0;
  const pid_t child = ::fork();
  if (child < 0) {
    ::close(ready[0]);
    ::close(ready[1]);
    return 0;
  }
  if (child == 0) {
    ::close(ready[0]);
    // No handle of the program reaches the reporter; it inherits the environment (its display).
    const unsigned keep = static_cast<unsigned>(ready[1]);
    // With the pipe on 7, this closes 3 to 6 and the next call everything from 8 up. The test
    // avoids the backward range 3 to 2 when the pipe is on 3. Descriptors 0 to 2 stay open.
    if (keep > 3) ::close_range(3, keep - 1, 0);
    ::close_range(keep + 1, ~0u, 0);
    ::execve(p.reporterPath.c_str(), p.reporterArgv.data(), environ);
    // Saved at once, before another call can change errno.
    const int error = errno;
    (void)!::write(ready[1], &error, sizeof error);
    ::_exit(127);
  }
  ::close(ready[1]);
  // The parent's write end was closed just above; were it still open, the read would never see the
  // end of the pipe.
  int error = 0;
  ssize_t n;
  do n = ::read(ready[0], &error, sizeof error);
  while (n < 0 && errno == EINTR);
  ::close(ready[0]);
  return n == 0 ? 1 : 0;  // nothing read: the reporter's program is running
}

// With the reporter running, the process ends with 128 plus the signal, 139 for SIGSEGV. Otherwise
// the default action is restored and the signal raised again; it is blocked while this handler
// runs, so it is delivered on return.
void Handler(int signal, siginfo_t* info, void* context) {
  const int verdict = WriteCrashReport(signal, info, context);
  if (verdict == 1) ::_exit(128 + signal);  // the crash is never reported as success
  // The system's own crash handling (a core dump) takes over.
  ::signal(signal, SIG_DFL);
  ::raise(signal);
}

}  // namespace

int WriteCrashReport(int signal, const siginfo_t* info, const void* context) {
  // The exchange tests and disarms in one step, so of two threads crashing together only one goes
  // on to the shared buffers.
  if (!gPrepared || !gArmed.exchange(false)) return 0;
  Prepared& p = *gPrepared;
  gOut = OpenReport();
  if (gOut < 0) {
    static const char message[] = "Error creating exception report\r\n";
    (void)!::write(2, message, sizeof message - 1);
    return 0;
  }
  gPending = 0;
  // Must come before the first lookup of an address: the module name, the code bytes, the stack
  // and the module list all use the table.
  ReadMappings();
  const Registers r = RegistersOf(context);
  const Fault fault = Describe(signal, info ? info->si_code : 0);
  const Mapping* faultModule = r.known ? MappingOf(r.ip) : nullptr;

  Put(p.programName);
  Put(" caused ");
  Put(fault.description);
  Put(" (0x");
  PutHex(fault.code, 8);
  Put(") \r\nin module ");
  // "Unknown" also covers an instruction pointer in memory that no file backs, such as generated
  // code.
  Put(faultModule && faultModule->path ? FileNameOf(faultModule->path) : "Unknown");
  Put(" at ");
  PutHex(r.cs, 4);
  Put(":");
  PutHex(r.ip, 16);
  Put(".\r\n\r\nException handler called in ");
  Put(p.location);
  Put(".\r\n");
  PutMachine();
  if (signal == SIGSEGV && info) {
    // Bit 1 of the x86 page-fault error code is set for a write. Without a context the error is 0,
    // so the text says "Read from".
    Put((r.error & 2) ? "Write to" : "Read from");
    Put(" location ");
    PutHex(reinterpret_cast<std::uint64_t>(info->si_addr), 16);
    Put(" caused an access violation.\r\n");
  }
  PutRegisters(r);
  // Without a context both addresses are 0: no code bytes can be read there, nor a stack.
  PutCodeBytes(r.ip);
  PutStack(r.sp);
  PutModules();
  Put("\r\n===== [end of ");
  Put(kReportName);
  Put("] =====\r\n");
  // The last part of the report is still in the buffer and must be written before the file is
  // synced and closed.
  Flush();
  ::fsync(gOut);
  ::close(gOut);
  gOut = -1;
  // Started last, so that the reporter finds a complete, closed file in the folder it gets as an
  // argument.
  return StartReporter();
}

// The folder ends with a slash, so a file name can be appended directly. It is empty before a
// successful installation.
std::string CrashReportFolder() { return gPrepared ? gPrepared->folder : std::string(); }

// Does all the work that the handler must not do: allocating, formatting and looking up names.
// Everything goes into a new Prepared first, so a return of false leaves an earlier installation
// and the signal handlers as they were.
bool InstallCrashReportWriter(const CrashReportOptions& options) {
  auto prepared = std::make_unique<Prepared>();
  Prepared& p = *prepared;
  p.programPath = options.programPath.empty() ? std::string("Unknown") : options.programPath;
  const auto slash = p.programPath.rfind('/');
  // Keeps the final slash: "/opt/app/main.bin" splits into the folder "/opt/app/" and the name
  // "main.bin", which the next lines shorten to "main".
  const std::string programFolder = slash == std::string::npos ? std::string() : p.programPath.substr(0, slash + 1);
  p.programName = slash == std::string::npos ? p.programPath : p.programPath.substr(slash + 1);
  // Only the last extension goes, and a leading dot is no extension, so ".tool" stays whole.
  if (const auto dot = p.programName.rfind('.'); dot != std::string::npos && dot > 0) p.programName.erase(dot);

  std::string folder = options.reportFolder;
  if (folder.empty()) {
    std::string data;
    if (com::Succeeded(win::SHGetFolderPath(win::NullWindow, win::CSIDL_LOCAL_APPDATA | win::CSIDL_FLAG_CREATE, data)))
      folder = data + "/qvdmp";
  }
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  if (!folder.empty()) {
    ::mkdir(folder.c_str(), 0700);
    // The result of mkdir is not looked at because the folder may already exist; this check
    // decides whether it can be used.
    p.folderFd = OpenReportFolder(folder, true);
  }
  if (p.folderFd >= 0) {
    p.folder = folder + "/";
  } else if (!programFolder.empty() && (p.folderFd = OpenReportFolder(programFolder, false)) >= 0) {
    // No folder of the user's own: the report goes beside the program, as a file only its user
    // may read.
    p.folder = programFolder;
  } else {
    return false;
  }
  // Made now, so a crash has only to link it. Some file systems do not support unnamed files;
  // reportFd is then -1 and OpenReport creates the file.
  p.reportFd = ::openat(p.folderFd, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
  if (p.reportFd >= 0) std::snprintf(p.reportFdPath, sizeof p.reportFdPath, "/proc/self/fd/%d", p.reportFd);

  // The name is read with room for 197 characters, its end included: a longer one is none.
  constexpr std::size_t kUserNameRoom = 197;
  if (!win::GetUserName(p.userName) || p.userName.empty() || p.userName.size() >= kUserNameRoom) p.userName = "Unknown";
  utsname names{};
  if (::uname(&names) == 0) p.osVersion = names.release;
  std::ifstream release("/etc/os-release");
  for (std::string line; std::getline(release, line);)
    if (line.starts_with("PRETTY_NAME=")) {
      // 12 is the length of "PRETTY_NAME=". The next line takes off the surrounding quotes, if
      // any.
      p.osName = line.substr(12);
      if (p.osName.size() >= 2 && p.osName.front() == '"') p.osName = p.osName.substr(1, p.osName.size() - 2);
    }
  if (p.osName.empty()) p.osName = names.sysname[0] ? names.sysname : "unknown system";
  p.processors = ::sysconf(_SC_NPROCESSORS_ONLN);
  p.pageSize = ::sysconf(_SC_PAGESIZE);
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  // The offset is worked out here because localtime_r is not among the functions a signal handler
  // may call. PutTime applies this one offset to all times, file times included.
  if (::localtime_r(&now, &local)) p.timezoneOffset = local.tm_gmtoff;
  rlimit space{};
  constexpr std::uint64_t kUserSpaceMb = std::uint64_t{128} * 1024 * 1024;  // 128 TB on x86-64
  // A limit set on the process counts in place of the full user space; it is given in bytes and
  // kept in megabytes.
  p.addressSpaceMb = ::getrlimit(RLIMIT_AS, &space) == 0 && space.rlim_cur != RLIM_INFINITY
                         ? static_cast<std::uint64_t>(space.rlim_cur) / (1024 * 1024)
                         : kUserSpaceMb;
  p.location = options.location;

  // The reporter gets three arguments, each whole: no command line to split or to overflow.
  p.reporterPath = programFolder + "qvdmp";
  std::string name, version;
  if (!options.iniPath.empty()) {
    name = win::GetPrivateProfileString("Application", "Name", "", 1024, options.iniPath);
    version = win::GetPrivateProfileString("Application", "Version", "", 1024, options.iniPath);
  }
  // The first entry is the program's own path by convention, followed by the three arguments.
  // Without an ini file the name and version are empty and their argument is a single space.
  p.reporterArgs = {p.reporterPath, p.programPath, name + " " + version, p.folder};
  // Pointers are taken only after the vector is complete, since a growing vector could move the
  // strings. execve needs the null pointer at the end.
  for (std::string& arg : p.reporterArgs) p.reporterArgv.push_back(arg.data());
  p.reporterArgv.push_back(nullptr);

  // After a stack overflow the normal stack has no room for a handler, so SA_ONSTACK below runs it
  // on this memory. sigaltstack applies to the calling thread only.
  p.altStack.resize(64 * 1024);
  stack_t alternate{};
  alternate.ss_sp = p.altStack.data();
  alternate.ss_size = p.altStack.size();
  ::sigaltstack(&alternate, nullptr);

  // The old data goes only after the new alternate stack has been registered above, because it
  // owns the memory of the previous one.
  delete gPrepared;
  gPrepared = prepared.release();
  // Set after gPrepared and before the handlers are installed, so a first signal finds both the
  // data and the permission to write.
  gArmed = true;
  struct sigaction action{};
  action.sa_sigaction = &Handler;
  // SA_SIGINFO brings the fault details and the registers. SA_RESETHAND puts the default action
  // back on entry, so the same fault inside the handler ends the process instead of entering it
  // again.
  action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_RESETHAND;
  sigemptyset(&action.sa_mask);
  for (int signal : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) ::sigaction(signal, &action, nullptr);
  return true;
}

}  // namespace quorvane
