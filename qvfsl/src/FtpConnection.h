// One logged-in FTP session with the settings it was opened with: the root of the library's
// FTP side. Items, listings and remote files work through it; it clones itself for listings,
// sends "NOOP" on a thread timer while keep-alives are on, and logs in again with its kept
// settings when it is told (a ConnectionClosed notice) that the session was closed.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "Path.h"
#include "com/dispatch.h"
#include "net/ftp.h"

namespace qvfsl {

class FtpFolderItem;
class FtpFolderEnumerator;

class FtpConnection : public com::Object {
 public:
  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "FtpConnection"; }
  ~FtpConnection() override;

  void OpenConnection(const std::string& serverName, const com::Variant& userId, const com::Variant& password,
                      bool anonymous, bool asyncIo, std::int32_t openMethod, std::int32_t ftpPort,
                      com::ComPtr<com::IDispatch> proxySettings, bool passive, bool sendKeepAlives);
  com::ComPtr<FtpConnection> CloneConnection(bool keepAsynchronous) const;

  com::ComPtr<com::IDispatch> Clone() const { return CloneConnection(true); }
  std::int32_t Handle() const { return session_ ? handle_ : 0; }
  bool IsConnected() const { return session_ != nullptr; }
  bool IsAsync() const { return false; }
  std::string GetWorkingFolder();
  void SetWorkingFolder(const std::string& path);
  void RenameFolderItem(const std::string& sourcePath, const std::string& destinationPath);
  void DeleteFolderItem(const std::string& path);
  com::ComPtr<qvfsl::Path> GetPathObject(const std::string& fullPath) const;
  com::ComPtr<FtpFolderItem> GetFolderItem(const com::Variant& path);
  com::ComPtr<FtpFolderEnumerator> EnumFolder(const std::string& path, std::optional<std::string> filter);
  void CreateFolder(const std::string& folderPath);
  bool AutoReconnect() const { return autoReconnect_; }
  void SetAutoReconnect(bool value) { autoReconnect_ = value; }
  void Disconnect();
  void Callback(std::int32_t status, std::int32_t information, std::int32_t length);

  // ---- for the library's FTP classes ----
  const std::string& ServerName() const { return server_; }
  bool KeepAliveRunning() const { return timer_ != 0; }
  bool Passive() const { return passive_; }
  // Runs one command (in `folder` first, when one is given), once: a session the server
  // dropped fails it like any refusal. False with the thread's last error set from the reply.
  bool Run(const std::string& command, const std::string& folder = {});
  // Opens a data connection for `command` in `folder` (ASCII or binary), trying again up to
  // four times in all while the server answers 150, 425, 426 or 500; nullptr with the last
  // error set.
  std::unique_ptr<net::FtpData> OpenData(const std::string& command, const std::string& folder, bool ascii,
                                         int attempts = 4);
  // A whole listing (MLSD) of `folder`; false with the last error set.
  bool List(const std::string& folder, std::string& text);
  // Raises the thread's last error as this class's error.
  [[noreturn]] void Fail(const std::string& description = {}) const;

 private:
  void SetFolder(const qvfsl::Path& path);
  // Runs `command` in `folder`; a folder it cannot change to raises "Could not set current
  // directory to …", a refused command the server's error.
  void RunInFolder(const qvfsl::Path& folder, const std::string& command);
  // Whether the session can take a command: connected, and no transfer open on it (12110).
  bool Ready();

  std::string server_, user_, password_;
  bool anonymous_ = false;
  std::int32_t access_ = 0, port_ = 21;
  com::ComPtr<com::IDispatch> proxy_;
  com::ComPtr<qvfsl::Path> basePath_;
  std::shared_ptr<net::FtpSession> session_;
  std::int32_t handle_ = 0;
  bool passive_ = false;
  // Every connection, a clone or a reconnection too, ticks at this interval from its opening.
  static constexpr std::uint32_t kKeepAliveMs = 90000;
  std::uintptr_t timer_ = 0;
  bool autoReconnect_ = true, disconnecting_ = false;
};

}  // namespace qvfsl
