// App.Messages: the application's inbound and outbound queues of short text messages, kept
// across restarts as blobs through the preferences object (one record per message, one
// contents record per queue), and the exchange with the message service through the helper
// library's updater. A message held by both queues is one object with one record, which stays
// stored while either queue holds it.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "base/HostItems.h"
#include "com/dispatch.h"

namespace quorvane {

class Message : public com::Object {
 public:
  static constexpr std::size_t kCategoryUnits = 50, kSubjectUnits = 255;
  static constexpr std::size_t kHeaderBytes = 618;  // date, category, subject

  Message();
  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "Quorvane.Message"; }

  com::WithStatus<std::string> Subject() const { return {com::S_OK, subject_}; }
  com::Status SetSubject(const com::Variant& subject);
  std::string Id() const { return id_; }
  com::WithStatus<std::string> Category() const { return {com::S_OK, category_}; }
  com::Status SetCategory(const com::Variant& category);
  com::WithStatus<std::string> Body() const;
  com::Status SetBody(const com::Variant& body);
  com::Date Date() const { return com::Date{date_}; }

  // Fills the message from its stored record: a failed read answers its code, nothing stored
  // E_INVALIDARG, a record too short for its header E_UNEXPECTED.
  com::HRESULT Load(const std::string& id);
  // Stores the record (E_UNEXPECTED without a body), every time it is asked: a queue's save
  // writes each of its messages anew.
  com::HRESULT Save();

 private:
  com::HRESULT SetLimited(const com::Variant& value, std::size_t units, std::string& field);

  std::string id_, category_, subject_;
  std::optional<std::string> body_;
  double date_ = 0;
};

class Messages;

class MessageQueue : public com::Object {
 public:
  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "Quorvane.MessageQueue"; }

  std::int32_t Count() const { return items_.Count(); }
  com::Status Add(const com::Variant& item);
  com::Status Remove(const std::string& id);
  com::WithStatus<com::ComPtr<Message>> Item(std::int32_t index) const;
  com::ComPtr<com::IEnumVARIANT> NewEnum() const { return items_.Enumerate(); }

  // E_INVALIDARG for a name of 100 or more characters; then loads the stored contents.
  com::HRESULT Initialize(const std::string& name, Messages* owner);
  // S_FALSE when the stored contents were damaged: the readable entries are kept and the
  // contents rewritten from them.
  com::HRESULT Load();
  com::HRESULT Save();
  const std::string& Name() const { return name_; }
  com::ComPtr<Message> Find(const std::string& id) const;
  bool Loaded() const { return loaded_; }

 private:
  std::string name_;
  HostItems items_;
  bool loaded_ = false;
  Messages* owner_ = nullptr;  // the messages object that holds this queue (it outlives it)
};

class Messages : public com::Object {
 public:
  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "Quorvane.Messages"; }

  com::Status SendReceive();
  com::ComPtr<Message> NewMessage() const { return com::MakeObject<Message>(); }
  com::WithStatus<com::ComPtr<MessageQueue>> InBound() const;
  com::WithStatus<com::ComPtr<MessageQueue>> OutBound() const;

  com::HRESULT Initialize();
  // The other queue than `queue`, or null.
  MessageQueue* Other(const MessageQueue* queue) const;

 private:
  com::ComPtr<MessageQueue> inBound_, outBound_;
};

}  // namespace quorvane
