// Downloads over the network layer with the proxy the user configured in the host. Every
// handle and stream is owned by an object that closes it on every way out; a transfer that
// answers 300 or above is a failure, and one that breaks off is too (not a shorter file taken
// for the whole), its partial file removed. The copy is always a file made new for the user
// alone, so nothing planted at its name beforehand is written through or served.
#include "qvml/WebPages.h"

#include <array>
#include <cerrno>
#include <ctime>
#include <filesystem>
#include <optional>
#include <system_error>
#include <thread>

#include "com/error.h"
#include "com/late.h"
#include "files/library_files.h"
#include "files/path.h"
#include "net/transfer.h"
#include "qvml/ContentLoader.h"
#include "qvml/Globals.h"
#include "win/errors.h"
#include "win/private_files.h"
#include "xml/document.h"
#include "xml/xml_http.h"

namespace qvml::WebPages {
namespace {

constexpr std::size_t kReadChunk = 1048;

net::TransferOptions Options() {
  net::TransferOptions options;
  options.agent = "BENIVO";
  options.connectTimeout = DownloadLimits().connect;
  options.receiveTimeout = DownloadLimits().silence;
  options.access = net::AccessType::Preconfig;
  if (com::ComPtr<com::IDispatch> app = Globals::GetApp()) {
    com::Variant proxy = com::Get(app, "Proxy");
    if (com::Get(proxy, "UseProxySettings").ToBool()) {
      options.access = net::AccessType::Proxy;
      options.proxy = "http=http://" + com::Get(proxy, "Server").ToString() + ":" +
                      com::Get(proxy, "Port").ToString();
      options.bypass = com::Get(proxy, "Bypass").ToString();
    }
  }
  return options;
}

// Opens the request and checks its status; answers 0 or a failure code with its text.
int OpenChecked(const std::string& url, const std::string& query, std::unique_ptr<net::Stream>& stream,
                std::string& errText) {
  net::TransferOptions options;
  try {
    options = Options();
  } catch (const com::ComError& e) {
    errText = "InternetOpen call failed: " + e.description();
    return 2;
  }
  const std::string address = query.empty() ? url : url + "?" + query;
  if (!ContentLoader::IsAcceptedSource(url)) {
    // A page or script fetched from the network runs with the program's rights: plain http
    // from another machine could be changed on the way.
    errText = "InternetOpenURL call failed: add-in files are accepted over https or from local files only: " + url;
    return 3;
  }
  try {
    stream = net::Stream::Open(address, options);
  } catch (const std::exception& e) {
    errText = std::string("InternetOpenURL call failed: ") + e.what();
    return 3;
  }
  if (!stream) {
    errText = "InternetOpenUrl returned an invalid connection handle: 0";
    return 4;
  }
  const long status = stream->Status();
  if (status <= 0) {
    errText = "Could not get status code while downloading";
    return 6;
  }
  // Every answer below 300 is content (201, 204 with an empty body); a redirect the transfer
  // did not follow, and every error, is a failure.
  if (status >= 300) {
    errText = "Invalid status code returned: " + std::to_string(status);
    return 7;
  }
  return 0;
}

// Makes the copy new, for the user alone (0600), before the library writes it: a file or a
// symbolic link that was put at the name after the old copy went is refused, never written
// through. A refusal is the library's error about the path, as its own open would give it.
void MakeOwnCopy(const std::string& path) {
  const std::string native = files::NativePath(path).string();
  int error = win::CreatePrivateFile(native);
  if (error == 0) return;
  std::error_code ec;
  if (error == EEXIST && std::filesystem::is_directory(native, ec)) error = EISDIR;  // a folder is no file to write
  const auto context = error == ENOENT || error == ENOTDIR ? win::ErrnoContext::Parent : win::ErrnoContext::CreateFile;
  files::RaiseFileError(files::ScriptingErrorNumber(win::ErrorFromErrno(error, context)), path);
}

}  // namespace

Limits& DownloadLimits() {
  static Limits limits;
  return limits;
}

int DownloadFile(const std::string& url, const std::string& localPath, std::string& errText,
                 const std::string& query) {
  const files::LibraryFiles fileSystem = Globals::Files();
  auto removeCopy = [&] {
    try {
      fileSystem.DeleteIfPresent(localPath);
    } catch (const com::ComError&) {
      // what cannot be removed is overwritten by the next fetch, or refused there
    }
  };
  removeCopy();  // a stale copy must not survive a failed fetch

  std::unique_ptr<net::Stream> stream;
  if (int code = OpenChecked(url, query, stream, errText)) return code;

  std::optional<files::LibraryStream> out;
  bool made = false;
  try {
    MakeOwnCopy(localPath);
    made = true;
    out.emplace(fileSystem.CreateForWriting(localPath));
  } catch (const com::ComError& e) {
    if (made) removeCopy();  // only the empty file made here: what refused the name stays
    errText = "OpenStream call failed: " + e.description();
    return 8;
  }
  auto fail = [&](int code, std::string text) {
    out.reset();
    removeCopy();
    errText = std::move(text);
    return code;
  };
  std::array<char, kReadChunk> buffer;
  for (;;) {
    std::size_t got = 0;
    try {
      got = stream->Read(buffer);
    } catch (const std::exception& e) {
      return fail(9, std::string("InternetReadFile call failed: ") + e.what());
    }
    if (got == 0) break;
    try {
      out->Write(std::string_view(buffer.data(), got));
    } catch (const com::ComError& e) {
      return fail(10, "WriteStream call failed: " + e.description());
    }
  }
  try {
    out->Close();
  } catch (const com::ComError& e) {
    return fail(12, "CloseStream call failed: " + e.description());
  }
  return 0;
}

int DownloadText(const std::string& url, std::string& content, std::string& errText,
                 const std::string& query) {
  content.clear();
  std::unique_ptr<net::Stream> stream;
  if (int code = OpenChecked(url, query, stream, errText)) return code;
  std::array<char, kReadChunk> buffer;
  std::string received;
  for (;;) {
    std::size_t got = 0;
    try {
      got = stream->Read(buffer);
    } catch (const std::exception& e) {
      errText = std::string("InternetReadFile call failed: ") + e.what();
      return 9;
    }
    if (got == 0) break;
    received.append(buffer.data(), got);
  }
  content = std::move(received);
  return 0;
}

// The host makes the request object and the document (its Utils); without a host the
// library's own stand for them.
com::Variant HostMade(const char* maker) {
  if (com::ComPtr<com::IDispatch> app = Globals::GetApp()) return com::Get(com::Get(app, "Utils"), maker);
  if (std::string_view(maker) == "NewXmlHttp") return com::Variant(com::MakeObject<xml::XmlHttp>().get());
  return com::Variant(com::MakeObject<xml::Document>().get());
}

// Errors of the request object and of the document (a connection that failed shows when the
// answer is read) are not caught: they reach the caller.
int DownloadXml(const std::string& url, com::ComPtr<xml::Document>& document, std::string& errText) {
  const com::Variant request = HostMade("NewXmlHttp");
  com::Call(request, "setTimeouts", 4000, 4000, 30000, 30000);
  com::Call(request, "open", std::string("GET"), url, true);
  com::Call(request, "send");
  const double wait = DownloadLimits().xmlWaitSeconds;
  if (WaitForReadyState([&] { return com::Get(request, "readyState").ToInt32(); }, wait) != 0) {
    com::Call(request, "abort");  // the late answer is not wanted
    errText = "Downloading xml file timed out.";
    return 1;
  }
  const std::int32_t status = com::Get(request, "status").ToInt32();
  const std::string text = com::Get(request, "responseText").ToString();
  if (status == 404 || text.empty()) {
    errText = "No content was found at the specified URL.";
    return 2;
  }
  if (status != 200) {
    errText = "There was an unexpected error downloading the xml file (status=" + std::to_string(status) + ")";
    return 3;
  }
  const com::Variant made = HostMade("NewXmlDocument");
  auto* parsed = dynamic_cast<xml::Document*>(made.RawDispatch());
  if (!parsed) com::RaiseTypeMismatch("WebPages");
  document = com::ComPtr<xml::Document>(parsed);
  com::Put(made, "async", true);
  com::Call(made, "loadXML", text);
  if (WaitForReadyState([&] { return com::Get(made, "readyState").ToInt32(); }, wait) != 0) {
    errText = "Loading xml file timed out.";
    return 4;
  }
  const com::Variant parseError = com::Get(made, "parseError");
  if (std::int32_t code = com::Get(parseError, "errorCode").ToInt32()) {
    errText = "Parsing of xml file failed: " + com::Get(parseError, "reason").ToString() + " (" + std::to_string(code) +
              ")";
    return code;
  }
  return 0;
}

int WaitForReadyState(const std::function<int()>& readyState, double timeoutSeconds) {
  // The host's messages are let through between two looks, and the state is read once more
  // when the time is up. The time waited is counted in whole seconds of the clock (a wait of
  // 10 seconds ends once more than 10 of its seconds have gone by). A message pass here returns
  // at once when nothing waits, where the desktop the loop was written for gave up the processor
  // in it: a short sleep stands in, so that the wait does not spin a processor for its whole time.
  const std::time_t start = std::time(nullptr);
  for (;;) {
    if (readyState() == 4) return 0;
    if (com::ComPtr<com::IDispatch> app = Globals::GetApp()) com::Call(com::Get(app, "Shell"), "DoEvents");
    if (static_cast<double>(std::time(nullptr) - start) > timeoutSeconds) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return readyState();
}

}  // namespace qvml::WebPages
