// The update service client over the network layer.
#include "Updater.h"

#include <chrono>
#include <vector>

#include "com/error.h"
#include "com/late.h"
#include "helpers/helpers.h"
#include "net/transfer.h"
#include "win/registry.h"
#include "xml/document.h"
#include "xml/node_list.h"

namespace helpers {
namespace {

// Talks to an update service over HTTP on behalf of a late-bound application object. Every member
// that makes a transfer reads its settings from the registry afresh, so a changed address or
// time-out applies to the next call without any cached state. Requests take their proxy from the
// application and their time-outs from the settings. Except in the reachability probe, a network
// failure or a status outside 200 to 299 is raised as a ComError through one helper. Manifest text
// passes through one shared check before an update is reported or its details are fetched.
struct ServiceSettings {
  std::string manifestUrl, messagesUrl;
  std::chrono::milliseconds timeout{30'000};
};

// Failing to open the key is no error here: the caller gets empty addresses and the 30-second
// time-out, and an empty address is what the members test to raise kNotConfigured.
ServiceSettings ReadSettings() {
  ServiceSettings s;
  win::ScopedKey key;
  if (win::RegOpenKeyEx(win::HKEY_LOCAL_MACHINE, kUpdatesKey, 0, win::KEY_READ, key.Out()) != win::ERROR_SUCCESS)
    return s;
  s.manifestUrl = win::RegGetString(key.Get(), "ManifestUrl").value_or("");
  s.messagesUrl = win::RegGetString(key.Get(), "MessagesUrl").value_or("");
  // A missing or zero value keeps the default, so 0 cannot switch the time-out off; a stored 45
  // gives 45,000 ms.
  if (auto seconds = win::RegGetDword(key.Get(), "TimeoutSeconds"); seconds && *seconds > 0)
    s.timeout = std::chrono::seconds(*seconds);
  return s;
}

// Being noreturn lets callers use it as the last statement of a branch, as Transfer does in its
// catch block without returning a Response.
[[noreturn]] void Fail(std::string_view text) {
  throw com::ComError(com::DISP_E_EXCEPTION, "QUORVANE_1_12.Updater", std::string(text));
}

// Reads a late-bound member as text. Empty and Null are turned into an empty string before
// ToString is reached, so callers need only test for empty().
std::string Text(const com::ComPtr<com::IDispatch>& object, std::string_view member) {
  com::Variant v = com::Get(object, member);
  return v.IsEmpty() || v.IsNull() ? std::string() : v.ToString();
}

// The transfer options: the host's proxy settings when it has them and they are on (a
// failure to read them leaves the system's own), the service's time-out, the host's agent.
net::TransferOptions OptionsFor(com::IDispatch* app, const ServiceSettings& settings) {
  net::TransferOptions options;
  options.agent = "Quorvane/1.12";
  options.connectTimeout = settings.timeout;
  options.receiveTimeout = settings.timeout;
  // The agent and time-outs are already set, so a call without an application still gets usable
  // options, just without the proxy lookup.
  if (!app) return options;
  try {
    com::ComPtr<com::IDispatch> proxy = com::Get(com::ComPtr<com::IDispatch>(app), "Proxy").ToDispatch();
    if (proxy && com::Get(proxy, "UseProxySettings").ToBool()) {
      const std::string server = Text(proxy, "Server"), port = Text(proxy, "Port");
      // Without a server name the access type stays at its default even when the proxy is switched
      // on. Server "proxy" with port "8080" gives "proxy:8080"; an empty port gives "proxy" with
      // no trailing colon.
      if (!server.empty()) {
        options.access = net::AccessType::Proxy;
        options.proxy = port.empty() ? server : server + ":" + port;
        options.bypass = Text(proxy, "Bypass");
      }
    }
  } catch (const com::ComError&) {
    // No proxy object, or the UI thread no longer answers: the system's settings.
  }
  return options;
}

// Turns a NetError into the ComError that automation callers receive, with wording that separates
// a time-out from other failures. An HTTP error status is no NetError here; RequireSuccess deals
// with that afterwards.
net::Response Transfer(const net::Request& request, const net::TransferOptions& options) {
  try {
    return net::Fetch(request, options);
  } catch (const net::NetError& e) {
    Fail(std::string(e.TimedOut() ? "The update service did not answer in time: " : "The update service cannot be reached: ") +
         e.what());
  }
}

void RequireSuccess(const net::Response& answer) {
  // 204 passes as success, which CheckForUpdates relies on; a 304 or 404 raises with its number
  // and status text.
  if (answer.status >= 200 && answer.status < 300) return;
  Fail("The update service answered " + std::to_string(answer.status) + " " + answer.statusText + ".");
}

// The <update> element of a manifest text; null when it lists none. Raises for text that is
// no manifest.
com::ComPtr<xml::Node> ParseManifest(const std::string& text, com::ComPtr<xml::Document>& document) {
  // The document is handed back through the parameter so that the caller can go on querying the
  // root, which is known to exist once this function returns.
  document = com::MakeObject<xml::Document>();
  if (!document->LoadXml(text)) Fail(Updater::kMalformed);
  com::ComPtr<xml::Node> root = document->documentElement();
  if (!root || root->nodeName() != "manifest") Fail(Updater::kMalformed);
  com::ComPtr<xml::Node> update = root->SelectSingleNode("update");
  // Only the presence of the version attribute is tested; its value is not examined. A manifest
  // without an update element is valid and gives null.
  if (update && !update->Attribute("version")) Fail(Updater::kMalformed);
  return update;
}

}  // namespace

const com::DispatchTable& Updater::Table() const {
  // Built on the first call and shared by all instances. The numbers are the dispatch ids under
  // which late-bound callers reach the members, so they must stay unique.
  static const auto table = com::DispatchTable::Build<Updater>("QuorvaneUpdater")
      .Method("IsOnline", &Updater::IsOnline, 1)
      .Method("CheckForUpdates", &Updater::CheckForUpdates, 2)
      .Method("DownloadUpdateManifest", &Updater::DownloadUpdateManifest, 3)
      .Method("SendReceiveMessages", &Updater::SendReceiveMessages, 4)
      .Get("Configured", &Updater::Configured, 5)
      .Done();
  return table;
}

bool Updater::Configured() const { return !ReadSettings().manifestUrl.empty(); }

// Sends HEAD so that no manifest body is transferred. A missing address is raised as an error
// rather than reported as offline, and even a 404 or 500 answer counts as online.
void Updater::IsOnline(com::IDispatch* app, bool& online) {
  const ServiceSettings settings = ReadSettings();
  if (settings.manifestUrl.empty()) Fail(kNotConfigured);
  net::Request request;
  request.method = "HEAD";
  request.url = settings.manifestUrl;
  try {
    net::Fetch(request, OptionsFor(app, settings));
    online = true;  // any answer: the service is there
  } catch (const net::NetError&) {
    online = false;
  }
}

void Updater::CheckForUpdates(com::IDispatch* app, std::string& manifest, bool& available) {
  const ServiceSettings settings = ReadSettings();
  if (settings.manifestUrl.empty()) Fail(kNotConfigured);
  net::Request request;
  request.url = settings.manifestUrl;
  net::Response answer = Transfer(request, OptionsFor(app, settings));
  RequireSuccess(answer);
  // The outputs are reset only after a successful transfer; an error raised earlier leaves the
  // caller's values as they were.
  manifest.clear();
  available = false;
  // An empty answer must be caught before parsing, because ParseManifest would raise it as
  // malformed. A body of "\r\n" therefore means no update, just as a 204 does.
  if (answer.status == 204 || answer.body.find_first_not_of(" \t\r\n") == std::string::npos) return;
  com::ComPtr<xml::Document> document;
  // An update listed, or the update module's own form (<updates> with its content, patch and
  // upgrade sets), which is handed on unchanged.
  if (ParseManifest(answer.body, document) || document->documentElement()->SelectSingleNode("updates")) {
    manifest = answer.body;
    available = true;
  }
}

// Takes manifest text such as CheckForUpdates returns. Empty text gives an empty result, an update
// with an href is fetched from there, and in the remaining valid cases the text itself is the
// result.
void Updater::DownloadUpdateManifest(com::IDispatch* app, const std::string& manifest, std::string& result) {
  if (manifest.empty()) {
    result.clear();
    return;
  }
  com::ComPtr<xml::Document> document;
  com::ComPtr<xml::Node> update = ParseManifest(manifest, document);
  // A manifest without an update element and an update without an href both end up as an absent
  // value, so one test below covers both.
  auto href = update ? update->Attribute("href") : std::nullopt;
  if (!href || href->empty()) {
    result = manifest;  // the manifest is the whole description of the update
    return;
  }
  // Only the time-out is used from these settings; the address comes from the manifest.
  const ServiceSettings settings = ReadSettings();
  net::Request request;
  request.url = *href;
  net::Response answer = Transfer(request, OptionsFor(app, settings));
  RequireSuccess(answer);
  result = answer.body;
}

// Posts the whole outbound queue in one request, removes what was sent, then adds the messages in
// the answer to the inbound queue. The request is made even when nothing is waiting, since it is
// also how messages are received.
void Updater::SendReceiveMessages(com::IDispatch* app) {
  const ServiceSettings settings = ReadSettings();
  if (settings.messagesUrl.empty()) Fail(kNotConfigured);
  com::ComPtr<com::IDispatch> application(app);
  com::ComPtr<com::IDispatch> messages = com::Get(application, "Messages").ToDispatch();
  com::ComPtr<com::IDispatch> outBound = com::Get(messages, "OutBound").ToDispatch();
  // The outbound messages as one document, built node by node so that every text is escaped.
  auto out = com::MakeObject<xml::Document>();
  out->LoadXml("<messages/>");
  com::ComPtr<xml::Node> root = out->documentElement();
  std::vector<std::string> sent;
  // The collection counts from 1, and the count is read once, so messages queued during the loop
  // wait for the next exchange.
  for (std::int32_t i = 1, n = com::Get(outBound, "Count").ToInt32(); i <= n; ++i) {
    com::ComPtr<com::IDispatch> message = com::Get(outBound, "Item", i).ToDispatch();
    com::ComPtr<xml::Node> element = out->CreateElement("message");
    element->SetAttribute("id", Text(message, "Id"));
    element->SetAttribute("category", Text(message, "Category"));
    for (const char* field : {"Subject", "Body"}) {
      // The std::string makes this a comparison of characters; comparing two const char pointers
      // would compare addresses.
      com::ComPtr<xml::Node> child = out->CreateElement(field == std::string("Subject") ? "subject" : "body");
      child->put_text(Text(message, field));
      element->AppendChild(*child);
    }
    root->AppendChild(*element);
    // Ids are kept because removing items while walking by index would shift those that follow.
    sent.push_back(Text(message, "Id"));
  }
  net::Request request;
  request.method = "POST";
  request.url = settings.messagesUrl;
  request.headers = {{"Content-Type", "text/xml; charset=utf-8"}};
  request.body = out->xml();
  net::Response answer = Transfer(request, OptionsFor(app, settings));
  RequireSuccess(answer);
  // Removal waits for a success status, so a failed transfer leaves the queue whole for another
  // try. Only the ids in this request are removed.
  for (const std::string& id : sent) com::Call(outBound, "Remove", id);
  if (answer.body.find_first_not_of(" \t\r\n") == std::string::npos) return;
  auto in = com::MakeObject<xml::Document>();
  if (!in->LoadXml(answer.body) || !in->documentElement() || in->documentElement()->nodeName() != "messages")
    Fail("The message service's answer is malformed.");
  com::ComPtr<com::IDispatch> inBound = com::Get(messages, "InBound").ToDispatch();
  com::ComPtr<xml::NodeList> received = in->documentElement()->SelectNodes("message");
  for (std::int32_t i = 0; i < received->length(); ++i) {
    com::ComPtr<xml::Node> node = received->item(i);
    com::ComPtr<com::IDispatch> message = com::Call(messages, "NewMessage").ToDispatch();
    com::Put(message, "Category", node->Attribute("category").value_or(""));
    auto subject = node->SelectSingleNode("subject");
    auto body = node->SelectSingleNode("body");
    // A missing subject or body element becomes empty text, so an incomplete message is still
    // delivered.
    com::Put(message, "Subject", subject ? subject->text() : std::string());
    com::Put(message, "Body", body ? body->text() : std::string());
    com::Call(inBound, "Add", message);
  }
}

}  // namespace helpers
