// FTP connections.
#include "FtpConnection.h"

#include <strings.h>

#include <atomic>

#include "Common.h"
#include "FtpFolderEnumerator.h"
#include "FtpFolderItem.h"
#include "MFileSystemLib.h"
#include "WinInet.h"
#include "com/error.h"
#include "com/late.h"
#include "win/errors.h"

namespace qvfsl {
namespace {

constexpr const char* kSource = "FtpConnection";

std::atomic<std::int32_t> nextHandle{0x1000};

bool StartsNoCase(const std::string& text, const std::string& prefix) {
  return text.size() >= prefix.size() && strncasecmp(text.c_str(), prefix.c_str(), prefix.size()) == 0;
}

// The server name with every "ftp://" taken out, in any case of letters.
std::string WithoutScheme(std::string name) {
  for (std::size_t i = 0; i + 6 <= name.size();) {
    if (strncasecmp(name.c_str() + i, "ftp://", 6) == 0) name.erase(i, 6);
    else ++i;
  }
  return name;
}

std::string TextOf(const com::Variant& v) {
  if (v.IsMissing() || v.IsEmpty() || v.IsNull()) return {};
  return v.ToString();
}

std::string ProxyText(const com::ComPtr<com::IDispatch>& proxy, const char* member) {
  return proxy ? com::Get(proxy, member).ToString() : std::string();
}

}  // namespace

const com::DispatchTable& FtpConnection::Table() const {
  static const auto table = com::DispatchTable::Build<FtpConnection>("FtpConnection")
      .Method("Clone", &FtpConnection::Clone)
      .Get("Handle", &FtpConnection::Handle)
      .Get("IsConnected", &FtpConnection::IsConnected)
      .Get("IsAsync", &FtpConnection::IsAsync)
      .Method("GetWorkingFolder", &FtpConnection::GetWorkingFolder)
      .Method("SetWorkingFolder", &FtpConnection::SetWorkingFolder)
      .Method("RenameFolderItem", &FtpConnection::RenameFolderItem)
      .Method("DeleteFolderItem", &FtpConnection::DeleteFolderItem)
      .Method("GetPathObject", &FtpConnection::GetPathObject)
      .Method("GetFolderItem", &FtpConnection::GetFolderItem)
      .Method("EnumFolder", &FtpConnection::EnumFolder)
      .Method("CreateFolder", &FtpConnection::CreateFolder)
      .Property("AutoReconnect", &FtpConnection::AutoReconnect, &FtpConnection::SetAutoReconnect)
      .Method("Disconnect", &FtpConnection::Disconnect)
      // The status notices' member, after the class's: the keep-alive tick and a dropped session.
      .Method("Callback", &FtpConnection::Callback)
      .Done();
  return table;
}

FtpConnection::~FtpConnection() {
  try {
    Disconnect();
  } catch (...) {
    // A release has no one to report to.
  }
}

void FtpConnection::OpenConnection(const std::string& serverName, const com::Variant& userId,
                                   const com::Variant& password, bool anonymous, bool, std::int32_t openMethod,
                                   std::int32_t ftpPort, com::ComPtr<com::IDispatch> proxySettings, bool passive,
                                   bool sendKeepAlives) {
  Disconnect();
  disconnecting_ = false;
  // Sessions are synchronous whatever AsyncIo asks: the calls return when the server answered.
  if (openMethod != OpenPreConfig && openMethod != OpenDirect && openMethod != OpenProxy) RaiseInvalidArgument(kSource);
  proxy_ = std::move(proxySettings);
  passive_ = passive;
  port_ = ftpPort == 0 ? 21 : ftpPort;
  server_ = WithoutScheme(serverName);
  basePath_ = qvfsl::Path::New("ftp://" + server_);
  access_ = openMethod;
  anonymous_ = anonymous;
  user_ = anonymous ? "anonymous" : TextOf(userId);
  password_ = anonymous ? std::string() : TextOf(password);

  net::FtpLogin login;
  login.host = server_;
  login.port = port_;
  login.user = user_;
  login.password = password_;
  if (openMethod == OpenProxy && proxy_) {
    std::string address = ProxyText(proxy_, "ProxyAddress");
    if (const auto colon = address.rfind(':'); colon != std::string::npos && address.find(':') == colon) {
      login.proxyPort = std::atoi(address.c_str() + colon + 1);
      address.resize(colon);
    }
    login.proxyHost = address;
    login.proxyUser = ProxyText(proxy_, "UserID");
    login.proxyPassword = ProxyText(proxy_, "Password");
    // The gateway login joins user, host and port with the fixed "@" and ":" of the login; the
    // settings' delimiters are kept for their clients and not read here.
  }
  net::FtpReply failure;
  session_ = net::FtpSession::Open(login, failure);
  if (!session_) {
    const std::uint32_t code = TranslateFtpReply(failure);
    Disconnect();
    RaiseApiError(code, kSource, "Could not connect to FTP server " + server_ + ".");
  }
  handle_ = nextHandle.fetch_add(1);
  SetLastResponse(session_->LastReply());
  if (sendKeepAlives) timer_ = StartKeepAlive(this, kKeepAliveMs);
}

com::ComPtr<FtpConnection> FtpConnection::CloneConnection(bool keepAsynchronous) const {
  auto clone = com::MakeObject<FtpConnection>();
  clone->OpenConnection(server_, com::Variant(user_), com::Variant(password_), anonymous_, keepAsynchronous, access_,
                        port_, proxy_, passive_, timer_ != 0);
  return clone;
}

void FtpConnection::Disconnect() {
  disconnecting_ = true;
  session_.reset();
  handle_ = 0;
  proxy_ = {};
  user_.clear();
  password_.clear();
  anonymous_ = false;
  passive_ = false;
  StopKeepAlive(timer_);
  timer_ = 0;
}

void FtpConnection::Callback(std::int32_t status, std::int32_t, std::int32_t) {
  if (status == SendKeepAlive) {
    if (session_) Run("NOOP");
  } else if (status == ConnectionClosed && autoReconnect_ && !disconnecting_ && session_) {
    const std::string server = server_, user = user_, password = password_;
    OpenConnection(server, com::Variant(user), com::Variant(password), anonymous_, true, access_, port_, proxy_,
                   passive_, timer_ != 0);
  }
}

bool FtpConnection::Ready() {
  if (!session_) {
    TranslateFtpReply({421, "421 Not connected.\r\n"});
    return false;
  }
  if (session_->InTransfer()) {
    win::SetLastError(kFtpTransferInProgress);
    return false;
  }
  return true;
}

bool FtpConnection::Run(const std::string& command, const std::string& folder) {
  if (!Ready()) return false;
  if ((folder.empty() || session_->Command("CWD " + folder)) && session_->Command(command)) {
    SetLastResponse(session_->LastReply());
    return true;
  }
  TranslateFtpReply(session_->LastReply());
  return false;
}

std::unique_ptr<net::FtpData> FtpConnection::OpenData(const std::string& command, const std::string& folder,
                                                      bool ascii, int attempts) {
  for (int attempt = 1;; ++attempt) {
    if (!Ready()) return nullptr;
    if ((folder.empty() || session_->Command("CWD " + folder)) && session_->SetType(ascii))
      if (auto data = session_->OpenData(command)) return data;
    const net::FtpReply reply = session_->LastReply();
    TranslateFtpReply(reply);
    const int code = reply.code;
    if (attempt >= attempts || !(code == 150 || code == 425 || code == 426 || code == 500)) return nullptr;
  }
}

bool FtpConnection::List(const std::string& folder, std::string& text) {
  if (!Ready()) return false;
  if (session_->Command("CWD " + folder) && session_->SetType(false) && session_->Listing("MLSD", text)) return true;
  TranslateFtpReply(session_->LastReply());
  return false;
}

void FtpConnection::Fail(const std::string& description) const { RaiseApiError(0, kSource, description); }

std::string FtpConnection::GetWorkingFolder() {
  if (!Run("PWD")) Fail();
  // 257 "/the/folder" is current.
  const std::string line = GetLastResponseLine();
  const auto open = line.find('"');
  if (open == std::string::npos) return {};
  std::string folder;
  for (std::size_t i = open + 1; i < line.size(); ++i) {
    if (line[i] == '"') {
      if (i + 1 < line.size() && line[i + 1] == '"') {
        folder += '"';
        ++i;
        continue;
      }
      break;
    }
    folder += line[i];
  }
  return folder;
}

com::ComPtr<qvfsl::Path> FtpConnection::GetPathObject(const std::string& fullPath) const {
  if (!basePath_) RaiseInvalidArgument(kSource);
  const std::string prefix = basePath_->FullPath() + "/";
  bool full = false;
  for (std::size_t i = 0; !full && i + 6 <= fullPath.size(); ++i) full = StartsNoCase(fullPath.substr(i, 6), "ftp://");
  if (full) {
    if (!StartsNoCase(fullPath + "/", prefix)) RaiseInvalidArgument(kSource);
    return qvfsl::Path::New(fullPath);
  }
  std::string relative = fullPath;
  while (!relative.empty() && (relative[0] == '/' || relative[0] == '\\')) relative.erase(0, 1);
  return relative.empty() ? qvfsl::Path::New(prefix) : basePath_->ConcatObject(false, {relative});
}

void FtpConnection::SetFolder(const qvfsl::Path& path) {
  if (!Run("CWD " + path.GetPlatformPath()))
    Fail("Could not set current directory to " + path.FullPath() + ".");
}

void FtpConnection::RunInFolder(const qvfsl::Path& folder, const std::string& command) {
  const bool ready = Ready();
  const bool inFolder = ready && session_->Command("CWD " + folder.GetPlatformPath());
  if (inFolder && session_->Command(command)) {
    SetLastResponse(session_->LastReply());
    return;
  }
  if (ready) TranslateFtpReply(session_->LastReply());
  // A folder the server would not change to is named; the command's own failure is the server's.
  Fail(inFolder ? std::string() : "Could not set current directory to " + folder.FullPath() + ".");
}

void FtpConnection::SetWorkingFolder(const std::string& path) { SetFolder(*GetPathObject(path)); }

void FtpConnection::RenameFolderItem(const std::string& sourcePath, const std::string& destinationPath) {
  auto source = GetPathObject(sourcePath), destination = GetPathObject(destinationPath);
  auto parent = source->ParentPath();
  if (!parent || source->PathIsRoot()) RaiseInvalidArgument(kSource);
  // Only the destination's last segment counts: the item stays in its folder.
  RunInFolder(*parent, "RNFR " + source->Name());
  if (!Run("RNTO " + destination->Name())) Fail();
}

void FtpConnection::DeleteFolderItem(const std::string& path) {
  auto item = GetPathObject(path);
  auto parent = item->ParentPath();
  if (!parent || item->PathIsRoot()) RaiseInvalidArgument(kSource);
  RunInFolder(*parent, "DELE " + item->Name());
}

com::ComPtr<FtpFolderItem> FtpConnection::GetFolderItem(const com::Variant& path) {
  auto item = com::MakeObject<FtpFolderItem>();
  item->AttachPath(com::ComPtr<FtpConnection>(this), path.IsString() ? com::Variant(GetPathObject(path.ToString())) : path);
  return item;
}

com::ComPtr<FtpFolderEnumerator> FtpConnection::EnumFolder(const std::string& path, std::optional<std::string> filter) {
  return GetFolderItem(com::Variant(path))->EnumFolder(std::move(filter));
}

void FtpConnection::CreateFolder(const std::string& folderPath) {
  auto target = GetPathObject(folderPath);
  auto current = qvfsl::Path::New(target->RootPath() + "/");
  const auto& segments = target->SegmentList();
  for (std::size_t i = 1; i < segments.size(); ++i) {
    auto next = current->ConcatObject(false, {segments[i]});
    // Names are matched without regard to case, so a folder in another case is kept.
    if (!FtpItemExists(*this, current->GetPlatformPath(), segments[i], nullptr, true)) {
      if (!Run("MKD " + segments[i], current->GetPlatformPath())) Fail();
    }
    current = next;
  }
}

}  // namespace qvfsl
