// The writing half of the builder: every writer appends its text to one buffer in call order.
#include "tandrel/xmlBldr.h"

#include <charconv>
#include <fstream>
#include <iterator>

#include "tandrel/Company.h"
#include "tandrel/Conversions.h"
#include "tandrel/EnumerationType.h"
#include "tandrel/Gates.h"
#include "tandrel/LibraryState.h"
#include "tandrel/qcBase.h"

namespace tandrel {

// Both tags are kept in one string so that writing an element needs no building. For "Notes" the
// reserve is 2 * 5 + 5 = 15, the exact length of the opening and closing tags together. The
// opening tag is the first nameLength_ + 2 characters.
ElementName::ElementName(std::string_view name) : nameLength_(name.size()) {
  tags_.reserve(2 * name.size() + 5);
  tags_ += '<';
  tags_ += name;
  tags_ += "></";
  tags_ += name;
  tags_ += '>';
}

void xmlBldr::StartMessage() {
  pieces_.clear();
  requestCount_ = 0;  // the status of the last reply stays until the next reply or failure
}

// The text goes in unescaped, so the caller must pass well-formed XML that fits at this point. The
// returned string is always empty.
std::string xmlBldr::InsertRawXML(const std::string& XMLString) {
  pieces_ += XMLString;
  return {};
}

void xmlBldr::RecordRequest(std::string_view id, std::string_view tag) {
  // The vector only grows, while requestCount_ says how many entries belong to the current
  // message. Entries past the count are left from earlier messages and must not be read. Reusing
  // them lets assign keep the strings' memory.
  if (requestCount_ == requests_.size()) requests_.emplace_back();
  Request& request = requests_[requestCount_++];
  request.requestID.assign(id);
  request.tag.assign(tag);
}

// The pieces are copied, not moved, so writing can go on after a join. The returned reference
// shows the text of the latest join and changes with the next one.
const std::string& xmlBldr::Join() {
  messageText_ = pieces_;  // into the kept buffer: no new memory once a message this long was joined
  return messageText_;
}

com::Variant xmlBldr::GetXML() { return com::Variant(Join()); }

// Drops the text alone. The recorded requests and the remembered tag stay, whereas StartMessage
// also resets the request count.
void xmlBldr::Clear() { pieces_.clear(); }

// Appends to whatever is there; unlike CreateTop it does not start a new message.
void xmlBldr::CreateRptTop() { pieces_ += "<?xml version=\"1.0\" ?>"; }

void xmlBldr::CreateTop() {
  StartMessage();
  // The header depends on the session's version. No version, or "1.0", gives the short header
  // without an encoding; any other version is copied into the qbxml instruction.
  const std::string& version = State().session.qbxmlVersion;
  // The package's own instruction names the version: a well-formed header, which every XML
  // reader and the package's schema check take.
  if (version.empty() || version == "1.0") {
    pieces_ += "<?xml version=\"1.0\" ?><?qbxml version=\"1.0\"?>";
  } else {
    pieces_ += "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><?qbxml version=\"";
    pieces_ += version;
    pieces_ += "\"?>";
  }
}

// Writes nothing when the version is too low, or when the value is empty and ForceNull is false.
// The value is escaped but the tag name is not, so the name has to be a valid one.
void xmlBldr::CreateElement2(std::string_view TagName, std::string_view Value, bool ForceNull,
                             std::int64_t MinVersion) {
  // Every version is at least 0 (they are read from digits), so most elements skip the look-up.
  if ((MinVersion > 0 && !VersionAtLeast(MinVersion)) || (Value.empty() && !ForceNull)) return;
  pieces_ += '<';
  pieces_ += TagName;
  pieces_ += '>';
  AppendEscapedXml(pieces_, Value);
  pieces_ += "</";
  pieces_ += TagName;
  pieces_ += '>';
}

void xmlBldr::CreateElement(std::string_view TagName, std::string_view Value, std::int64_t MinVersion) {
  // Passing true for ForceNull means an empty value still gives an opening and a closing tag.
  CreateElement2(TagName, Value, true, MinVersion);
}

// The version for prepared tags. It gives the same text as the overload above but has no version
// test.
void xmlBldr::CreateElement(const ElementName& tag, std::string_view value) {
  if (value.empty()) {
    pieces_ += tag.Empty();
    return;
  }
  pieces_ += tag.Open();
  AppendEscapedXml(pieces_, value);
  pieces_ += tag.Close();
}

// Skips escaping, so it is meant for text that cannot contain markup characters, such as digits.
void xmlBldr::CreatePlainElement(const ElementName& tag, std::string_view text) {
  pieces_ += tag.Open();
  pieces_ += text;
  pieces_ += tag.Close();
}

void xmlBldr::WriteMaxReturned(std::int32_t max) {
  if (max > 0) CreateElement("MaxReturned", std::to_string(max));
}

void xmlBldr::OpenAggregateOnly(const ElementName& tag) {
  // Only the address is kept, so the tag object must stay alive until a nameless EndAggregate has
  // read its name or another aggregate has been opened.
  lastNamed_ = &tag;
  pieces_ += tag.Open();
}

void xmlBldr::EndAggregate(const ElementName& tag) { pieces_ += tag.Close(); }

void xmlBldr::CreateDateElement(const std::string& Tag, com::Date d, std::int64_t MinVersion) {
  // A day count of zero means no date, and then not even an empty element is written.
  if (d.days != 0) CreateElement2(Tag, DateToXml(d), true, MinVersion);
}

void xmlBldr::CreateBlankTag(const std::string& TagName) {
  pieces_ += '<';
  pieces_ += TagName;
  pieces_ += "/>";
}

namespace {

// A request's aggregate or a message set is written only at a version that has it.
void CheckRequest(std::string_view tag) {
  // Looks just at the ending: "CustomerAddRq" and "QBXMLMsgsRq" are checked, "QBXML" and
  // "CustomerAdd" are not. The length test keeps the index in range and lets a bare "Rq" through.
  if (tag.size() > 2 && tag[tag.size() - 2] == 'R' && tag.back() == 'q') RequireRequestVersion(tag);
}

}  // namespace

void xmlBldr::OpenAggregate(const std::string& TagName, const std::string& Attrib, const std::string& Value) {
  // Done before anything is stored or appended, so a raise leaves the text and the remembered tag
  // as they were.
  CheckRequest(TagName);
  lastAggregateTag_ = TagName;
  lastNamed_ = nullptr;
  // Only aggregates that carry a requestID count as requests; the message set, opened with
  // onError, is not recorded.
  if (Attrib == "requestID") RecordRequest(Value, TagName);
  pieces_ += '<';
  pieces_ += TagName;
  pieces_ += ' ';
  pieces_ += Attrib;
  pieces_ += " = \"";
  AppendEscapedXml(pieces_, Value);
  pieces_ += "\">";
}

void xmlBldr::OpenAggregateOnly(std::string_view TagName, const std::string& MetaData,
                                const std::string& Iterator, const std::string& IteratorId) {
  CheckRequest(TagName);
  lastAggregateTag_ = TagName;
  lastNamed_ = nullptr;
  pieces_ += '<';
  pieces_ += TagName;
  // MetaData switches the whole group on: without it, Iterator and IteratorId are ignored. With
  // it, iterator is written even when empty, but iteratorID only when there is one.
  if (!MetaData.empty()) {
    // Paging attributes are escaped like any value, so a caller's text cannot break the tag.
    pieces_ += " metaData=\"";
    AppendEscapedXml(pieces_, MetaData);
    // The leading quote closes the metaData value. Each literal in this block closes the value
    // before it, and the last one closes whichever value came last.
    pieces_ += "\" iterator=\"";
    AppendEscapedXml(pieces_, Iterator);
    if (!IteratorId.empty()) {
      pieces_ += "\" iteratorID=\"";
      AppendEscapedXml(pieces_, IteratorId);
    }
    pieces_ += "\" ";
  }
  pieces_ += '>';
}

void xmlBldr::EndAggregate(std::string& TagName) {
  // An empty argument is filled with the name that was closed, so the caller can read it back. A
  // prepared tag, if one was opened last, goes before the remembered text.
  if (TagName.empty()) TagName = lastNamed_ ? std::string(lastNamed_->Name()) : lastAggregateTag_;
  EndAggregate(std::string_view(TagName));
}

void xmlBldr::EndAggregate(std::string_view TagName) {
  // One name is remembered, not a stack. After opening A and then B, two nameless calls would both
  // close B, so the outer aggregate has to be closed by name.
  if (TagName.empty()) TagName = lastNamed_ ? lastNamed_->Name() : std::string_view(lastAggregateTag_);
  pieces_ += "</";
  pieces_ += TagName;
  pieces_ += '>';
}

void xmlBldr::EndAggregate() { EndAggregate(std::string_view()); }

void xmlBldr::EnterValueOnly(const std::string& TagName) { AppendEscapedXml(pieces_, TagName); }

void xmlBldr::Filter(const char* aggregate, const std::vector<std::string>& names, bool withChildren) {
  // Raised before the aggregate is opened, so an empty list leaves no half-written filter and
  // front() below always has an element.
  if (names.empty()) com::Raise(9, "XMLBldr", "Subscript out of range");
  OpenAggregateOnly(aggregate);
  if (withChildren) {
    // With children, the first name alone is used; any further names are ignored.
    CreateElement("FullNameWithChildren", names.front());
  } else {
    for (const auto& name : names) CreateElement("FullName", name);
  }
  // A temporary cannot bind to the std::string& overload, so this call goes to the string_view
  // one.
  EndAggregate(std::string(aggregate));
}

void xmlBldr::InsertAccountFilter(const std::vector<std::string>& Accounts, bool WithChildren) {
  Filter("AccountFilter", Accounts, WithChildren);
}

void xmlBldr::InsertEntityFilter(const std::vector<std::string>& Entities, bool WithChildren) {
  Filter("EntityFilter", Entities, WithChildren);
}

std::int32_t xmlBldr::InsertDateFilter(const std::string& FilterType, com::Date FromDate, com::Date ToDate,
                                       std::int32_t DateMacro) {
  // Modified dates carry a time as well, other filters just the day. "Modified" gives
  // ModifiedDateRangeFilter with FromModifiedDate and ToModifiedDate, and a zero date leaves out
  // its end of the range.
  const bool modified = FilterType == "Modified";
  const auto text = [&](com::Date d) { return modified ? DateTimeToXml(d) : DateToXml(d); };
  OpenAggregateOnly(FilterType + "DateRangeFilter");
  if (FromDate.days != 0) CreateElement("From" + FilterType + "Date", text(FromDate));
  if (ToDate.days != 0) CreateElement("To" + FilterType + "Date", text(ToDate));
  if (DateMacro != 0) {
    // The range is tested before the cast to 16 bits, which would otherwise turn 65537 into 1 and
    // pick a different macro.
    if (DateMacro < INT16_MIN || DateMacro > INT16_MAX) com::RaiseOverflow("XMLBldr");
    CreateElement("DateMacro", Enum(qoeDateMacro).ItemByCode(static_cast<std::int16_t>(DateMacro))->CollectionKey());
  }
  EndAggregate(FilterType + "DateRangeFilter");
  return 0;
}

// Leaves QBXML and the message set open, ready for requests. The caller closes them by name, inner
// one first.
void xmlBldr::NewClear() {
  CreateTop();
  OpenAggregateOnly("QBXML");
  OpenAggregate("QBXMLMsgsRq", "onError", "continueOnError");
}

void xmlBldr::NewClearSubscriptions() {
  CreateTop();
  OpenAggregateOnly("QBXML");
  OpenAggregateOnly("QBXMLSubscriptionMsgsRq");
}

// Starts a message for a file: no XML header, and Tandrel as the root. SaveToFile closes the two
// aggregates opened here.
void xmlBldr::IOClear() {
  StartMessage();
  OpenAggregateOnly("Tandrel");
  OpenAggregate("QBXMLMsgsRq", "onError", "continueOnError");
}

std::int32_t xmlBldr::SaveToFile(const std::string& Path) {
  // Expects a message begun with IOClear, with every request already closed. The closing tags stay
  // in the buffer, so saving twice without a new start would write them twice.
  EndAggregate("QBXMLMsgsRq");
  EndAggregate("Tandrel");
  Join();
  // Binary mode keeps the line ending as written on every platform, and trunc replaces an existing
  // file.
  std::ofstream out(Path, std::ios::binary | std::ios::trunc);
  out << messageText_ << "\r\n";
  // Flushing brings a late write error to light here. A file that could not be opened ends up here
  // too, because the stream is already in a failed state.
  if (!out.flush()) com::Raise(75, "XMLBldr", "Path/File access error");
  return 0;
}

com::ComPtr<xml::Document> xmlBldr::ReadXml(const std::string& sFile) {
  auto document = com::MakeObject<xml::Document>();
  std::ifstream in(sFile, std::ios::binary);
  // A file that cannot be opened raises nothing; the caller gets the new document with nothing
  // loaded.
  if (in) {
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    document->LoadXml(text);  // a file that does not parse gives the empty document
  }
  return document;
}

std::string xmlBldr::XMLInsertBegin(const std::string& QueryType, const std::string& InsertCmd) {
  // COM errors do not leave this method. Number and description are stored and an empty string is
  // returned either way, so the return value does not show a failure; whatever was written before
  // the error stays in the buffer.
  try {
    CreateTop();
    OpenAggregateOnly("QBXML");
    OpenAggregate("QBXMLMsgsRq", "onError", "continueOnError");
    OpenAggregate(QueryType, "requestID", "2");
    OpenAggregateOnly(InsertCmd);
  } catch (const com::ComError& e) {
    errNumberText_ = std::to_string(e.number());
    errMsgText_ = e.description();
  }
  return {};
}

namespace {

// True when one of the application's field definitions is assigned to the object type; an
// entity stands for the four name lists.
bool HasApplicationFields(std::int32_t objectType) {
  // Gives null when the session has no company or holds another type, and the answer is then no.
  auto* company = dynamic_cast<Company*>(State().session.company.get());
  if (!company) return false;
  auto definitions = company->ApplicationFields();
  // Items are numbered from 1, so the loop runs up to and including Count.
  for (std::int32_t i = 1; i <= definitions->Count(); ++i) {
    for (std::int32_t assigned : definitions->Item(com::Variant(i))->AssignedTos()->Types()) {
      const bool match = objectType == 57 ? (assigned == 20 || assigned == 21 || assigned == 26 || assigned == 14)
                                          : assigned == objectType;
      if (match) return true;
    }
  }
  return false;
}

}  // namespace

void xmlBldr::AddDataExtTag(bool bAdd, std::int32_t mObjectType) {
  // Checked first, so neither OwnerID is written when the caller declines or the version is too
  // low. The second OwnerID needs both a GUID and a definition assigned to this type.
  if (!bAdd || !VersionAtLeast(20000)) return;
  CreateElement("OwnerID", "0");
  const std::string& guid = State().session.dataExtensionsGUID;
  if (!guid.empty() && HasApplicationFields(mObjectType)) CreateElement("OwnerID", guid);
}

// Wraps whatever the writer puts out in two aggregates named from the object's stem. Stem
// "Customer" with "AddRq" and "Add" gives CustomerAddRq, carrying the request id, around
// CustomerAdd. The writer adds just the fields inside and must close every aggregate it opens.
void xmlBldr::InsertObject(qcBase& o, std::int32_t iRequestId, const char* outer, const char* inner,
                           std::int32_t (qcBase::*writer)(xmlBldr&)) {
  {
    // As `OpenAggregate` and `OpenAggregateOnly` write them, from the kind's tags made once;
    // the id is digits, which need no escaping.
    const RequestTags& tags = TagsFor(o, outer, inner);
    CheckRequest(tags.outerTag);  // before a byte of it is written
    // The longest 32-bit value, -2147483648, takes 11 characters, so it fits. to_chars writes no
    // terminator, which is why the view's length is worked out from the returned pointer.
    char digits[12];
    const std::string_view id(digits, static_cast<std::size_t>(
                                          std::to_chars(digits, digits + sizeof digits, iRequestId).ptr - digits));
    pieces_ += tags.opening;
    pieces_ += id;
    pieces_ += tags.openEnd;
    RecordRequest(id, tags.outerTag);
    // Remembered as if the inner aggregate had been opened the usual way, so a nameless
    // EndAggregate finds the right tag.
    lastAggregateTag_ = tags.innerTag;
    lastNamed_ = nullptr;
  }
  (o.*writer)(*this);
  // Asked again: the writer may have written a request of another kind in between.
  pieces_ += TagsFor(o, outer, inner).closing;
}

const xmlBldr::RequestTags& xmlBldr::TagsFor(const qcBase& o, const char* outer, const char* inner) {
  std::string stem = o.RequestStem();
  // The object type matters only when the object gives no stem of its own; otherwise 0 stands in
  // and the stem tells the kinds apart.
  const std::int32_t type = stem.empty() ? o.ObjectType() : 0;
  // One set of tags is kept, so a run of objects of the same kind builds its strings once. A call
  // for another kind overwrites the set, and references returned earlier then show the new tags.
  if (tags_.outer == outer && tags_.inner == inner && tags_.objectType == type && tags_.stem == stem) return tags_;
  // Stored before an empty stem is replaced by the enumeration's name below. The comparison above
  // uses the object's raw answer, so storing the replaced one would make every later call miss.
  tags_.stem = stem;
  tags_.objectType = type;
  tags_.outer = outer;
  tags_.inner = inner;
  if (stem.empty()) stem = Enum(qoeObjectType).ItemByCode(static_cast<std::int16_t>(type))->CollectionKey();
  tags_.outerTag = stem + outer;
  tags_.innerTag = stem + inner;
  tags_.opening = "<" + tags_.outerTag + " requestID = \"";
  tags_.openEnd = "\"><" + tags_.innerTag + ">";
  tags_.closing = "</" + tags_.innerTag + "></" + tags_.outerTag + ">";
  return tags_;
}

// The public inserters differ only in the two name endings and the writer they pass. An element
// whose XMLModify refuses makes InsertModRq raise after its opening tags have been appended.
void xmlBldr::InsertAddRq(qcBase& o, std::int32_t iRequestId) {
  InsertObject(o, iRequestId, "AddRq", "Add", &qcBase::XMLInsert);
}
void xmlBldr::InsertModRq(qcBase& o, std::int32_t iRequestId) {
  InsertObject(o, iRequestId, "ModRq", "Mod", &qcBase::XMLModify);
}
// "QueryRs" does not end in "Rq", so the version check lets answers through at any version.
void xmlBldr::InsertQueryRs(qcBase& o, std::int32_t iRequestId) {
  InsertObject(o, iRequestId, "QueryRs", "Ret", &qcBase::XMLQueryRs);
}

// Entry for objects that arrive as variants. The type is checked before the id, and the id must
// fit 16 bits: 32767 is accepted and 32768 raises an overflow. Both checks come before any text is
// written.
void xmlBldr::InsertMember(const com::Variant& o, std::int32_t id, void (xmlBldr::*insert)(qcBase&, std::int32_t)) {
  auto* object = dynamic_cast<qcBase*>(o.ToDispatch().get());
  if (!object) com::RaiseTypeMismatch("XMLBldr");
  if (id < INT16_MIN || id > INT16_MAX) com::RaiseOverflow("XMLBldr");
  (this->*insert)(*object, id);
}

}  // namespace tandrel
