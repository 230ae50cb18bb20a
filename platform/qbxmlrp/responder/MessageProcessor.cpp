// Running one message of requests.
#include "MessageProcessor.h"

#include "IncludeRetElement.h"

#include <algorithm>
#include <optional>
#include <regex>

#include "com/strings.h"
#include "qbxmlrp/errors.h"
#include "xml/document.h"

namespace qbxmlrp {
namespace {

constexpr const char* kUnsupportedVersion = "The version of QBXML that was requested is not supported or is unknown.";
constexpr const char* kNotOffered = "This feature is not enabled or not available in this version of QuickBooks.";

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
  if (!ChangedByEscape(value, true)) out += value;
  else out += com::EscapeMarkup(value);
  out += '"';
}

// The response element of a request: Rq becomes Rs.
std::string ResponseName(const std::string& rq) { return rq.substr(0, rq.size() - 2) + "Rs"; }

// A request comes as an element of a document or as one read flat; the run of a message is
// written once for both.
using DocRequest = com::ComPtr<xml::Node>;
using FlatRequest = FlatMessage::View;

std::string RequestName(const DocRequest& rq) { return rq->nodeName(); }
std::string RequestName(FlatRequest rq) { return rq.Name(); }
std::optional<std::string> RequestId(const DocRequest& rq) { return rq->Attribute("requestID"); }
std::optional<std::string> RequestId(FlatRequest rq) { return rq.Attribute("requestID"); }

std::vector<std::string> IncludedElements(const DocRequest& rq) { return ChildTexts(*rq, "IncludeRetElement"); }
std::vector<std::string> IncludedElements(FlatRequest rq) {
  std::vector<std::string> out;
  for (auto c = rq.FirstElement(); c; c = c.NextElement())
    if (c.NameIs("IncludeRetElement")) out.push_back(c.Text());
  return out;
}

Status Handle(const Kinds::Kind& kind, RequestState& state, const DocRequest& rq) {
  RequestContext ctx(state, *rq);
  Status status = kind.handler(ctx);
  state.attributes = std::move(ctx.attributes);
  return status;
}
Status Handle(const Kinds::Kind& kind, RequestState& state, FlatRequest rq) { return kind.flat(state, rq); }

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

namespace {

// The number of the character reference at `at` ("&#146;" or "&#x92;") and the position past
// it; nullopt for anything else.
std::optional<std::uint32_t> CharacterReference(const std::string& text, std::size_t at, std::size_t& end) {
  std::size_t i = at + 2;
  const bool hex = i < text.size() && text[i] == 'x';
  if (hex) ++i;
  std::uint32_t value = 0;
  std::size_t digits = 0;
  for (; i < text.size() && text[i] != ';'; ++i, ++digits) {
    const char c = text[i];
    const int d = (c >= '0' && c <= '9')                           ? c - '0'
                  : hex && (c | 0x20) >= 'a' && (c | 0x20) <= 'f' ? (c | 0x20) - 'a' + 10
                                                                  : -1;
    if (d < 0 || digits >= 8) return std::nullopt;
    value = value * (hex ? 16 : 10) + std::uint32_t(d);
  }
  if (digits == 0 || i >= text.size()) return std::nullopt;
  end = i + 1;
  return value;
}

}  // namespace

const std::string& WithPackageCharacters(const std::string& text, std::string& rewritten) {
  std::size_t i = text.find("&#");
  if (i == std::string::npos) return text;
  // Where a comment, CDATA section or processing instruction before the first reference begins.
  i = std::min(i, text.find("<!"));
  i = std::min(i, text.find("<?"));
  std::size_t copied = 0;  // the text before it is in `rewritten` or replaced there
  bool changed = false;
  while ((i = text.find_first_of("&<", i)) != std::string::npos) {
    if (text[i] == '<') {
      const char* close = text.compare(i, 4, "<!--") == 0        ? "-->"
                          : text.compare(i, 9, "<![CDATA[") == 0 ? "]]>"
                          : text.compare(i, 2, "<?") == 0        ? "?>"
                                                                 : nullptr;
      if (!close) {
        ++i;
        continue;
      }
      const std::size_t end = text.find(close, i + 2);
      if (end == std::string::npos) break;  // not well-formed: the reader refuses it as it is
      i = end + std::char_traits<char>::length(close);
      continue;
    }
    std::size_t end = 0;
    const auto value = text.compare(i, 2, "&#") == 0 ? CharacterReference(text, i, end) : std::nullopt;
    if (!value || *value < 0x80 || *value > 0x9F) {
      ++i;
      continue;
    }
    if (!changed) rewritten.clear();
    changed = true;
    rewritten.append(text, copied, i - copied);
    // Still a reference, of the character's own number: the message may declare any encoding.
    rewritten += "&#";
    rewritten += std::to_string(std::uint32_t(com::Utf8ToUtf16(com::Cp1252ToUtf8(std::string(1, char(*value))))[0]));
    rewritten += ';';
    copied = i = end;
  }
  if (!changed) return text;
  rewritten.append(text, copied, std::string::npos);
  return rewritten;
}

MessageResult MessageProcessor::Process(const std::string& received, bool subscriptionSet, CompanyFile* company,
                                        CompanyFile& subscriptions, Session& session, Secrets& secrets,
                                        Overrides& overrides, bool noRights,
                                        const std::vector<std::string>& supported) {
  std::string rewritten;
  const std::string& text = WithPackageCharacters(received, rewritten);
  std::string versionText = MessageVersion(text);
  if (versionText.empty()) versionText = "1.0";
  bool known = false;
  for (auto& v : supported) known = known || VersionNumber(v) == VersionNumber(versionText);
  if (!known) throw Refusal{kErrParse, kUnsupportedVersion};
  const Run run{versionText, VersionNumber(versionText), subscriptionSet, company, subscriptions, session,
                secrets,                   overrides,       noRights, text.size()};
  const std::string country = company ? company->Setting("Country", "US") : "US";
  const char* setName = subscriptionSet ? "QBXMLSubscriptionMsgsRq" : "QBXMLMsgsRq";

  // A message of kinds that are answered read flat, in the plain form, that fits: no document.
  // Any other (or one that would be refused) takes the document's path, which decides.
  {
    // The table is kept for the next message: a large message's is megabytes, which a fresh
    // one would take from the system again (no message runs inside another).
    static thread_local FlatMessage flat;
    std::vector<std::pair<FlatRequest, const Kinds::Kind*>> requests;
    if (ReadFlat(flat, text, setName, run, country, requests)) {
      auto set = flat.Root().Child(setName);
      return RunRequests(requests, set.Attribute("onError").value_or("stopOnError"), run);
    }
  }

  auto doc = com::MakeObject<xml::Document>(4);
  doc->ShareNames(true);  // a message is read once, never changed
  if (!doc->LoadXml(WithoutDoctype(text))) throw Refusal{kErrParse, std::string(ErrorText(kErrParse))};
  auto root = doc->documentElement();
  auto set = root && root->nodeName() == "QBXML" ? Child(*root, setName) : com::ComPtr<xml::Node>();
  if (!set) throw Refusal{kErrParse, std::string(ErrorText(kErrParse))};
  const std::string onError = set->Attribute("onError").value_or("stopOnError");
  if (!KnownOnError(onError)) throw Refusal{kErrParse, std::string(ErrorText(kErrParse))};

  // A message read as a document is checked against the published schema of its version
  // where there is one, as the package checks it: what it refuses is the parse error, and a
  // request it takes that the descriptions cannot is answered, not refused with the message.
  // Without one, every request fits its description before any runs.
  const bool published = schemas_ && country == "US" && schemas_->Has(versionText);
  if (published)
    if (auto why = schemas_->Check(versionText, WithoutDoctype(text)); !why.empty())
      throw Refusal{kErrParse, std::string(ErrorText(kErrParse)) + " " + why};
  std::vector<std::pair<DocRequest, const Kinds::Kind*>> requests;
  for (auto c = set->firstChild(); c; c = c->nextSibling()) {
    if (c->Type() != xml::NodeType::Element) continue;
    const std::string name = c->nodeName();
    const Kinds::Kind* kind = InSet(name, subscriptionSet);
    const std::string why = kind ? kinds_.descriptions().Check(*c, name, run.version, country) : name + " is not a request here.";
    if (!why.empty() && !published) throw Refusal{kErrParse, std::string(ErrorText(kErrParse)) + " " + why};
    requests.emplace_back(c, why.empty() ? kind : nullptr);  // null: valid, but not one the stand-in acts on
  }
  MessageResult result = RunRequests(requests, onError, run);
  struct Parsed {
    com::ComPtr<xml::Document> doc;
    std::vector<std::pair<DocRequest, const Kinds::Kind*>> requests;
  };
  result.parsed = std::make_shared<Parsed>(Parsed{std::move(doc), std::move(requests)});
  return result;
}

bool MessageProcessor::KnownOnError(const std::string& onError) {
  return onError == "stopOnError" || onError == "continueOnError" || onError == "rollbackOnError";
}

const Kinds::Kind* MessageProcessor::InSet(std::string_view name, bool subscriptionSet) const {
  const Kinds::Kind* kind = kinds_.Find(name);
  const bool inSet =
      kind && (kind->set == Kinds::Set::Both || (kind->set == Kinds::Set::Subscription) == subscriptionSet);
  return inSet ? kind : nullptr;
}

bool MessageProcessor::ReadFlat(FlatMessage& flat, const std::string& text, const char* setName, const Run& run,
                                const std::string& country,
                                std::vector<std::pair<FlatMessage::View, const Kinds::Kind*>>& requests) const {
  if (!flat.Read(text)) return false;
  auto root = flat.Root();
  auto set = root.NameIs("QBXML") ? root.Child(setName) : FlatRequest();
  if (!set || !KnownOnError(set.Attribute("onError").value_or("stopOnError"))) return false;
  // The published schemas want the ordinary set's onError: one without is for the document's path.
  if (!run.subscriptionSet && !set.Attribute("onError") && schemas_ && country == "US" && schemas_->Has(run.versionText))
    return false;
  for (auto c = set.FirstElement(); c; c = c.NextElement()) {
    const std::string name = c.Name();
    const Kinds::Kind* kind = InSet(name, run.subscriptionSet);
    if (!kind || !kind->flat || !kinds_.descriptions().Check(c, name, run.version, country).empty()) return false;
    requests.emplace_back(c, kind);
  }
  return true;
}

template <class Request>
MessageResult MessageProcessor::RunRequests(const std::vector<std::pair<Request, const Kinds::Kind*>>& requests,
                                            const std::string& onError, const Run& run) const {
  CompanyFile& store = run.company ? *run.company : run.subscriptions;
  Database& db = store.db();
  Overrides& overrides = run.overrides;
  MessageResult result;
  std::string& out = result.reply;
  // A large add message's answer is about one and a half times its length: reserved, the
  // reply is not copied as it grows.
  out.reserve(run.messageSize * 2);
  out = "<?xml version=\"1.0\" ?>\n<QBXML>\n";
  out += run.subscriptionSet ? "<QBXMLSubscriptionMsgsRs>\n" : "<QBXMLMsgsRs>\n";
  db.Exec("BEGIN IMMEDIATE");
  bool rollbackAll = false;
  // One body and one list of events serve every request in turn.
  std::string body;
  std::vector<DataEvent> events;
  try {
    for (auto& [rq, kind] : requests) {
      const std::string name = RequestName(rq);
      const std::string rs = ResponseName(name);
      if (auto c = overrides.canned.find(name); c != overrides.canned.end()) {
        out += c->second;
        out += '\n';
        overrides.canned.erase(c);
        continue;
      }
      body.clear();
      events.clear();
      Reply reply(body);
      RequestState state{store, run.subscriptions, run.session, run.version, reply, events, run.secrets, run.noRights, {}};
      Status status;
      if (auto o = overrides.statuses.find(name); o != overrides.statuses.end()) {
        status = o->second;
        overrides.statuses.erase(o);
      } else if (!kind) {
        status = Error(3250, kNotOffered);
      } else if (run.noRights && name != "HostQueryRq" && name != "EntityQueryRq") {
        status = Error(3260, "Insufficient permission level to perform this action.");
      } else if (run.session.readOnly && name.find("Query") == std::string::npos) {
        status = Error(3260, "Insufficient permission level to perform this action.");
      } else {
        const bool savepoint = kind->undo == Kinds::Undo::Savepoint;
        if (savepoint) db.Prepare("SAVEPOINT rq").Run();
        try {
          status = Handle(*kind, state, rq);
        } catch (const SqlError& e) {
          body.clear();
          status = Error(3180, std::string("There was an error when saving the request's changes: ") + e.what());
        }
        if (!status.Failed() && name.size() > 7 && name.compare(name.size() - 7, 7, "QueryRq") == 0)
          body = KeepIncludedElements(body, IncludedElements(rq));
        if (status.Failed()) {
          // Its changes go; what it answered stays (a query may answer part of what it found).
          if (savepoint) db.Prepare("ROLLBACK TO rq").Run();
          events.clear();
        }
        if (savepoint) db.Prepare("RELEASE rq").Run();
      }
      out += '<';
      out += rs;
      if (auto id = RequestId(rq)) Attribute(out, "requestID", *id);
      Attribute(out, "statusCode", std::to_string(status.code));
      Attribute(out, "statusSeverity", status.Severity());
      Attribute(out, "statusMessage", status.message);
      for (auto& [k, v] : state.attributes) Attribute(out, k, v);
      if (body.empty()) {
        out += " />\n";
      } else {
        out += '>';
        out += body;
        out += "</";
        out += rs;
        out += ">\n";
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
  out += run.subscriptionSet ? "</QBXMLSubscriptionMsgsRs>\n" : "</QBXMLMsgsRs>\n";
  out += "</QBXML>\n";
  return result;
}

}  // namespace qbxmlrp
