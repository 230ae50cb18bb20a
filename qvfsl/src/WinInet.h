// The library's FTP procedures: a server's reply turned into a system error number, the
// thread's last reply, the Internet error texts, the status sink members and the keep-alive
// registry of the connections' timers.
#pragma once

#include <cstdint>
#include <string>

#include "net/ftp.h"

namespace qvfsl {

class FtpConnection;

// The status codes an FTP object's `Callback` receives; SendKeepAlive is the library's own tick.
enum InternetStatus : std::int32_t {
  SendKeepAlive = -1, ResolvingName = 10, NameResolved = 11, ConnectingToServer = 20, ConnectedToServer = 21,
  SendingRequest = 30, RequestSent = 31, ReceivingResponse = 40, ResponseReceived = 41, PreFetch = 43,
  ClosingConnection = 50, ConnectionClosed = 51, HandleCreated = 60, HandleClosing = 70, DetectingProxy = 80,
  RequestComplete = 100, Redirecting = 110, IntermediateResponse = 120, UserInputRequired = 140, StateChange = 200,
};
enum InternetOpenMethods : std::int32_t { OpenPreConfig = 0, OpenDirect = 1, OpenProxy = 3 };

// Internet error numbers the FTP side reports.
inline constexpr std::uint32_t kInternetExtendedError = 12003;
inline constexpr std::uint32_t kInternetCannotConnect = 12029;
inline constexpr std::uint32_t kInternetConnectionReset = 12031;
inline constexpr std::uint32_t kInternetForceRetry = 12032;
inline constexpr std::uint32_t kInternetInvalidOperation = 12016;
inline constexpr std::uint32_t kFtpTransferInProgress = 12110;

// The system error number a reply stands for: 5 for a refusal, 2 or 3 for a missing file or
// folder, 12031 for a dropped connection (421, 426), 12032 for a command the server did not
// understand, else 12003 (whose text is the reply itself).
std::uint32_t FtpResponseToError(const std::string& replyText);

// Keeps `reply` as the thread's last reply and sets the thread's last error to what it stands
// for (12029 when no connection could be made); answers that number.
std::uint32_t TranslateFtpReply(const net::FtpReply& reply);
void SetLastResponse(const net::FtpReply& reply);
std::string GetLastResponseText();
// The last line of the last reply that is not empty, and the number it starts with (0: none).
std::string GetLastResponseLine();
std::int32_t GetLastResponseCode();
std::string LastLineOf(const std::string& text);
std::int32_t CodeOfLine(const std::string& line);

// The text of an Internet error number (12000 to 12199); 12003 reads the thread's last reply.
std::string InternetErrorText(std::uint32_t code);

// Starts a thread timer that sends `connection` a SendKeepAlive tick every `intervalMs`; the
// registry holds no reference, so the connection stops its timer before it goes.
std::uintptr_t StartKeepAlive(FtpConnection* connection, std::uint32_t intervalMs);
void StopKeepAlive(std::uintptr_t timer);
// The number of this thread's running keep-alive timers.
std::size_t KeepAliveCount();

}  // namespace qvfsl
