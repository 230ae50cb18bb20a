// A small FTP client (RFC 959) that keeps one control connection open: the session's working
// folder, its login and its last reply survive between commands, which a transfer library
// that opens a connection per URL cannot give. Data connections are passive (PASV); the data
// connection's address is the control connection's peer, whatever the server's 227 names.
// Nothing here throws: calls answer false and leave the server's reply (or a reply made up
// for a broken connection, code 421) as the last reply.
#pragma once

#include <chrono>
#include <cstddef>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace net {

struct FtpReply {
  int code = 0;       // 0: no reply (the connection could not be made)
  std::string text;   // every line of the reply, each ended by CR LF
  bool Positive() const { return code >= 100 && code < 400; }
};

struct FtpLogin {
  std::string host;
  int port = 21;
  std::string user = "anonymous";
  std::string password;
  // A gateway of the "USER user@host:port" kind: the session connects to the gateway and
  // names the server in its login; an optional first login (proxyUser) is the gateway's own.
  std::string proxyHost;
  int proxyPort = 21;
  std::string proxyUser, proxyPassword;
  std::string userDelimiter = "@", portDelimiter = ":";
  std::chrono::milliseconds timeout{30000};  // longest silence of the server
};

class FtpData;

class FtpSession : public std::enable_shared_from_this<FtpSession> {
 public:
  // Connects and logs in, binary transfers; nullptr with `failure` filled when that fails
  // (code 0 and the system's text when no connection could be made).
  static std::shared_ptr<FtpSession> Open(const FtpLogin& login, FtpReply& failure);
  ~FtpSession();  // QUIT, then the connection closes
  FtpSession(const FtpSession&) = delete;
  FtpSession& operator=(const FtpSession&) = delete;

  // Sends one command line and reads its reply: true for a positive reply (1xx to 3xx).
  bool Command(std::string_view line);
  const FtpReply& LastReply() const { return reply_; }
  // Whether the server closed the control connection (or it broke).
  bool Closed() const { return fd_ < 0; }
  // Whether a data connection is open: the control connection takes no command until the
  // transfer is finished.
  bool InTransfer() const { return transfers_ > 0; }

  // PASV, then `command` ("RETR name", "STOR name", "APPE name", "MLSD"); the data connection
  // once the server answered 125 or 150, else nullptr. One transfer at a time.
  std::unique_ptr<FtpData> OpenData(std::string_view command);
  // A whole listing's text (MLSD, LIST, NLST); false when the command or its transfer failed.
  bool Listing(std::string_view command, std::string& text);
  // "TYPE A" or "TYPE I" when the session is in the other type.
  bool SetType(bool ascii);

 private:
  friend class FtpData;
  FtpSession() = default;
  bool ReadReply();
  void Broken(std::string_view why);
  int ConnectTo(const std::string& host, int port, std::string& error);

  int fd_ = -1;
  std::string in_;  // received control bytes not yet consumed
  FtpReply reply_;
  std::chrono::milliseconds timeout_{30000};
  bool ascii_ = false;
  std::string peer_;  // the control connection's peer address
  int transfers_ = 0;
};

// One data connection of a transfer. Finish (or the destructor, which aborts an unfinished
// download) closes it and reads the server's closing reply.
class FtpData {
 public:
  ~FtpData();
  FtpData(const FtpData&) = delete;
  FtpData& operator=(const FtpData&) = delete;

  // Up to `out.size()` bytes; 0 at the end; -1 when the connection broke. The data connection
  // keeps its session alive.
  long Read(std::span<char> out);
  bool Write(std::span<const char> data);
  // Closes the data connection and reads the closing reply (226): true when it is positive.
  // Called again, answers the same.
  bool Finish();
  bool Finished() const { return finished_; }
  // Whether the server closed the data connection (a read found its end): the server ended the
  // transfer, where a Finish before it stops the transfer early.
  bool EndedByServer() const { return ended_; }
  // Whether a read or a write failed: the connection broke, or the server closed it on a write.
  bool Broken() const { return broken_; }
  std::size_t Transferred() const { return moved_; }
  // The session's last reply (after Finish, the closing one).
  const FtpReply& Reply() const { return session_->LastReply(); }

 private:
  friend class FtpSession;
  FtpData(std::shared_ptr<FtpSession> session, int fd) : session_(std::move(session)), fd_(fd) {}
  std::shared_ptr<FtpSession> session_;
  int fd_;
  std::size_t moved_ = 0;
  bool finished_ = false;
  bool ended_ = false;
  bool broken_ = false;
  bool positive_ = false;  // the closing reply's, once finished
};

}  // namespace net
