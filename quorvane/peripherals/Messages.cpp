// Messages, their queues and their stored records.
#include "peripherals/Messages.h"

#include <algorithm>

#include "state/ErrorReport.h"
#include "state/HostState.h"
#include "peripherals/StoredRecords.h"
#include "peripherals/Updates.h"
#include "com/convert.h"
#include "com/error.h"
#include "com/guid.h"
#include "com/late.h"
#include "com/strings.h"

namespace quorvane {
namespace {

constexpr const char* kRecordCategory = "Quorvane-Messages";
constexpr const char* kContentsCategory = "Quorvane-Messages-Contents";
constexpr std::size_t kEntryUnits = 40, kEntryBytes = kEntryUnits * 2;

bool IsBracedId(const std::string& id) { return id.size() == 38 && id.front() == '{' && id.back() == '}'; }

}  // namespace

Message::Message() : id_(com::FormatGuid(com::NewGuid())), date_(com::Now()) {}

const com::DispatchTable& Message::Table() const {
  static const auto table = com::DispatchTable::Build<Message>("QuorvaneMessage")
      .Property("Subject", &Message::Subject, &Message::SetSubject, com::DISPID_VALUE)
      .Get("Id", &Message::Id, 1)
      .Property("Category", &Message::Category, &Message::SetCategory, 2)
      .Property("Body", &Message::Body, &Message::SetBody, 3)
      .Get("Date", &Message::Date, 4)
      .Done();
  return table;
}

com::HRESULT Message::SetLimited(const com::Variant& value, std::size_t units, std::string& field) {
  const com::Variant& v = value.Deref();
  if (v.IsMissing() || v.IsNull()) return com::E_POINTER;
  std::string text;
  try {
    text = v.ToString();
  } catch (const com::ComError& e) {
    return e.hr();
  }
  if (com::Utf16Length(text) >= units) return com::E_INVALIDARG;
  field = std::move(text);
  return com::S_OK;
}

com::Status Message::SetSubject(const com::Variant& subject) { return SetLimited(subject, kSubjectUnits, subject_); }
com::Status Message::SetCategory(const com::Variant& category) { return SetLimited(category, kCategoryUnits, category_); }

com::WithStatus<std::string> Message::Body() const {
  if (!body_) return {com::E_UNEXPECTED, {}};
  return {com::S_OK, *body_};
}

com::Status Message::SetBody(const com::Variant& body) {
  const com::Variant& v = body.Deref();
  if (v.IsMissing() || v.IsNull()) return com::E_POINTER;
  try {
    body_ = v.ToString();
  } catch (const com::ComError& e) {
    return e.hr();
  }
  return com::S_OK;
}

com::HRESULT Message::Load(const std::string& id) {
  std::optional<std::string> record;
  if (com::HRESULT hr = records::ReadBlob(kRecordCategory, id, record); com::Failed(hr)) return hr;
  if (!record) return com::E_INVALIDARG;
  if (record->size() < kHeaderBytes) return com::E_UNEXPECTED;
  id_ = id;
  date_ = records::GetDouble(*record, 0);
  category_ = records::GetText(*record, 8, kCategoryUnits);
  subject_ = records::GetText(*record, 108, kSubjectUnits);
  body_ = records::GetText(*record, kHeaderBytes, (record->size() - kHeaderBytes) / 2);
  return com::S_OK;
}

com::HRESULT Message::Save() {
  if (!body_) return com::E_UNEXPECTED;
  std::string body = com::Utf8ToUtf16LeBytes(*body_);
  std::string record(kHeaderBytes, '\0');
  records::PutDouble(record, 0, date_);
  records::PutText(record, 8, category_, kCategoryUnits);
  records::PutText(record, 108, subject_, kSubjectUnits);
  record += body;
  record.append(2, '\0');
  return records::WriteBlob(kRecordCategory, id_, record);
}

const com::DispatchTable& MessageQueue::Table() const {
  static const auto table = com::DispatchTable::Build<MessageQueue>("QuorvaneMessageQueue")
      .Get("Item", &MessageQueue::Item, com::DISPID_VALUE)
      .Get("Count", &MessageQueue::Count, 1)
      .Method("Add", &MessageQueue::Add, 2)
      .Method("Remove", &MessageQueue::Remove, 3)
      .NewEnum(&MessageQueue::NewEnum)
      .Done();
  return table;
}

com::HRESULT MessageQueue::Initialize(const std::string& name, Messages* owner) {
  if (com::Utf16Length(name) >= 100) return com::E_INVALIDARG;
  name_ = name;
  owner_ = owner;
  return Load();
}

com::ComPtr<Message> MessageQueue::Find(const std::string& id) const {
  for (const auto& item : items_.items())
    if (auto* m = dynamic_cast<Message*>(item.get()); m && com::EqualsNoCase(m->Id(), id)) return com::ComPtr<Message>(m);
  return {};
}

com::HRESULT MessageQueue::Load() {
  if (loaded_) return com::S_OK;
  std::optional<std::string> contents;
  if (com::HRESULT hr = records::ReadBlob(kContentsCategory, name_, contents); com::Failed(hr))
    return ReportError("Could not read message queue contents.", hr);
  if (!contents) return com::S_OK;
  const std::string& bytes = *contents;
  // The entries the count names, as far as the record holds them; a count that promises more
  // than the record holds counts as damage.
  const std::int32_t count = bytes.size() >= 4 ? records::GetInt32(bytes, 0) : 0;
  const std::size_t present = bytes.size() >= 4 ? (bytes.size() - 4) / kEntryBytes : 0;
  const std::size_t wanted = count > 0 ? static_cast<std::size_t>(count) : 0;
  bool damaged = wanted > present;
  bool rewrite = false;
  MessageQueue* other = owner_ ? owner_->Other(this) : nullptr;
  for (std::size_t k = 0; k < std::min(wanted, present); ++k) {
    const std::string id = records::GetText(bytes, 4 + k * kEntryBytes, kEntryUnits);
    // A bad entry is passed over: the good entries after it are messages too.
    if (!IsBracedId(id)) {
      damaged = true;
      continue;
    }
    // A message both queues hold is one object.
    com::ComPtr<Message> message = other ? other->Find(id) : com::ComPtr<Message>();
    if (!message) {
      message = com::MakeObject<Message>();
      if (com::Failed(message->Load(id))) {
        records::DeleteBlob(kRecordCategory, id);
        rewrite = true;
        continue;
      }
    }
    items_.Append(message);
  }
  if (rewrite || damaged) Save();
  loaded_ = true;
  return damaged ? com::S_FALSE : com::S_OK;
}

com::HRESULT MessageQueue::Save() {
  std::string record(4 + kEntryBytes * items_.items().size(), '\0');
  records::PutInt32(record, 0, Count());
  std::size_t offset = 4;
  for (const auto& item : items_.items()) {
    auto* message = dynamic_cast<Message*>(item.get());
    if (!message) return com::E_UNEXPECTED;
    if (com::HRESULT hr = message->Save(); com::Failed(hr)) return hr;
    records::PutText(record, offset, message->Id(), kEntryUnits);
    offset += kEntryBytes;
  }
  return records::WriteBlob(kContentsCategory, name_, record);
}

com::Status MessageQueue::Add(const com::Variant& item) {
  const com::Variant& v = item.Deref();
  auto* message = v.IsObject() ? dynamic_cast<Message*>(v.RawDispatch()) : nullptr;
  if (!message) return com::E_UNEXPECTED;
  // A save that fails (a message without a body cannot be stored) leaves the message queued
  // in memory; the store keeps the queue as it was.
  items_.Append(com::ComPtr<com::IDispatch>(message));
  return Save();
}

com::Status MessageQueue::Remove(const std::string& id) {
  com::ComPtr<Message> message = Find(id);
  if (!message) return com::E_INVALIDARG;
  items_.RemoveItem(message.get());
  com::HRESULT hr = Save();
  if (com::Failed(hr)) return hr;
  // The record goes only with the last queue that holds the message.
  MessageQueue* other = owner_ ? owner_->Other(this) : nullptr;
  if (Find(message->Id()) || (other && other->Find(message->Id()))) return com::S_OK;
  return records::DeleteBlob(kRecordCategory, message->Id());
}

com::WithStatus<com::ComPtr<Message>> MessageQueue::Item(std::int32_t index) const {
  com::ComPtr<Message> out;
  com::HRESULT hr = items_.ItemAs(index, out);
  return {hr, out};
}

const com::DispatchTable& Messages::Table() const {
  static const auto table = com::DispatchTable::Build<Messages>("QuorvaneMessages")
      .Method("SendReceive", &Messages::SendReceive, 1)
      .Method("NewMessage", &Messages::NewMessage, 2)
      .Get("InBound", &Messages::InBound, 3)
      .Get("OutBound", &Messages::OutBound, 4)
      .Done();
  return table;
}

com::HRESULT Messages::Initialize() {
  struct Step {
    com::ComPtr<MessageQueue>& queue;
    const char* name;
    const char* failure;
  };
  for (const Step& step : {Step{inBound_, "InBound", "Failed to init incoming message queue."},
                           Step{outBound_, "OutBound", "Failed to init outgoing message queue."}}) {
    step.queue = com::MakeObject<MessageQueue>();
    com::HRESULT hr = step.queue->Initialize(step.name, this);
    if (com::Failed(hr)) return ReportError(step.failure, hr);
  }
  return com::S_OK;
}

MessageQueue* Messages::Other(const MessageQueue* queue) const {
  if (queue == inBound_.get()) return outBound_.get();
  if (queue == outBound_.get()) return inBound_.get();
  return nullptr;
}

com::WithStatus<com::ComPtr<MessageQueue>> Messages::InBound() const {
  return {inBound_ ? com::S_OK : com::E_UNEXPECTED, inBound_};
}
com::WithStatus<com::ComPtr<MessageQueue>> Messages::OutBound() const {
  return {outBound_ ? com::S_OK : com::E_UNEXPECTED, outBound_};
}

com::Status Messages::SendReceive() {
  bool connected = false;
  if (com::HRESULT hr = HostIsConnected(connected); com::Failed(hr)) return hr;
  if (!connected) return com::S_FALSE;
  com::Variant args[1] = {com::Variant(Host().application)};
  return CallUpdater("SendReceiveMessages", args);
}

}  // namespace quorvane
