// `xmlBldr`: writes one qbXML message (envelope, elements, aggregates, filters), sends it
// through the session's request processor and reads the reply's status. Values are escaped;
// elements the session's version does not know are left out. Every request framed with a
// `requestID` is remembered, so the reply's responses are paired with their requests by that
// attribute, never by their place in the reply.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "com/object.h"
#include "com/variant.h"
#include "xml/document.h"

namespace tandrel {

class qcBase;

// One response of a reply, paired with the request that carried its `requestID`.
struct ResponseStatus {
  std::string requestID;
  std::string requestTag;            // the request's aggregate, "CustomerAddRq"
  com::ComPtr<xml::Node> element;    // the response aggregate; null when the reply has none
  std::int32_t statusCode = 0;
  std::string statusSeverity, statusMessage;
  std::size_t replyPosition = 0;     // the response's place among the reply's responses
  bool statusIsNumber = true;        // false: the response's statusCode does not read as a number
};

struct PairedResponses {
  std::vector<ResponseStatus> responses;  // one per request, in request order
  std::vector<std::string> strayIDs;      // response ids that name no request of the message
};

// An element's name with its tags made once ("<Desc></Desc>"): a writer that names the same
// element for every record appends each tag whole, and an empty element as one piece. The
// name must outlive the aggregates opened with it.
class ElementName {
 public:
  explicit ElementName(std::string_view name);
  std::string_view Name() const { return std::string_view(tags_).substr(1, nameLength_); }
  std::string_view Open() const { return std::string_view(tags_).substr(0, nameLength_ + 2); }
  std::string_view Close() const { return std::string_view(tags_).substr(nameLength_ + 2); }
  std::string_view Empty() const { return tags_; }

 private:
  std::string tags_;
  std::size_t nameLength_;
};

// Called with every message just before it goes to the request processor (the one send
// point of the library); null, the default, calls nothing. Test programs check messages here.
using SentMessageObserver = void (*)(std::string_view message);
void SetSentMessageObserver(SentMessageObserver observer);

class xmlBldr : public com::Object {
 public:
  // ---- writing ----
  std::string InsertRawXML(const std::string& XMLString);
  com::Variant GetXML();
  void Clear();
  void CreateRptTop();
  void CreateTop();
  // Versions are ten-thousandths (3.0 is 30000); below the session's version nothing is written.
  void CreateElement2(std::string_view TagName, std::string_view Value, bool ForceNull, std::int64_t MinVersion);
  void CreateElement(std::string_view TagName, std::string_view Value, std::int64_t MinVersion = 0);
  void CreateDateElement(const std::string& Tag, com::Date d, std::int64_t MinVersion);
  void CreateBlankTag(const std::string& TagName);
  void OpenAggregate(const std::string& TagName, const std::string& Attrib, const std::string& Value);
  void OpenAggregateOnly(std::string_view TagName, const std::string& MetaData = {},
                         const std::string& Iterator = {}, const std::string& IteratorId = {});
  // Without a name closes the aggregate opened last and gives its name back in `TagName`.
  void EndAggregate(std::string& TagName);
  void EndAggregate(std::string_view TagName);
  void EndAggregate();
  void EnterValueOnly(const std::string& TagName);
  // The same writers with the tags made once; `CreatePlainElement` takes a text that needs no
  // escaping (a number's digits).
  void CreateElement(const ElementName& tag, std::string_view value);
  void CreatePlainElement(const ElementName& tag, std::string_view text);
  void OpenAggregateOnly(const ElementName& tag);
  void EndAggregate(const ElementName& tag);
  // A query's `MaxReturned`, written only for a limit of 1 or more: the package refuses the whole
  // request for any other, so a maximum below 1 asks for no limit, as 0 does.
  void WriteMaxReturned(std::int32_t max);
  void InsertAccountFilter(const std::vector<std::string>& Accounts, bool WithChildren);
  void InsertEntityFilter(const std::vector<std::string>& Entities, bool WithChildren);
  std::int32_t InsertDateFilter(const std::string& FilterType, com::Date FromDate = {}, com::Date ToDate = {},
                                std::int32_t DateMacro = 0);
  void NewClearSubscriptions();
  void NewClear();
  void IOClear();
  com::ComPtr<xml::Document> ReadXml(const std::string& sFile);
  std::int32_t SaveToFile(const std::string& Path);
  std::string XMLInsertBegin(const std::string& QueryType, const std::string& InsertCmd);
  void AddDataExtTag(bool bAdd, std::int32_t mObjectType);
  // The object's request framed by its type's stem ("Account" + "AddRq"/"Add"), the request
  // id on the outer aggregate; the object writes the fields.
  void InsertAddRq(qcBase& o, std::int32_t iRequestId);
  void InsertModRq(qcBase& o, std::int32_t iRequestId);
  void InsertQueryRs(qcBase& o, std::int32_t iRequestId);

  // ---- sending ----
  std::int32_t ErrNumber() const;
  std::string ErrMsg() const { return errMsgText_; }
  com::ComPtr<xml::Document> SendToQB();
  com::ComPtr<xml::Document> NewSendRequest();
  com::ComPtr<xml::Document> NewSendSubscriptionRequest();
  com::ComPtr<xml::Document> XMLInsertFinish(const std::string& QueryType, const std::string& InsertCmd);
  std::string XMLSendToQB();
  com::ComPtr<xml::Document> QueryFullTableExecute(const std::string& QueryName, std::int32_t MaxRows);
  com::ComPtr<xml::Document> QuerySingleExecute(const std::string& QueryType, const std::string& sValue,
                                                const std::string& sIdentifier, std::int32_t MaxRows,
                                                std::int32_t ObjType, const std::string& sFilterType = {},
                                                bool IncludeDataExtensions = false);
  std::string XMLQuerySingleExecute(const std::string& QueryType, const std::string& sValue,
                                    const std::string& sIdentifier, std::int32_t MaxRows, std::int32_t ObjType,
                                    const std::string& sFilterType = {}, bool IncludeDataExtensions = false);

  // The requests framed since the message began (id and aggregate), and the reply's responses
  // paired with them.
  struct Request {
    std::string requestID, tag;
  };
  std::span<const Request> Requests() const { return {requests_.data(), requestCount_}; }
  PairedResponses PairResponses(const xml::Document& reply) const;
  // The text sent last (or joined last by GetXML).
  const std::string& MessageText() const { return messageText_; }

  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "XMLBldr"; }

 private:
  void CreateElement2Member(const std::string& tag, const std::string& value, bool forceNull, com::Currency minVersion);
  void CreateElementMember(const std::string& tag, const std::string& value, std::optional<com::Currency> minVersion);
  void CreateDateElementMember(const std::string& tag, com::Date d, com::Currency minVersion);
  void OpenAggregateOnlyMember(const std::string& tag, std::optional<std::string> metaData,
                               std::optional<std::string> iterator, std::optional<std::string> id);
  void EndAggregateMember(com::Variant& tag);
  com::ComPtr<xml::Document> QuerySingleExecuteMember(const std::string& type, const std::string& value,
                                                      const std::string& identifier, std::int32_t maxRows,
                                                      std::int32_t objType, std::optional<std::string> filterType,
                                                      std::optional<bool> dataExt);
  std::string XMLQuerySingleExecuteMember(const std::string& type, const std::string& value,
                                          const std::string& identifier, std::int32_t maxRows, std::int32_t objType,
                                          std::optional<std::string> filterType, std::optional<bool> dataExt);
  std::int32_t InsertDateFilterMember(const std::string& filterType, std::optional<com::Date> from,
                                      std::optional<com::Date> to, std::optional<std::int32_t> macro);

  void InsertObject(qcBase& o, std::int32_t iRequestId, const char* outer, const char* inner,
                    std::int32_t (qcBase::*writer)(xmlBldr&));
  // The tags of the object's request in the form `outer`/`inner` ("AddRq"/"Add"): a message
  // holds many requests of one kind, so the last kind's are kept rather than made again. The
  // kind is its own stem, or without one its object type.
  struct RequestTags {
    std::string stem;
    std::int32_t objectType = 0;
    const char* outer = nullptr;
    const char* inner = nullptr;
    std::string outerTag, innerTag;
    std::string opening;  // "<CustomerAddRq requestID = \"", the id then follows
    std::string openEnd;  // "\"><CustomerAdd>"
    std::string closing;  // "</CustomerAdd></CustomerAddRq>"
  };
  const RequestTags& TagsFor(const qcBase& o, const char* outer, const char* inner);
  void InsertMember(const com::Variant& o, std::int32_t id, void (xmlBldr::*insert)(qcBase&, std::int32_t));
  // The filters late-bound: the names arrive as an array, walked from its lower to its upper bound.
  com::Variant InsertAccountFilterMember(const com::Variant& accounts, bool withChildren);
  com::Variant InsertEntityFilterMember(const com::Variant& entities, bool withChildren);
  void InsertAddRqMember(const com::Variant& o, std::int32_t id) { InsertMember(o, id, &xmlBldr::InsertAddRq); }
  void InsertModRqMember(const com::Variant& o, std::int32_t id) { InsertMember(o, id, &xmlBldr::InsertModRq); }
  void InsertQueryRsMember(const com::Variant& o, std::int32_t id) { InsertMember(o, id, &xmlBldr::InsertQueryRs); }
  void StartMessage();  // a new message: no pieces, no requests, no status
  // Remembers a request framed with its id; the records are kept from message to message and
  // written over in place, so a message of many requests makes no new texts for them.
  void RecordRequest(std::string_view id, std::string_view tag);
  void OpenQuery(const std::string& queryName);
  const std::string& Join();
  // Hands `message` to the processor and gives the reply; `message` is lent to the call, not copied.
  std::string Exchange(std::string& message, bool subscription);
  void ReadStatus(const xml::Document& reply);
  void Filter(const char* aggregate, const std::vector<std::string>& names, bool withChildren);
  [[noreturn]] void Fail(const com::ComError& e);

  std::string pieces_;
  std::string messageText_;
  std::string errNumberText_ = "0", errMsgText_;  // no status kept yet reads as 0
  std::string lastAggregateTag_;
  const ElementName* lastNamed_ = nullptr;  // the aggregate opened last, when opened by its made tags
  std::vector<Request> requests_;  // the first `requestCount_` are this message's
  std::size_t requestCount_ = 0;
  RequestTags tags_;
};

// The first element child of `node` with the name, or null.
com::ComPtr<xml::Node> ChildElement(const xml::Node& node, std::string_view name = {});
// The DOM node an automation caller hands to a `FromDom`; anything else raises Object required
// (424).
xml::Node& NodeArgument(const com::Variant& obj);
// A response's statusCode as a whole 32-bit number, converted as the platform converts a text
// to a Long; false (and `code` 0) when the text is no such number ("abc", empty).
bool ReadStatusCode(std::string_view text, std::int32_t& code);
// The platform's error for reading a statusCode that is no number as a Long (a type mismatch),
// under `source`.
com::ComError UnreadableStatusError(std::string_view statusCode, const std::string& source);

}  // namespace tandrel
