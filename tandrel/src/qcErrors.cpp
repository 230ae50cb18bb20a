/*
 * Keeps the errors that objects and collections report, and passes change events to their
 * handlers. The errors sit as variants in a com::Collection, so whatever is read back from it or
 * handed in by a late-bound caller goes through ErrorOf to become a typed pointer again. The event
 * sink fires its event synchronously and turns a handler's failure into an exception, which is how
 * a handler can stop the change under way.
 */
#include "tandrel/qcErrors.h"

#include <span>

#include "com/dispatch.h"
#include "com/error.h"

namespace tandrel {

namespace {

// `dispatch` holds the object until the returned pointer has taken its own count. Anything but a
// qcError raises a type mismatch.
com::ComPtr<qcError> ErrorOf(const com::Variant& v) {
  auto dispatch = v.ToDispatch();
  auto* error = dynamic_cast<qcError*>(dispatch.get());
  if (!error) com::RaiseTypeMismatch("Tandrel50.qcErrors");
  return error;
}

}  // namespace

const com::DispatchTable& qcError::Table() const {
  using E = qcError;
  static const auto table = com::DispatchTable::Build<E>("qcError")
                                .Get("Key", &E::Key)
                                .Get("Number", &E::Number)
                                .Get("Field", &E::Field)
                                .Get("Description", &E::Description)
                                .Method("CollectionKey", &E::CollectionKey)
                                .Done();
  return table;
}

qcErrors::qcErrors() : entries_(com::MakeObject<com::Collection>()) {}

// A new collection rather than emptying this one, so an enumerator taken before still walks
// the old entries.
void qcErrors::Clear() {
  if (entries_->Count() != 0) entries_ = com::MakeObject<com::Collection>();
}

// The entry is stored without a key, so it can be found only by its position; AddObject is the way
// to store one under its key.
com::ComPtr<qcError> qcErrors::Add(std::int32_t Code, const std::string& sField, const std::string& sMsg) {
  auto error = com::MakeObject<qcError>(Code, sField, sMsg);
  entries_->Add(com::Variant(error));
  return error;
}

com::ComPtr<qcError> qcErrors::Item(const com::Variant& vntIndexKey) const { return ErrorOf(entries_->Lookup(vntIndexKey)); }

// The count returned is also the position of the new entry, from 1.
std::int32_t qcErrors::AddObject(const com::ComPtr<qcError>& oNew) {
  const std::string key = oNew->CollectionKey();
  if (key.empty()) entries_->Add(com::Variant(oNew));
  else entries_->Add(com::Variant(oNew), key);
  return Count();
}

std::int32_t qcErrors::AddObjectMember(const com::Variant& oNew) { return AddObject(ErrorOf(oNew)); }

// Text is taken as a key and anything else as a position: the string "2" looks for the key "2",
// the number 2 for the second entry.
void qcErrors::Remove(const com::Variant& vntIndexKey) {
  if (vntIndexKey.IsString()) entries_->Remove(vntIndexKey.ToString());
  else entries_->Remove(static_cast<std::size_t>(vntIndexKey.ToInt32()));
}

const com::DispatchTable& qcErrors::Table() const {
  using E = qcErrors;
  static const auto table = com::DispatchTable::Build<E>("qcErrors")
                                .Method("Clear", &E::Clear)
                                .Method("Add", &E::Add)
                                .Method("Item", &E::Item, com::DISPID_VALUE)
                                .Get("Count", &E::Count)
                                .Get("NewEnum", &E::NewEnum, com::DISPID_NEWENUM)
                                .Method("AddObject", &E::AddObjectMember)
                                .Method("Remove", &E::Remove)
                                .Done();
  return table;
}

// Both arguments go by reference, so a value the handler assigns comes back to the caller. While
// the sink is disabled nothing is fired and the call succeeds.
void qcEventSink::Raise(com::Variant& EventId, com::Variant& EventParam) {
  if (disabled_) return;
  // A handler that refuses the change (a payment applied beyond its total) is heard by the
  // line's caller.
  com::Variant argv[] = {com::Variant(com::Ref(EventId)), com::Variant(com::Ref(EventParam))};
  // Receives the handler's own error details, so that the exception carries them and not just the
  // bare result code.
  com::ExcepInfo info;
  const com::HRESULT hr = events_.FireWith("qoEvent", std::span<com::Variant>(argv, 2), &info);
  if (com::Failed(hr)) throw com::ComError::FromExcepInfo(info);
}

const com::DispatchTable& qcEventSink::Table() const {
  using S = qcEventSink;
  static const auto table = com::DispatchTable::Build<S>("qcEventSink")
                                .Method("Raise", &S::RaiseMember)
                                .Property("Disabled", &S::Disabled, &S::SetDisabled)
                                .Done();
  return table;
}

}  // namespace tandrel
