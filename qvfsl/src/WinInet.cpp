// Reply translation, the last reply and the keep-alive registry.
#include "WinInet.h"

#include <algorithm>
#include <cctype>
#include <map>

#include "FtpConnection.h"
#include "win/errors.h"
#include "win/queue.h"

namespace qvfsl {
namespace {

// Shared state of the reply functions: TranslateFtpReply stores the text here, and the
// GetLastResponse functions and the text of error 12003 read it later. Being thread_local, it must
// be read on the thread that ran the command; another thread sees its own copy, empty at first.
thread_local std::string lastResponse;
// Timer identifier → the connection its ticks go to (no reference held).
thread_local std::map<std::uintptr_t, FtpConnection*> keepAliveSinks;

bool Has(const std::string& text, const char* what) { return text.find(what) != std::string::npos; }

}  // namespace

std::uint32_t FtpResponseToError(const std::string& replyText) {
  // The added blanks let a bare "550" still match "550 ", and the lowering below makes the
  // searches ignore case. A continuation line "550-..." does not match; the closing "550 ..." line
  // does.
  std::string t = " " + replyText + " ";
  std::transform(t.begin(), t.end(), t.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  const bool is550 = Has(t, "550 ");
  if (is550 && (Has(t, "access") || Has(t, "permission")) && Has(t, "denied")) return 5;
  const bool missing = Has(t, "not found") || Has(t, "no such") || Has(t, "cannot find") ||
                       Has(t, "directory name is invalid.");
  // The file test comes before the folder test: "550 No such file or directory." names both and
  // must give 2, while "550 Directory not found." falls through to 3.
  if (is550 && missing && Has(t, "file")) return 2;
  if (is550 && missing && (Has(t, "path") || Has(t, "directory"))) return 3;
  if (!is550 && (Has(t, "421 ") || Has(t, "426 "))) return kInternetConnectionReset;
  if (!is550 && Has(t, "command not understood")) return kInternetForceRetry;
  return kInternetExtendedError;
}

void SetLastResponse(const net::FtpReply& reply) { lastResponse = reply.text; }

std::uint32_t TranslateFtpReply(const net::FtpReply& reply) {
  SetLastResponse(reply);
  const std::uint32_t code = reply.code == 0 ? kInternetCannotConnect : FtpResponseToError(reply.text);
  win::SetLastError(code);
  return code;
}

std::string GetLastResponseText() { return lastResponse; }

std::string LastLineOf(const std::string& text) {
  std::string last;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find("\r\n", start);
    if (end == std::string::npos) end = text.size();
    // Empty lines leave `last` alone. "226 Transfer complete.\r\n\r\n" gives 0 to 22 first, then
    // an empty line at 24, so the first line is the answer.
    if (end > start) last = text.substr(start, end - start);
    start = end + 2;
  }
  return last;
}

std::int32_t CodeOfLine(const std::string& line) {
  const std::string head = line.substr(0, line.find(' '));
  // The whole first word must be digits, so a continuation line such as "250-Listing x" answers 0.
  if (head.empty() || !std::all_of(head.begin(), head.end(), [](unsigned char c) { return std::isdigit(c); }))
    return 0;
  // Nine digits, at most 999999999, fit an int32; a longer run is cut instead of overflowing.
  return static_cast<std::int32_t>(std::stol(head.substr(0, 9)));
}

std::string GetLastResponseLine() { return LastLineOf(lastResponse); }
std::int32_t GetLastResponseCode() { return CodeOfLine(GetLastResponseLine()); }

std::string InternetErrorText(std::uint32_t code) {
  switch (code) {
    case 12002: return "The operation timed out.";
    case kInternetExtendedError: {
      // Trimmed as a copy, since the stored reply is still read by GetLastResponseText.
      std::string reply = lastResponse;
      while (reply.ends_with("\r\n")) reply.resize(reply.size() - 2);
      return reply.empty() ? "An extended error was returned from the server." : reply;
    }
    case 12007: return "The server name or address could not be resolved.";
    case kInternetInvalidOperation: return "The requested operation is invalid.";
    case kInternetCannotConnect: return "A connection with the server could not be established.";
    case 12030: return "The connection with the server was terminated abnormally.";
    case kInternetConnectionReset: return "The connection with the server was reset.";
    case kInternetForceRetry: return "The request must be made again.";
    case kFtpTransferInProgress: return "There is already an FTP request in progress on this session.";
    default: return "An Internet error occurred (" + std::to_string(code) + ").";
  }
}

std::uintptr_t StartKeepAlive(FtpConnection* connection, std::uint32_t intervalMs) {
  // With no window, the ticks arrive through this thread's message loop, so none comes while the
  // thread pumps no messages.
  const std::uintptr_t id = win::SetTimer(win::NullWindow, 0, intervalMs, [](win::HWND, win::UINT, std::uintptr_t timer, win::DWORD) {
    // A tick for a timer whose connection is gone finds no entry and does nothing.
    const auto found = keepAliveSinks.find(timer);
    if (found == keepAliveSinks.end() || !found->second) return;
    try {
      found->second->Callback(SendKeepAlive, 0, 0);
    } catch (...) {
      // A keep-alive reports to no one; the next tick tries again.
    }
  });
  // A zero identifier means no timer was made: nothing is registered, and StopKeepAlive accepts
  // that zero.
  if (id) keepAliveSinks[id] = connection;
  return id;
}

// Must run on the thread that started the timer, because the registry it erases from is per
// thread.
void StopKeepAlive(std::uintptr_t timer) {
  if (!timer) return;
  win::KillTimer(win::NullWindow, timer);
  keepAliveSinks.erase(timer);
}

std::size_t KeepAliveCount() { return keepAliveSinks.size(); }

}  // namespace qvfsl
