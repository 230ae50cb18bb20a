// The form templates of the company file: read and deleted, never added or changed. The list
// sends one unfiltered query; its look-ups load the whole list when it is empty and then search
// what is loaded. A second template under a name already held is dropped.
#pragma once

#include <optional>
#include <string>

#include "com/error.h"
#include "tandrel/qcBase.h"
#include "tandrel/qcList.h"

namespace tandrel {

inline constexpr ListTraits kTemplateTraits{"Template", 23, 55, false, false};

class Template : public qcListObject {
 public:
  Template() { HoldNoChildren(); }
  const ListTraits& Traits() const override { return kTemplateTraits; }

  bool IsActive() const { return isActive_; }
  // qbEnumTxnType of the transactions the template prints.
  std::int32_t AppliesTo() const { return appliesTo_; }
  // The time stamps as the user's date-and-time text.
  std::string TimeCreatedText() const;
  std::string TimeModifiedText() const;
  // Nothing to check: a template is never sent.
  bool ValidateTemplate() {
    Errors()->Clear();
    return true;
  }

  std::int32_t XMLInsert(xmlBldr&) override { return 0; }
  std::int32_t XMLQueryRs(xmlBldr&) override { return 0; }
  std::int32_t XMLModify(xmlBldr& b) override;
  // The list-element face refuses in its own words.
  std::int32_t ListObjectXMLModify(xmlBldr& b) override;

  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "Template"; }

 protected:
  bool ReadField(const std::string& name, const xml::Node& field) override;

 private:
  bool isActive_ = true;
  std::int32_t appliesTo_ = 0;
};

class Templates : public ListCollection<Template> {
 public:
  Templates() : ListCollection<Template>(kTemplateTraits) {}

  // Replaces the store with every template; a failure is recorded and the store left empty.
  std::int32_t LoadAll(const std::string& sMDBPath = {});
  com::ComPtr<qcListObject> GetByFullName(const std::string& sFullName) override;
  com::ComPtr<qcListObject> GetByListID(const std::string& sListID) override;

  // Read-only: nothing to send.
  std::int32_t Commit() override { return 0; }
  // Only a template is taken; one under a name already held is dropped, not refused.
  void AddObject(const com::ComPtr<qcListObject>& oObject) override {
    if (!dynamic_cast<Template*>(oObject.get())) com::RaiseTypeMismatch(kTemplateTraits.kind);
    if (!ItemExists(com::Variant(oObject->CollectionKey()))) ListCollection<Template>::AddObject(oObject);
  }

  const com::DispatchTable& Table() const override;

 protected:
  bool DropsRepeatedKeys() const override { return true; }
  bool ValidatesElements() const override { return false; }
  bool SendsMaxReturned() const override { return false; }
  bool SendsActiveStatus() const override { return false; }
  // A template is never sent: no request of one is written, not even its answer form.
  bool WritesElementRequests() const override { return false; }

 private:
  void LoadIfEmpty();
  // The list's own `GetAll` takes the export target alone; `GetActive`, the list interface's,
  // takes a limit it ignores.
  std::int32_t LoadAllMember(std::optional<std::string> path) { return LoadAll(path.value_or("")); }
  std::int32_t ListQueryMember(std::optional<std::int32_t>, std::optional<std::string> path) {
    return LoadAll(path.value_or(""));
  }
  com::ComPtr<qcListObject> GetByFullNameMember(const std::string& name, std::optional<std::string>) {
    return GetByFullName(name);
  }
  std::int32_t DeleteMember(const std::string& id, std::optional<bool> remove);
};

}  // namespace tandrel
