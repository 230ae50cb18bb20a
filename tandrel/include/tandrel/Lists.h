// `Lists`: the company's master list collections under the keys of their list types, through
// which a list reference finds the list it points into.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "com/object.h"
#include "com/variant.h"
#include "tandrel/qcList.h"

namespace tandrel {

class Lists : public com::Object {
 public:
  // Appends the object under the key; a key held raises 457 and adds nothing. Any object is
  // taken: one that is no list collection makes `Item` raise a type error when it is reached.
  void AddObject(const com::ComPtr<com::IDispatch>& NewObject, const std::string& Key);
  // A text is the exact key (case ignored, blanks kept), a number a 1-based position.
  com::ComPtr<qcList> Item(const com::Variant& vntIndexKey) const;
  // The list under the key, or null (also when the object there is no list).
  qcList* Find(const std::string& key) const noexcept;
  std::int32_t Count() const { return static_cast<std::int32_t>(lists_.size()); }
  // The key of the list at 1-based `position`.
  const std::string& Key(std::size_t position) const { return keys_.at(position - 1); }
  com::ComPtr<com::IEnumVARIANT> NewEnum() const;

  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "Tandrel50.Lists"; }

 private:
  com::Variant AddObjectMember(const com::ComPtr<com::IDispatch>& list, const std::string& key);
  std::vector<com::ComPtr<com::IDispatch>> lists_;
  std::vector<std::string> keys_;
  std::unordered_map<std::string, std::size_t, com::NoCaseHash, com::NoCaseEqual> byKey_;
};

}  // namespace tandrel
