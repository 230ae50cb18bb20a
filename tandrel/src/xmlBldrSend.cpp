// The sending half of the builder: closing a message, the exchange with the request processor,
// the debug log, and the reply's status read by element and attribute name.
#include <charconv>
#include <cstdint>
#include <unordered_map>

#include "com/convert.h"
#include "com/dispatch.h"
#include "com/error.h"
#include "com/late.h"
#include "com/safearray.h"
#include "tandrel/Conversions.h"
#include "tandrel/DebugLog.h"
#include "tandrel/Errors.h"
#include "tandrel/LibraryState.h"
#include "tandrel/xmlBldr.h"
#include "win/types.h"
#include "win/ui.h"

namespace tandrel {

// Closes the open request envelope, hands the text to the session's processor and turns the reply
// into a DOM document, raw text or per-request results. The NewSend methods and XMLInsertFinish go
// through SendToQB, which swaps the pieces into messageText_, calls Exchange and then ReadStatus;
// XMLSendToQB calls Exchange directly and returns the text unparsed. Errors raised in Exchange and
// failure codes found in a reply both end up in errNumberText_ and errMsgText_, which ErrNumber
// and ErrMsg report. The Member methods at the end adapt optional and Variant arguments for
// late-bound callers and are published through Table.
com::ComPtr<xml::Node> ChildElement(const xml::Node& node, std::string_view name) {
  // Text and other non-element nodes between the tags are passed over. An empty name accepts the
  // first element whatever it is called, which is how ReadStatus and PairResponses step down
  // without knowing the response's tag.
  for (auto c = node.firstChild(); c; c = c->nextSibling())
    if (c->Type() == xml::NodeType::Element && (name.empty() || c->baseName() == name)) return c;
  return {};
}

// An argument that is no object, holds a null one or holds an object of another class ends in the
// same raised error, so callers never see null. The reference owns nothing: the Variant's object
// must outlive its use.
xml::Node& NodeArgument(const com::Variant& obj) {
  auto* node = obj.IsObject() ? dynamic_cast<xml::Node*>(obj.RawDispatch()) : nullptr;
  if (!node) com::RaiseObjectRequired("Tandrel50");
  return *node;
}

// The fast parse counts only if it consumed the whole text: "3250" gives 3250 at once, while
// "12abc" stops early and goes on to the slower conversion. The result is false with code 0 when
// neither takes the text.
bool ReadStatusCode(std::string_view text, std::int32_t& code) {
  code = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), code);
  if (error == std::errc() && end == text.data() + text.size()) return true;
  // The rarer forms the platform's conversion takes too (blanks around, a leading "+").
  com::Variant converted;
  if (com::VariantChangeType(converted, com::Variant(text), com::VT_I4) != com::S_OK) {
    // The first parse may have left a prefix behind, such as 12 from "12abc", so the code is
    // cleared again before reporting failure.
    code = 0;
    return false;
  }
  code = converted.ToInt32();
  return true;
}

// Repeats the failing conversion on purpose to obtain the very error it raises, then changes only
// its source. The error is returned, not thrown, so the caller decides whether to raise or record
// it.
com::ComError UnreadableStatusError(std::string_view statusCode, const std::string& source) {
  try {
    (void)com::Variant(statusCode).ToInt32();
  } catch (com::ComError& e) {
    e.set_source(source);
    return e;
  }
  return com::ComError::FromNumber(13, source);  // the conversion took the text after all
}

std::int32_t xmlBldr::ErrNumber() const {
  // The number the kept text begins with (blanks and a sign before it taken as Val takes them),
  // 0 for none. A reply's code that is no number was kept as "0" when it was read.
  const double value = com::RoundHalfEven(LeadingValue(errNumberText_));
  // Written as a negated range test so that NaN fails it too. Casting a value outside the range
  // would be undefined, so 3000000000, for instance, gives 0.
  if (!(value >= INT32_MIN && value <= INT32_MAX)) return 0;
  return static_cast<std::int32_t>(value);
}

// The number and text are kept before raising, so ErrNumber and ErrMsg still answer once the
// caller has caught the error. The source becomes "XMLBldr" whatever it was before.
void xmlBldr::Fail(const com::ComError& e) {
  errNumberText_ = std::to_string(e.number());
  errMsgText_ = e.description();
  com::Raise(e.number(), "XMLBldr", e.description());
}

namespace {

// The message moved into a Variant that the processor reads by reference, and moved back to
// its owner on every path: a message may be megabytes, and a copy's fresh pages cost more
// than writing it did.
struct LentMessage {
  // A reference, so the lent string must outlive this object. Until the destructor runs its
  // content is in text, and the owner must not be read.
  std::string& owner;
  com::Variant text;
  explicit LentMessage(std::string& message) : owner(message), text(std::move(message)) {}
  ~LentMessage() {
    // The processor is given the Variant by reference, so its type is checked again before the
    // string is taken back.
    if (text.IsString()) owner = std::move(text.RawString());
  }
  // A copy would have a second destructor writing to the same owner, so copying is ruled out.
  LentMessage(const LentMessage&) = delete;
  LentMessage& operator=(const LentMessage&) = delete;
};

// Null means nobody is listening. There is one observer for the whole program, not one per
// builder, and setting another replaces it.
SentMessageObserver sentMessageObserver = nullptr;

// The dialog that stops the program when the transport cannot create its objects: shown
// modally until "Ok" or the window's close button. The XML layer is built into the program, so
// there is no parser installer to offer a link to (the dialog has no link).
void ShowParserMissing() {
  win::MessageBoxRequest dialog;
  dialog.caption = "ERROR - This application cannot continue.";
  dialog.text =
      "The installation of the Microsoft XML Parser version 4.0 is either missing or corrupted.  "
      "This application will not function until the parser installation has been corrected.  "
      "Click on the following link to upgrade your installation and then select \"Open\" when "
      "prompted.  After upgrading your parser installation you will need to restart this application.";
  dialog.type = win::MB_OK;
  dialog.okCaption = "Ok";
  win::MessageBox(dialog);
}

}  // namespace

void SetSentMessageObserver(SentMessageObserver observer) { sentMessageObserver = observer; }

// The message is taken by non-const reference because it is lent out during the call; it holds its
// text again on return and when an error leaves.
std::string xmlBldr::Exchange(std::string& message, bool subscription) {
  const auto& session = State().session;
  WriteDebugLine("<OUTGOING>");
  // Logging has to come before the message is lent, since the string is moved from afterwards. The
  // same holds for the observer below.
  WriteDebugLine(message);
  WriteDebugLine("</OUTGOING>");
  std::string reply;
  try {
    // Raised inside the try, so a missing session is also recorded by Fail and reaches the caller
    // with the source "XMLBldr".
    if (!session.processor)
      com::Raise(kErrSessionRequired, "Tandrel", "QBConnect has not been called, or it failed");
    if (sentMessageObserver) sentMessageObserver(message);
    // Declared inside the try so that it is destroyed before a handler runs. SendToQB relies on
    // this: its own handler copies messageText_ back into the pieces and needs the text to be
    // there.
    LentMessage lent(message);
    reply = subscription
                ? com::Call(session.processor, "ProcessSubscription", com::Ref(lent.text)).ToString()
                : com::Call(session.processor, "ProcessRequest", session.ticket, com::Ref(lent.text)).ToString();
  } catch (const com::ComError& e) {
    // This case leaves by its own raise and not through Fail, so the kept error number and text
    // are not updated here. XMLInsertFinish records them itself.
    if (e.number() == 429) {
      ShowParserMissing();
      com::Raise(kErrParserMissing, "tandrel", "Microsoft XML 4.0 parser not installed.");
    }
    Fail(e);
  }
  WriteDebugLine("<RETURNS>");
  WriteDebugLine(reply);
  WriteDebugLine("</RETURNS>");
  return reply;
}

// Looks only at the first response of the first message set; PairResponses is the one to use for a
// message with several requests. A reply without that structure, including an empty document,
// leaves the kept status as it stands.
void xmlBldr::ReadStatus(const xml::Document& reply) {
  auto root = reply.documentElement();
  if (!root || root->baseName() != "QBXML") return;
  auto messages = ChildElement(*root);
  auto first = messages ? ChildElement(*messages) : nullptr;
  if (!first) return;
  if (auto code = first->Attribute("statusCode")) {
    // Only a number names a failure: the no-match code 1 and a code that is no number are both
    // kept as "0", success.
    std::int32_t value = 0;
    // The test before the question mark is evaluated as a whole: "1" and "abc" are kept as "0",
    // "3250" stays "3250". The code is kept as text and turned into a number only by ErrNumber.
    errNumberText_ = !ReadStatusCode(*code, value) || value == 1 ? "0" : *code;
  }
  // Taken whatever the code was, so a message can stand beside a kept "0", as with a query that
  // found nothing.
  if (auto message = first->Attribute("statusMessage")) errMsgText_ = *message;
}

// A refusal reported inside the reply raises nothing here: the document is returned as usual and
// the caller has to look at ErrNumber. Only a failed exchange throws.
com::ComPtr<xml::Document> xmlBldr::SendToQB() {
  auto document = com::MakeObject<xml::Document>();
  // The message changes places with the text sent last rather than being copied; the pieces
  // keep that text's buffer for the next message.
  messageText_.swap(pieces_);
  // Has to follow the swap: what it clears is then the earlier text, while the message to be sent
  // is already in messageText_.
  Clear();
  std::string reply;
  try {
    // The channel is chosen by the message's own text, so both NewSend methods can share this
    // function without passing a flag.
    reply = Exchange(messageText_, messageText_.find("QBXMLSubscriptionMsgsRq") != std::string::npos);
  } catch (...) {
    // Copied, not swapped, so messageText_ still holds the last text as well. The caller can
    // correct the cause and send again without rebuilding the message.
    pieces_ = messageText_;  // a message that was not sent stays written
    throw;
  }
  document->LoadXml(reply);  // a reply that does not parse leaves the document empty
  ReadStatus(*document);
  return document;
}

// The request elements themselves must already be closed. Only the two envelope levels are closed
// here, the inner one first.
com::ComPtr<xml::Document> xmlBldr::NewSendRequest() {
  EndAggregate("QBXMLMsgsRq");
  EndAggregate("QBXML");
  return SendToQB();
}

com::ComPtr<xml::Document> xmlBldr::NewSendSubscriptionRequest() {
  EndAggregate("QBXMLSubscriptionMsgsRq");
  EndAggregate("QBXML");
  return SendToQB();
}

// Closes four levels from the inside out. A ComError does not leave this method: the caller gets
// null and must read ErrNumber and ErrMsg, while exceptions of other types still pass through.
com::ComPtr<xml::Document> xmlBldr::XMLInsertFinish(const std::string& QueryType, const std::string& InsertCmd) {
  try {
    EndAggregate(InsertCmd);
    EndAggregate(QueryType);
    EndAggregate("QBXMLMsgsRq");
    EndAggregate("QBXML");
    return SendToQB();
  } catch (const com::ComError& e) {
    // Needed although Fail may have recorded the error already, because errors from closing the
    // tags and the missing-parser error do not pass through Fail.
    errNumberText_ = std::to_string(e.number());
    errMsgText_ = e.description();
    return nullptr;
  }
}

// Does not parse the reply or call ReadStatus, so ErrNumber does not reflect the status in it; the
// caller reads that from the returned text. Nor does it clear the builder, unlike SendToQB.
std::string xmlBldr::XMLSendToQB() {
  EndAggregate("QBXMLMsgsRq");
  EndAggregate("QBXML");
  Join();
  return Exchange(messageText_, false);
}

// Leaves three elements open. The caller closes queryName, and the send method closes the other
// two. The requestID can be fixed because these messages carry one request.
void xmlBldr::OpenQuery(const std::string& queryName) {
  CreateTop();
  OpenAggregateOnly("QBXML");
  OpenAggregate("QBXMLMsgsRq", "onError", "continueOnError");
  OpenAggregate(queryName, "requestID", "1");
}

com::ComPtr<xml::Document> xmlBldr::QueryFullTableExecute(const std::string& QueryName, std::int32_t MaxRows) {
  OpenQuery(QueryName);
  EndAggregate(QueryName);
  return NewSendRequest();
}

// With MaxRows 10, sFilterType "NameFilter", sIdentifier "Name" and sValue "Bank" the query holds
// <MaxReturned>10</MaxReturned><NameFilter><Name>Bank</Name></NameFilter>. With an empty
// sFilterType the Name element stands directly in the query.
com::ComPtr<xml::Document> xmlBldr::QuerySingleExecute(const std::string& QueryType, const std::string& sValue,
                                                       const std::string& sIdentifier, std::int32_t MaxRows,
                                                       std::int32_t ObjType, const std::string& sFilterType,
                                                       bool IncludeDataExtensions) {
  OpenQuery(QueryType);
  // Zero means no limit, and the element is then left out altogether.
  if (MaxRows != 0) CreateElement("MaxReturned", std::to_string(MaxRows));
  if (!sFilterType.empty()) {
    OpenAggregateOnly(sFilterType);
    CreateElement(sIdentifier, sValue);
    EndAggregate(sFilterType);
  } else {
    CreateElement(sIdentifier, sValue);
  }
  AddDataExtTag(IncludeDataExtensions, ObjType);
  EndAggregate(QueryType);
  return NewSendRequest();
}

// Writes the same request as QuerySingleExecute but returns the reply's raw text. A change to the
// request's form has to be made in both.
std::string xmlBldr::XMLQuerySingleExecute(const std::string& QueryType, const std::string& sValue,
                                           const std::string& sIdentifier, std::int32_t MaxRows, std::int32_t ObjType,
                                           const std::string& sFilterType, bool IncludeDataExtensions) {
  OpenQuery(QueryType);
  if (MaxRows != 0) CreateElement("MaxReturned", std::to_string(MaxRows));
  if (!sFilterType.empty()) {
    OpenAggregateOnly(sFilterType);
    CreateElement(sIdentifier, sValue);
    EndAggregate(sFilterType);
  } else {
    CreateElement(sIdentifier, sValue);
  }
  AddDataExtTag(IncludeDataExtensions, ObjType);
  EndAggregate(QueryType);
  return XMLSendToQB();
}

// Returns one entry per request, in request order, even for those without an answer, whose element
// stays null. For requests "1" and "2" answered in the order "2", "1", "7", the first entry gets
// replyPosition 1, the second gets 0, and "7" goes to strayIDs.
PairedResponses xmlBldr::PairResponses(const xml::Document& reply) const {
  PairedResponses out;
  // Each id names the requests that carried it, in order; a response takes the first unpaired.
  std::unordered_map<std::string, std::vector<std::size_t>> byID;
  // Bounded by requestCount_ and not by the container's size, so only that many entries of
  // requests_ count as part of the message.
  for (std::size_t i = 0; i < requestCount_; ++i) {
    out.responses.push_back({requests_[i].requestID, requests_[i].tag, nullptr, 0, {}, {}});
    byID[requests_[i].requestID].push_back(i);
  }
  // Counts, per id, how many requests have been paired so far; it is the index of the next one to
  // take in byID's list.
  std::unordered_map<std::string, std::size_t> used;
  std::size_t position = 0;
  auto root = reply.documentElement();
  // With no usable root the entries are still returned, all of them unpaired.
  if (!root || root->baseName() != "QBXML") return out;
  for (auto messages = ChildElement(*root); messages; messages = messages->nextSibling()) {
    if (messages->Type() != xml::NodeType::Element) continue;
    for (auto response = messages->firstChild(); response; response = response->nextSibling()) {
      if (response->Type() != xml::NodeType::Element) continue;
      // Advanced before the pairing is decided, so strays take up a position too, and counting
      // runs on across message sets.
      const std::size_t place = position++;
      const std::string id = response->Attribute("requestID").value_or("");
      auto found = byID.find(id);
      std::size_t& next = used[id];
      // The end test must come first, as found may not be dereferenced otherwise. A second
      // response with id "1" to a single request "1" finds next at 1 and a list of size 1, so it
      // is a stray.
      if (found == byID.end() || next >= found->second.size()) {
        out.strayIDs.push_back(id);
        continue;
      }
      ResponseStatus& match = out.responses[found->second[next++]];
      match.element = response;
      match.replyPosition = place;
      // statusCode is 0 for an unreadable code as well, so statusIsNumber must be checked before 0
      // is taken as success.
      match.statusIsNumber = ReadStatusCode(response->Attribute("statusCode").value_or(""), match.statusCode);
      match.statusSeverity = response->Attribute("statusSeverity").value_or("");
      match.statusMessage = response->Attribute("statusMessage").value_or("");
    }
  }
  return out;
}

namespace {

// The scaled form counts ten-thousandths, so version 2.1 is passed on as 21000. An omitted version
// becomes 0.
std::int64_t Version(const std::optional<com::Currency>& v) { return v ? v->scaled : 0; }

}  // namespace

// The automation forms: versions arrive as fixed-point numbers, filters' names as arrays.
void xmlBldr::CreateElement2Member(const std::string& tag, const std::string& value, bool forceNull,
                                   com::Currency minVersion) {
  CreateElement2(tag, value, forceNull, minVersion.scaled);
}
void xmlBldr::CreateElementMember(const std::string& tag, const std::string& value,
                                  std::optional<com::Currency> minVersion) {
  CreateElement(tag, value, Version(minVersion));
}
void xmlBldr::CreateDateElementMember(const std::string& tag, com::Date d, com::Currency minVersion) {
  CreateDateElement(tag, d, minVersion.scaled);
}
void xmlBldr::OpenAggregateOnlyMember(const std::string& tag, std::optional<std::string> metaData,
                                      std::optional<std::string> iterator, std::optional<std::string> id) {
  OpenAggregateOnly(tag, metaData.value_or(""), iterator.value_or(""), id.value_or(""));
}
// Tells three cases apart: a name closes that tag, an empty value is filled in with the name
// EndAggregate leaves behind, and an omitted argument has no variable to write back to.
void xmlBldr::EndAggregateMember(com::Variant& tag) {
  const bool missing = tag.IsMissing();
  std::string name = missing || tag.IsEmpty() ? std::string() : tag.ToString();
  // Must be noted before the call, since EndAggregate may put a name into the empty string.
  const bool given = !name.empty();
  EndAggregate(name);
  if (!given && !missing) tag = com::Variant(name);
}
com::ComPtr<xml::Document> xmlBldr::QuerySingleExecuteMember(const std::string& type, const std::string& value,
                                                             const std::string& identifier, std::int32_t maxRows,
                                                             std::int32_t objType, std::optional<std::string> filterType,
                                                             std::optional<bool> dataExt) {
  // An omitted filter type becomes the empty string, which QuerySingleExecute takes as a request
  // without a surrounding filter element.
  return QuerySingleExecute(type, value, identifier, maxRows, objType, filterType.value_or(""), dataExt.value_or(false));
}
std::string xmlBldr::XMLQuerySingleExecuteMember(const std::string& type, const std::string& value,
                                                 const std::string& identifier, std::int32_t maxRows,
                                                 std::int32_t objType, std::optional<std::string> filterType,
                                                 std::optional<bool> dataExt) {
  return XMLQuerySingleExecute(type, value, identifier, maxRows, objType, filterType.value_or(""),
                               dataExt.value_or(false));
}
namespace {

// Anything but an allocated array raises a type mismatch. Elements are converted to text one by
// one in array order, and an array without elements gives an empty list.
std::vector<std::string> Names(const com::Variant& array) {
  if (!array.IsArray() || !array.RawArray()) com::RaiseTypeMismatch("XMLBldr");
  std::vector<std::string> names;
  for (const auto& item : array.RawArray()->items()) names.push_back(item.ToString());
  return names;
}

}  // namespace

com::Variant xmlBldr::InsertAccountFilterMember(const com::Variant& accounts, bool withChildren) {
  // All names are converted before the filter is begun, so an element that cannot become text
  // fails with nothing written to the message.
  InsertAccountFilter(Names(accounts), withChildren);
  return {};
}
com::Variant xmlBldr::InsertEntityFilterMember(const com::Variant& entities, bool withChildren) {
  InsertEntityFilter(Names(entities), withChildren);
  return {};
}

std::int32_t xmlBldr::InsertDateFilterMember(const std::string& filterType, std::optional<com::Date> from,
                                             std::optional<com::Date> to, std::optional<std::int32_t> macro) {
  // Omitted arguments turn into zero values, so InsertDateFilter cannot tell them from a zero date
  // or macro passed explicitly.
  return InsertDateFilter(filterType, from.value_or(com::Date{}), to.value_or(com::Date{}), macro.value_or(0));
}

// Built once, on the first call, and shared by all builders. Late binders may cache member numbers
// that follow the order of the entries, so existing ones should not be reordered. Where a Member
// form exists, it is the one registered, under the plain name.
const com::DispatchTable& xmlBldr::Table() const {
  using B = xmlBldr;
  static const auto table = com::DispatchTable::Build<B>("_XMLBLDR")
                                .Method("InsertRawXML", &B::InsertRawXML)
                                .Get("ErrNumber", &B::ErrNumber)
                                .Get("ErrMsg", &B::ErrMsg)
                                .Method("GetXML", &B::GetXML)
                                .Method("Clear", &B::Clear)
                                .Method("CreateRptTop", &B::CreateRptTop)
                                .Method("CreateTop", &B::CreateTop)
                                .Method("CreateElement2", &B::CreateElement2Member)
                                .Method("CreateElement", &B::CreateElementMember)
                                .Method("CreateDateElement", &B::CreateDateElementMember)
                                .Method("CreateBlankTag", &B::CreateBlankTag)
                                .Method("OpenAggregate", &B::OpenAggregate)
                                .Method("OpenAggregateOnly", &B::OpenAggregateOnlyMember)
                                .Method("EndAggregate", &B::EndAggregateMember)
                                .Method("EnterValueOnly", &B::EnterValueOnly)
                                .Method("QueryFullTableExecute", &B::QueryFullTableExecute)
                                .Method("QuerySingleExecute", &B::QuerySingleExecuteMember)
                                .Method("InsertAccountFilter", &B::InsertAccountFilterMember)
                                .Method("InsertEntityFilter", &B::InsertEntityFilterMember)
                                .Method("InsertDateFilter", &B::InsertDateFilterMember)
                                .Method("InsertQueryRs", &B::InsertQueryRsMember)
                                .Method("InsertAddRq", &B::InsertAddRqMember)
                                .Method("InsertModRq", &B::InsertModRqMember)
                                .Method("NewClearSubscriptions", &B::NewClearSubscriptions)
                                .Method("NewClear", &B::NewClear)
                                .Method("IOClear", &B::IOClear)
                                .Method("ReadXml", &B::ReadXml)
                                .Method("SaveToFile", &B::SaveToFile)
                                .Method("XMLInsertBegin", &B::XMLInsertBegin)
                                .Method("XMLInsertFinish", &B::XMLInsertFinish)
                                .Method("SendToQB", &B::SendToQB)
                                .Method("NewSendRequest", &B::NewSendRequest)
                                .Method("NewSendSubscriptionRequest", &B::NewSendSubscriptionRequest)
                                .Method("AddDataExtTag", &B::AddDataExtTag)
                                .Method("XMLQuerySingleExecute", &B::XMLQuerySingleExecuteMember)
                                .Method("XMLSendToQB", &B::XMLSendToQB)
                                .Done();
  return table;
}

}  // namespace tandrel
