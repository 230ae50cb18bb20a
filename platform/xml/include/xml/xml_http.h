// The XML HTTP request object (MSXML2.XMLHTTP and MSXML2.ServerXMLHTTP) over the network
// layer. A synchronous send returns with the answer; an asynchronous one runs the transfer
// on a worker thread, and readyState reaches 4 once it has ended: callers poll it while
// their message loop runs. How the end of an asynchronous transfer is announced on the
// caller's thread is the one seam to the window layer (AsyncCompletion).
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "com/dispatch.h"
#include "com/object.h"
#include "com/variant.h"
#include "net/transfer.h"
#include "xml/document.h"

namespace xml {

// Carries a call from a worker thread to the thread that owns the request object. The
// default carries nothing: readyState is then seen to change when it is next read. The window
// layer installs one that posts to its queue, which also lets onreadystatechange be called.
class AsyncCompletion {
 public:
  virtual ~AsyncCompletion() = default;
  // Called on the worker; `call` must run later on the owner's thread.
  virtual void Post(std::function<void()> call) = 0;
};
void SetAsyncCompletion(std::shared_ptr<AsyncCompletion> completion);

class XmlHttp : public com::Object {
 public:
  // `server`: the ServerXMLHTTP flavour (its default time-outs).
  explicit XmlHttp(bool server = false);
  ~XmlHttp() override;

  // ---- typed API, also the automation members ----
  void Open(const std::string& method, const std::string& url, bool async,
            const std::string& user = {}, const std::string& password = {});
  void SetRequestHeader(const std::string& name, const std::string& value);
  // Milliseconds; 0 or less means no limit.
  void SetTimeouts(std::int32_t resolve, std::int32_t connect, std::int32_t send, std::int32_t receive);
  // 0 preconfigured, 1 direct, 2 through `server`, bypassing `bypass` (ServerXMLHTTP).
  void SetProxy(std::int32_t setting, const std::string& server, const std::string& bypass);
  void Send(std::optional<std::string> body);
  void Abort();
  // ServerXMLHTTP: waits up to `seconds` (forever when omitted) for the answer.
  bool WaitForResponse(std::optional<std::int32_t> seconds);

  std::int32_t readyState();
  // The answer's members raise "not yet available" before readyState 4, and the transfer's
  // own error when it failed.
  std::int32_t status();
  std::string statusText();
  std::string responseText();
  com::ComPtr<Document> responseXML();
  std::string getResponseHeader(const std::string& name);
  std::string getAllResponseHeaders();

  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "msxml3.dll"; }

 private:
  struct Shared;  // what the worker and the owner both see

  void openMember(const std::string& method, const std::string& url, const com::Variant& async,
                  const com::Variant& user, const com::Variant& password);
  void sendMember(const com::Variant& body);
  void setProxyMember(std::int32_t setting, const com::Variant& server, const com::Variant& bypass);
  bool waitMember(const com::Variant& seconds);
  void putOnReadyStateChange(com::IDispatch* handler);
  com::Variant getOnReadyStateChange() const;
  // Takes over the worker's result once it has ended; joins it.
  void Collect();
  const net::Response& Answer();
  void Reset();

  bool server_;
  std::int32_t state_ = 0;  // readyState as the owner sees it
  std::string method_, url_;
  bool async_ = true;
  net::Headers headers_;
  net::TransferOptions options_;
  std::shared_ptr<Shared> shared_;
  std::thread worker_;
  std::optional<net::Response> response_;
  std::optional<std::pair<int, std::string>> failure_;
  com::ComPtr<Document> responseXml_;
  com::ComPtr<com::IDispatch> onReadyStateChange_;
};

}  // namespace xml
