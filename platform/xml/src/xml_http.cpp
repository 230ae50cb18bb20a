// The XML HTTP request object. The worker of an asynchronous request owns nothing of the
// object: it fills a shared result, which the owner takes over when it next looks, so the
// object can be released while a transfer runs (the transfer is then cancelled).
#include "xml/xml_http.h"

#include <condition_variable>

#include "com/enum.h"
#include "com/error.h"
#include "com/late.h"
#include "com/strings.h"

namespace xml {
namespace {

constexpr std::int32_t kDataNotAvailable = static_cast<std::int32_t>(0x8000000A);  // E_PENDING

std::mutex gCompletionMutex;
std::shared_ptr<AsyncCompletion> gCompletion;

std::shared_ptr<AsyncCompletion> Completion() {
  std::lock_guard lock(gCompletionMutex);
  return gCompletion;
}

[[noreturn]] void RaiseNotAvailable() {
  throw com::ComError(kDataNotAvailable, "msxml3.dll",
                      "The data necessary to complete this operation is not yet available.");
}

[[noreturn]] void RaiseState(const char* what) {
  throw com::ComError(com::E_FAIL, "msxml3.dll", what);
}

std::string OptionalText(const com::Variant& v) {
  return v.IsMissing() || v.IsEmpty() || v.IsNull() ? std::string() : v.ToString();
}

// The charset of a Content-Type value, lower-cased; empty when it names none.
std::string CharsetOf(const std::string& contentType) {
  std::string lower = com::AsciiLower(contentType);
  std::size_t p = lower.find("charset=");
  if (p == std::string::npos) return {};
  std::string cs = lower.substr(p + 8);
  cs = cs.substr(0, cs.find_first_of("; "));
  if (!cs.empty() && cs.front() == '"') cs = cs.substr(1, cs.find('"', 1) - 1);
  return cs;
}

}  // namespace

void SetAsyncCompletion(std::shared_ptr<AsyncCompletion> completion) {
  std::lock_guard lock(gCompletionMutex);
  gCompletion = std::move(completion);
}

struct XmlHttp::Shared {
  std::mutex mutex;
  std::condition_variable ended;
  bool done = false;
  std::optional<net::Response> response;
  std::optional<std::pair<int, std::string>> failure;
  std::atomic<bool> cancel{false};
};

XmlHttp::XmlHttp(bool server) : server_(server) {
  if (server_) {
    options_.connectTimeout = std::chrono::seconds(60);
    options_.receiveTimeout = std::chrono::seconds(30);
  }
}

XmlHttp::~XmlHttp() { Abort(); }

void XmlHttp::Reset() {
  response_.reset();
  failure_.reset();
  responseXml_.reset();
  headers_.clear();
}

void XmlHttp::Abort() {
  if (shared_) shared_->cancel = true;
  if (worker_.joinable()) worker_.join();
  shared_.reset();
  state_ = 0;
}

void XmlHttp::Open(const std::string& method, const std::string& url, bool async,
                   const std::string& user, const std::string& password) {
  Abort();
  Reset();
  method_ = com::AsciiLower(method) == "get" ? "GET" : method;
  url_ = url;
  async_ = async;
  options_.user = user;
  options_.password = password;
  state_ = 1;
}

void XmlHttp::SetRequestHeader(const std::string& name, const std::string& value) {
  if (state_ != 1 || shared_) RaiseState("This method cannot be called until the open method has been called.");
  headers_.emplace_back(name, value);
}

void XmlHttp::SetTimeouts(std::int32_t resolve, std::int32_t connect, std::int32_t send,
                          std::int32_t receive) {
  std::int64_t c = (resolve > 0 ? resolve : 0) + (connect > 0 ? connect : 0);
  options_.connectTimeout = std::chrono::milliseconds(resolve > 0 && connect > 0 ? c : 0);
  options_.receiveTimeout = std::chrono::milliseconds(send > 0 && receive > 0 ? std::max(send, receive) : 0);
}

void XmlHttp::SetProxy(std::int32_t setting, const std::string& server, const std::string& bypass) {
  switch (setting) {
    case 0: options_.access = net::AccessType::Preconfig; break;
    case 1: options_.access = net::AccessType::Direct; break;
    case 2: options_.access = net::AccessType::Proxy; break;
    default: throw com::ComError(com::E_INVALIDARG, "msxml3.dll", "The proxy setting is not valid.");
  }
  options_.proxy = server;
  options_.bypass = bypass;
}

void XmlHttp::Send(std::optional<std::string> body) {
  if (state_ != 1 || shared_) RaiseState("This method cannot be called until the open method has been called.");
  net::Request request{method_, url_, headers_, std::move(body)};
  if (!async_) {
    try {
      response_ = net::Fetch(request, options_);
      state_ = 4;
    } catch (const net::NetError& e) {
      failure_.emplace(e.code(), e.what());
      state_ = 4;
      throw com::ComError(com::E_FAIL, "msxml3.dll", e.what());
    }
    return;
  }
  shared_ = std::make_shared<Shared>();
  state_ = 2;
  auto shared = shared_;
  net::TransferOptions options = options_;
  options.cancel = &shared->cancel;
  com::WeakRef<XmlHttp> self(this);
  worker_ = std::thread([shared, options, request = std::move(request), self]() mutable {
    std::optional<net::Response> response;
    std::optional<std::pair<int, std::string>> failure;
    try {
      response = net::Fetch(request, options);
    } catch (const net::NetError& e) {
      failure.emplace(e.code(), e.what());
    }
    {
      std::lock_guard lock(shared->mutex);
      shared->response = std::move(response);
      shared->failure = std::move(failure);
      shared->done = true;
    }
    shared->ended.notify_all();
    if (auto completion = Completion()) {
      completion->Post([self] {
        if (auto me = self.Lock()) me->readyState();
      });
    }
  });
}

void XmlHttp::Collect() {
  if (!shared_) return;
  {
    std::lock_guard lock(shared_->mutex);
    if (!shared_->done) return;
    response_ = std::move(shared_->response);
    failure_ = std::move(shared_->failure);
  }
  if (worker_.joinable()) worker_.join();
  shared_.reset();
  state_ = 4;
  if (onReadyStateChange_) {
    com::ComPtr<com::IDispatch> handler = onReadyStateChange_;
    com::Variant result;
    handler->Invoke(com::DISPID_VALUE, com::DISPATCH_METHOD, {}, &result, nullptr);
  }
}

bool XmlHttp::WaitForResponse(std::optional<std::int32_t> seconds) {
  if (shared_) {
    std::unique_lock lock(shared_->mutex);
    auto done = [&] { return shared_->done; };
    if (seconds && *seconds >= 0) shared_->ended.wait_for(lock, std::chrono::seconds(*seconds), done);
    else shared_->ended.wait(lock, done);
  }
  Collect();
  return state_ == 4;
}

std::int32_t XmlHttp::readyState() {
  Collect();
  return state_;
}

const net::Response& XmlHttp::Answer() {
  Collect();
  if (state_ != 4) RaiseNotAvailable();
  if (failure_) throw com::ComError(com::E_FAIL, "msxml3.dll", failure_->second);
  return *response_;
}

std::int32_t XmlHttp::status() { return static_cast<std::int32_t>(Answer().status); }
std::string XmlHttp::statusText() { return Answer().statusText; }

std::string XmlHttp::responseText() {
  const net::Response& r = Answer();
  const std::string& body = r.body;
  if (body.starts_with("\xFF\xFE")) return com::Utf16LeBytesToUtf8(body.substr(2));
  if (body.starts_with("\xEF\xBB\xBF")) return body.substr(3);
  std::string charset = CharsetOf(r.Header("Content-Type").value_or(""));
  if (charset == "iso-8859-1" || charset == "windows-1252" || charset == "us-ascii")
    return com::Cp1252ToUtf8(body);
  return body;
}

com::ComPtr<Document> XmlHttp::responseXML() {
  const net::Response& r = Answer();
  if (!responseXml_) {
    responseXml_ = com::MakeObject<Document>();
    responseXml_->LoadBytes(r.body, url_);
  }
  return responseXml_;
}

std::string XmlHttp::getResponseHeader(const std::string& name) {
  return Answer().Header(name).value_or("");
}

std::string XmlHttp::getAllResponseHeaders() { return Answer().AllHeaders(); }

// ---- automation ----

void XmlHttp::openMember(const std::string& method, const std::string& url, const com::Variant& async,
                         const com::Variant& user, const com::Variant& password) {
  bool isAsync = async.IsMissing() || async.IsEmpty() ? true : async.ToBool();
  Open(method, url, isAsync, OptionalText(user), OptionalText(password));
}

void XmlHttp::sendMember(const com::Variant& body) {
  if (body.IsMissing() || body.IsEmpty() || body.IsNull()) return Send(std::nullopt);
  if (body.IsObject()) {
    if (Node* n = Node::FromDispatch(body.RawDispatch())) return Send(n->xml());
  }
  if (body.IsArray()) {
    // Raw bytes from a byte array.
    std::string bytes;
    for (const com::Variant& item : com::Items(body)) bytes += static_cast<char>(item.ToByte());
    return Send(std::move(bytes));
  }
  Send(body.ToString());
}

void XmlHttp::setProxyMember(std::int32_t setting, const com::Variant& server, const com::Variant& bypass) {
  SetProxy(setting, OptionalText(server), OptionalText(bypass));
}

bool XmlHttp::waitMember(const com::Variant& seconds) {
  return WaitForResponse(seconds.IsMissing() ? std::nullopt : std::optional(seconds.ToInt32()));
}

void XmlHttp::putOnReadyStateChange(com::IDispatch* handler) { onReadyStateChange_ = handler; }

com::Variant XmlHttp::getOnReadyStateChange() const {
  return com::Variant(onReadyStateChange_.get());
}

const com::DispatchTable& XmlHttp::Table() const {
  static const auto table = com::DispatchTable::Build<XmlHttp>("IXMLHTTPRequest")
      .Method("open", &XmlHttp::openMember)
      .Method("setRequestHeader", &XmlHttp::SetRequestHeader)
      .Method("getResponseHeader", &XmlHttp::getResponseHeader)
      .Method("getAllResponseHeaders", &XmlHttp::getAllResponseHeaders)
      .Method("send", &XmlHttp::sendMember)
      .Method("abort", &XmlHttp::Abort)
      .Get("status", &XmlHttp::status)
      .Get("statusText", &XmlHttp::statusText)
      .Get("responseXML", &XmlHttp::responseXML)
      .Get("responseText", &XmlHttp::responseText)
      .Get("readyState", &XmlHttp::readyState)
      .Put("onreadystatechange", &XmlHttp::putOnReadyStateChange)
      .PutRef("onreadystatechange", &XmlHttp::putOnReadyStateChange)
      .Get("onreadystatechange", &XmlHttp::getOnReadyStateChange)
      .Method("setTimeouts", &XmlHttp::SetTimeouts)
      .Method("setProxy", &XmlHttp::setProxyMember)
      .Method("waitForResponse", &XmlHttp::waitMember)
      .Done();
  return table;
}

}  // namespace xml
