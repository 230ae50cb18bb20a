// Running one message of requests.
#include "MessageProcessor.h"

#include "IncludeRetElement.h"

#include <regex>

#include "com/strings.h"
#include "qbxmlrp/errors.h"
#include "xml/document.h"

namespace qbxmlrp {
namespace {

constexpr const char* kUnsupportedVersion = "The version of QBXML that was requested is not supported or is unknown.";

// The message without its DOCTYPE, whose public-only form XML itself does not allow.
std::string WithoutDoctype(const std::string& text) {
  auto at = text.find("<!DOCTYPE");
  if (at == std::string::npos) return text;
  auto end = text.find('>', at);
  if (end == std::string::npos) return text;
  return text.substr(0, at) + text.substr(end + 1);
}

void Attribute(std::string& out, std::string_view name, std::string_view value) {
  out += ' ';
  out += name;
  out += "=\"";
  if (value.find_first_of("&<>\"'") == std::string_view::npos) out += value;  // what the escape changes
  else out += com::EscapeMarkup(value);
  out += '"';
}

// The response element of a request: Rq becomes Rs.
std::string ResponseName(const std::string& rq) { return rq.substr(0, rq.size() - 2) + "Rs"; }

}  // namespace

std::string MessageVersion(const std::string& text) {
  static const std::regex pi(R"(<\?qbxml\s+version\s*=\s*["']([^"']+)["'])");
  static const std::regex doctype(R"(<!DOCTYPE\s+QBXML\s+PUBLIC\s+['"]-//INTUIT//DTD QBXML (?:QBD )?([A-Za-z]*[0-9.]+)//EN)");
  std::smatch m;
  const std::string head = text.substr(0, 400);
  if (std::regex_search(head, m, pi)) return m[1];
  if (std::regex_search(head, m, doctype)) return m[1];
  return {};
}

MessageResult MessageProcessor::Process(const std::string& text, bool subscriptionSet, CompanyFile* company,
                                        CompanyFile& subscriptions, Session& session, Secrets& secrets,
                                        Overrides& overrides, bool noRights,
                                        const std::vector<std::string>& supported) {
  std::string versionText = MessageVersion(text);
  if (versionText.empty()) versionText = "1.0";
  bool known = false;
  for (auto& v : supported) known = known || VersionNumber(v) == VersionNumber(versionText);
  if (!known) throw Refusal{kErrParse, kUnsupportedVersion};
  const double version = VersionNumber(versionText);

  auto doc = com::MakeObject<xml::Document>(4);
  doc->ShareNames(true);  // a message is read once, never changed
  if (!doc->LoadXml(WithoutDoctype(text))) throw Refusal{kErrParse, std::string(ErrorText(kErrParse))};
  auto root = doc->documentElement();
  const char* setName = subscriptionSet ? "QBXMLSubscriptionMsgsRq" : "QBXMLMsgsRq";
  auto set = root && root->nodeName() == "QBXML" ? Child(*root, setName) : com::ComPtr<xml::Node>();
  if (!set) throw Refusal{kErrParse, std::string(ErrorText(kErrParse))};
  const std::string onError = set->Attribute("onError").value_or("stopOnError");
  if (onError != "stopOnError" && onError != "continueOnError" && onError != "rollbackOnError")
    throw Refusal{kErrParse, std::string(ErrorText(kErrParse))};

  // Every request fits before any runs.
  const std::string country = company ? company->Setting("Country", "US") : "US";
  std::vector<com::ComPtr<xml::Node>> requests;
  for (auto c = set->firstChild(); c; c = c->nextSibling()) {
    if (c->Type() != xml::NodeType::Element) continue;
    const std::string name = c->nodeName();
    const Kinds::Kind* kind = kinds_.Find(name);
    bool inSet = kind && (kind->set == Kinds::Set::Both ||
                          (kind->set == Kinds::Set::Subscription) == subscriptionSet);
    if (!inSet) throw Refusal{kErrParse, std::string(ErrorText(kErrParse)) + " " + name + " is not a request here."};
    if (auto why = kinds_.descriptions().Check(*c, name, version, country); !why.empty())
      throw Refusal{kErrParse, std::string(ErrorText(kErrParse)) + " " + why};
    requests.push_back(c);
  }

  CompanyFile& store = company ? *company : subscriptions;
  Database& db = store.db();
  MessageResult result;
  std::string& out = result.reply;
  out = "<?xml version=\"1.0\" ?>\n<QBXML>\n";
  out += subscriptionSet ? "<QBXMLSubscriptionMsgsRs>\n" : "<QBXMLMsgsRs>\n";
  db.Exec("BEGIN IMMEDIATE");
  bool rollbackAll = false;
  try {
    for (auto& rq : requests) {
      const std::string name = rq->nodeName();
      const std::string rs = ResponseName(name);
      if (auto c = overrides.canned.find(name); c != overrides.canned.end()) {
        out += c->second;
        out += '\n';
        overrides.canned.erase(c);
        continue;
      }
      std::string body;
      Reply reply(body);
      std::vector<DataEvent> events;
      RequestContext ctx{store, subscriptions, session, *rq, version, reply, events, secrets, noRights, {}};
      Status status;
      if (auto o = overrides.statuses.find(name); o != overrides.statuses.end()) {
        status = o->second;
        overrides.statuses.erase(o);
      } else if (noRights && name != "HostQueryRq" && name != "EntityQueryRq") {
        status = Error(3260, "Insufficient permission level to perform this action.");
      } else if (session.readOnly && name.find("Query") == std::string::npos) {
        status = Error(3260, "Insufficient permission level to perform this action.");
      } else {
        const Kinds::Kind& kind = *kinds_.Find(name);
        const bool savepoint = kind.undo == Kinds::Undo::Savepoint;
        if (savepoint) db.Prepare("SAVEPOINT rq").Run();
        try {
          status = kind.handler(ctx);
        } catch (const SqlError& e) {
          body.clear();
          status = Error(3180, std::string("There was an error when saving the request's changes: ") + e.what());
        }
        if (!status.Failed() && name.size() > 7 && name.compare(name.size() - 7, 7, "QueryRq") == 0)
          body = KeepIncludedElements(body, ChildTexts(*rq, "IncludeRetElement"));
        if (status.Failed()) {
          // Its changes go; what it answered stays (a query may answer part of what it found).
          if (savepoint) db.Prepare("ROLLBACK TO rq").Run();
          events.clear();
        }
        if (savepoint) db.Prepare("RELEASE rq").Run();
      }
      out += '<';
      out += rs;
      if (auto id = rq->Attribute("requestID")) Attribute(out, "requestID", *id);
      Attribute(out, "statusCode", std::to_string(status.code));
      Attribute(out, "statusSeverity", status.Severity());
      Attribute(out, "statusMessage", status.message);
      for (auto& [k, v] : ctx.attributes) Attribute(out, k, v);
      if (body.empty()) {
        out += " />\n";
      } else {
        out += '>';
        out += body;
        out += "</" + rs + ">\n";
      }
      if (status.Failed()) {
        if (onError == "rollbackOnError") {
          rollbackAll = true;
          break;
        }
        if (onError == "stopOnError") break;
      } else {
        result.events.insert(result.events.end(), std::make_move_iterator(events.begin()),
                             std::make_move_iterator(events.end()));
      }
    }
  } catch (...) {
    db.Exec("ROLLBACK");
    throw;
  }
  if (rollbackAll) {
    db.Exec("ROLLBACK");
    result.events.clear();
  } else {
    store.SaveCounters();
    db.Exec("COMMIT");
  }
  out += subscriptionSet ? "</QBXMLSubscriptionMsgsRs>\n" : "</QBXMLMsgsRs>\n";
  out += "</QBXML>\n";
  struct Parsed {
    com::ComPtr<xml::Document> doc;
    std::vector<com::ComPtr<xml::Node>> requests;
  };
  result.parsed = std::make_shared<Parsed>(Parsed{std::move(doc), std::move(requests)});
  return result;
}

}  // namespace qbxmlrp
