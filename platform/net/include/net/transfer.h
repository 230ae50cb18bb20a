// HTTP(S) and FTP transfers over libcurl, in the two shapes the callers need: a whole
// request with its answer (the XML HTTP object, uploads), and a request read piece by piece
// the way WinINet's open-URL/read-file pair works (the add-in engine's downloads).
// Failures throw NetError; an HTTP status of any value is an answer, not a failure.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace net {

// How a session reaches the network (WinINet's access types).
enum class AccessType : int { Preconfig = 0, Direct = 1, Proxy = 3 };

using Headers = std::vector<std::pair<std::string, std::string>>;

struct TransferOptions {
  std::string agent;                      // User-Agent; empty sends none
  AccessType access = AccessType::Preconfig;  // Preconfig: the environment's *_proxy settings
  std::string proxy;   // for Proxy: "host:port" or "http=http://host:port https=…" (WinINet list)
  std::string bypass;  // hosts that skip the proxy: "<local>;*.example.org;10.*"
  std::string proxyUser, proxyPassword;
  std::string user, password;             // login when the URL carries none
  std::chrono::milliseconds connectTimeout{0};  // name resolution and connect; 0: library default
  std::chrono::milliseconds receiveTimeout{0};  // longest silence while sending or receiving
  bool ftpPassive = true;
  bool followRedirects = true;  // false: a redirect is the answer, its status the request's
  const std::atomic<bool>* cancel = nullptr;    // set to end a running transfer
};

// While it lives, transfers this thread starts without a cancel flag of their own take
// `flag`: a worker told to stop ends the transfers of libraries it calls into.
class ThreadCancelScope {
 public:
  explicit ThreadCancelScope(const std::atomic<bool>* flag);
  ~ThreadCancelScope();
  ThreadCancelScope(const ThreadCancelScope&) = delete;
  ThreadCancelScope& operator=(const ThreadCancelScope&) = delete;

 private:
  const std::atomic<bool>* previous_;
};

class NetError : public std::runtime_error {
 public:
  NetError(int code, const std::string& message) : std::runtime_error(message), code_(code) {}
  // The transfer library's code (connection refused, time-out, partial file, …).
  int code() const noexcept { return code_; }
  bool TimedOut() const noexcept;

 private:
  int code_;
};

struct Response {
  long status = 0;           // HTTP status, or the FTP server's last reply code
  std::string statusText;    // "OK", "Not Found"
  Headers headers;           // of the final answer, in arrival order
  std::string body;
  // The first header called `name` (without regard to case).
  std::optional<std::string> Header(std::string_view name) const;
  // "Name: value\r\n" for each header.
  std::string AllHeaders() const;
};

struct Request {
  std::string method = "GET";
  std::string url;
  Headers headers;
  std::optional<std::string> body;
};

// Runs `request` to its end. Redirects are followed unless the options say not.
Response Fetch(const Request& request, const TransferOptions& options);
// Writes the body of a GET of `url` to `file` (replacing it) and answers the status; the file
// is written only when the status is below 300 and the transfer was complete.
long DownloadToFile(const std::string& url, const std::filesystem::path& file,
                    const TransferOptions& options);
// Stores `data` at `url` (FTP STOR, HTTP PUT) and answers the server's reply code.
long Upload(const std::string& url, std::string_view data, const TransferOptions& options);

// A GET read piece by piece. Open connects and waits for the answer's status; Read hands out
// the body as it arrives. A transfer that breaks off hands out what did arrive, then throws.
class Stream {
 public:
  static std::unique_ptr<Stream> Open(const std::string& url, const TransferOptions& options,
                                      const Headers& headers = {});
  ~Stream();
  Stream(const Stream&) = delete;
  Stream& operator=(const Stream&) = delete;

  long Status() const noexcept;
  const std::string& StatusText() const noexcept;
  std::optional<std::string> Header(std::string_view name) const;
  // Up to `out.size()` bytes; 0 at the end of a complete body.
  std::size_t Read(std::span<char> out);

  struct State;

 private:
  explicit Stream(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
};

}  // namespace net
