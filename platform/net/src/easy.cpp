// Setting up one libcurl handle from TransferOptions, and turning its failures into NetError.
#include "easy.h"

#include <algorithm>
#include <mutex>

#include "text.h"
#include "net/proxy.h"

namespace net {

bool NetError::TimedOut() const noexcept { return code_ == CURLE_OPERATION_TIMEDOUT; }

std::optional<std::string> Response::Header(std::string_view name) const {
  for (const auto& [key, value] : headers)
    if (detail::AsciiEqualsNoCase(key, name)) return value;
  return std::nullopt;
}

std::string Response::AllHeaders() const {
  std::string out;
  for (const auto& [key, value] : headers) out += key + ": " + value + "\r\n";
  return out;
}

namespace detail {
namespace {

void GlobalInit() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n'))
    s.remove_suffix(1);
  return s;
}

size_t OnHeader(char* data, size_t size, size_t count, void* user) {
  auto* sink = static_cast<HeaderSink*>(user);
  std::string_view line(data, size * count);
  std::string_view text = Trim(line);
  if (line.starts_with("HTTP/")) {
    // A new block (after 1xx or a redirect): only the final one counts.
    sink->headers.clear();
    sink->blockEnded = false;
    std::size_t sp = text.find(' ');
    std::size_t sp2 = sp == std::string_view::npos ? sp : text.find(' ', sp + 1);
    sink->statusText = sp2 == std::string_view::npos ? "" : std::string(text.substr(sp2 + 1));
  } else if (text.empty()) {
    sink->blockEnded = true;
  } else if (std::size_t colon = text.find(':'); colon != std::string_view::npos &&
                                                  !sink->blockEnded) {
    sink->headers.emplace_back(std::string(Trim(text.substr(0, colon))),
                               std::string(Trim(text.substr(colon + 1))));
  }
  return size * count;
}

int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  auto* cancel = static_cast<const std::atomic<bool>*>(user);
  return cancel && cancel->load() ? 1 : 0;
}

thread_local const std::atomic<bool>* tThreadCancel = nullptr;

}  // namespace

const std::atomic<bool>* ThreadCancelFlag() { return tThreadCancel; }
void SetThreadCancelFlag(const std::atomic<bool>* flag) { tThreadCancel = flag; }

Easy::Easy(const std::string& url, const TransferOptions& options, const Headers& headers) {
  GlobalInit();
  curl_ = curl_easy_init();
  if (!curl_) throw NetError(CURLE_FAILED_INIT, "The transfer library could not start a request");
  curl_easy_setopt(curl_, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl_, CURLOPT_ERRORBUFFER, error_);
  curl_easy_setopt(curl_, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl_, CURLOPT_FOLLOWLOCATION, options.followRedirects ? 1L : 0L);
  curl_easy_setopt(curl_, CURLOPT_MAXREDIRS, 20L);
  // file:// and the like are the file layer's business; a URL from outside reaches the network only.
  curl_easy_setopt(curl_, CURLOPT_PROTOCOLS_STR, "http,https,ftp,ftps");
  curl_easy_setopt(curl_, CURLOPT_REDIR_PROTOCOLS_STR, "http,https,ftp,ftps");
  curl_easy_setopt(curl_, CURLOPT_HEADERFUNCTION, &OnHeader);
  curl_easy_setopt(curl_, CURLOPT_HEADERDATA, &sink_);
  if (!options.agent.empty()) {
    agent_ = options.agent;
    curl_easy_setopt(curl_, CURLOPT_USERAGENT, agent_.c_str());
  }
  switch (options.access) {
    case AccessType::Preconfig: break;  // libcurl reads http_proxy, https_proxy, no_proxy
    case AccessType::Direct: curl_easy_setopt(curl_, CURLOPT_PROXY, ""); break;
    case AccessType::Proxy: {
      std::string proxy = ProxyFor(url, options);
      curl_easy_setopt(curl_, CURLOPT_PROXY, proxy.c_str());  // copied by libcurl
      if (!proxy.empty() && !options.proxyUser.empty()) {
        curl_easy_setopt(curl_, CURLOPT_PROXYUSERNAME, options.proxyUser.c_str());
        curl_easy_setopt(curl_, CURLOPT_PROXYPASSWORD, options.proxyPassword.c_str());
      }
      break;
    }
  }
  if (!options.user.empty()) {
    curl_easy_setopt(curl_, CURLOPT_USERNAME, options.user.c_str());
    curl_easy_setopt(curl_, CURLOPT_PASSWORD, options.password.c_str());
  }
  if (options.connectTimeout.count() > 0)
    curl_easy_setopt(curl_, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(options.connectTimeout.count()));
  if (options.receiveTimeout.count() > 0) {
    // Silence for that long (less than one byte a second) ends the transfer.
    long seconds = static_cast<long>((options.receiveTimeout.count() + 999) / 1000);
    curl_easy_setopt(curl_, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl_, CURLOPT_LOW_SPEED_TIME, std::max(seconds, 1L));
  }
  if (!options.ftpPassive) curl_easy_setopt(curl_, CURLOPT_FTPPORT, "-");
  if (const std::atomic<bool>* cancel = options.cancel ? options.cancel : tThreadCancel) {
    cancel_ = cancel;
    curl_easy_setopt(curl_, CURLOPT_XFERINFOFUNCTION, &OnProgress);
    curl_easy_setopt(curl_, CURLOPT_XFERINFODATA, cancel_);
    curl_easy_setopt(curl_, CURLOPT_NOPROGRESS, 0L);
  }
  for (const auto& [name, value] : headers) {
    std::string line = value.empty() ? name + ";" : name + ": " + value;
    headerList_ = curl_slist_append(headerList_, line.c_str());
  }
  if (headerList_) curl_easy_setopt(curl_, CURLOPT_HTTPHEADER, headerList_);
}

Easy::~Easy() {
  if (curl_) curl_easy_cleanup(curl_);
  if (headerList_) curl_slist_free_all(headerList_);
}

long Easy::ResponseCode() const {
  long code = 0;
  curl_easy_getinfo(curl_, CURLINFO_RESPONSE_CODE, &code);
  return code;
}

void Easy::Check(CURLcode code) const {
  if (code == CURLE_OK) return;
  if (code == CURLE_ABORTED_BY_CALLBACK)
    throw NetError(code, "The transfer was canceled");
  std::string message = error_[0] ? std::string(error_) : std::string(curl_easy_strerror(code));
  throw NetError(code, message);
}

Response Easy::TakeResponse() {
  Response r;
  r.status = ResponseCode();
  r.statusText = std::move(sink_.statusText);
  r.headers = std::move(sink_.headers);
  return r;
}

}  // namespace detail
}  // namespace net

namespace net {
ThreadCancelScope::ThreadCancelScope(const std::atomic<bool>* flag) : previous_(detail::ThreadCancelFlag()) {
  detail::SetThreadCancelFlag(flag);
}
ThreadCancelScope::~ThreadCancelScope() { detail::SetThreadCancelFlag(previous_); }
}  // namespace net
