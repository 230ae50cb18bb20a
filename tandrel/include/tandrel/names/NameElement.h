// What vendors, employees and other names share: a postal address whose change alone makes a
// read record one to send, the custom and application fields and their saving, a table of
// plain texts with their limits, and a list whose queries may ask for the custom fields.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "tandrel/Address.h"
#include "tandrel/DataExtensions.h"
#include "tandrel/qcBase.h"
#include "tandrel/qcList.h"

namespace tandrel {

// One text of a name record: its element, the version from which a read record may change it,
// and its check (no check when `label` is null).
struct NameText {
  const char* element;
  std::int64_t minimum;
  const char* label;
  std::size_t limit;
  std::uint32_t code;
  const char* message;
};

class NameElement : public qcListObject {
 public:
  // The record shows its own state; a commit still sends a Clean record whose address (or
  // another part, `PartsChanged`) changed, as a modify request.
  std::int32_t CommitState() const override;
  com::ComPtr<Address> GetAddress() const { return address_; }
  com::ComPtr<DataExtensions> CustomFields();
  com::ComPtr<DataExtensions> ApplicationFields();
  // Commits the application's and (from qbXML 3.0) the custom fields; true when the last
  // commit made recorded errors.
  bool SaveDataExtensions(const std::string& ListOrTxnId);
  void FromDom(const xml::Node& obj) override;
  // New with its address.
  void MarkNew() override;

 protected:
  NameElement();
  virtual bool PartsChanged() const { return false; }
  void WriteAddress(xmlBldr& b, const char* tag) const;
  // Reads the text into its place of `texts` when `name` is one of `rows`.
  static bool ReadText(std::span<const NameText> rows, std::span<std::string> texts, const std::string& name,
                       const xml::Node& field);
  // Adds the row's error when the text is longer than its limit.
  static void CheckText(qcErrors& errors, const NameText& row, const std::string& text);
  bool SaveDataExtensionsMember(const std::string& id) { return SaveDataExtensions(id); }

 private:
  com::ComPtr<Address> address_;
  com::ComPtr<DataExtensions> customFields_, applicationFields_;
};

// A name list whose queries may ask for the custom fields (from qbXML 2.0).
template <class E>
class NameList : public ListCollection<E> {
 public:
  explicit NameList(const ListTraits& traits) : ListCollection<E>(traits) {}
  bool IncludeDataExtensions() const { return includeDataExtensions_; }
  void SetIncludeDataExtensions(bool value);

 protected:
  bool IncludesDataExtensions() const override { return includeDataExtensions_; }
  CommitOptions CommitSettings() const override { return {.cutAtMessageMarker = true}; }
  void AfterCommit(const qcListObject* member) override { this->SaveElementsDataExtensions(member); }

 private:
  bool includeDataExtensions_ = false;
};

void RequireDataExtensionsVersion();

// An optional argument of a list's `Add` as text: empty when it was left out.
inline std::string TextOrEmpty(const com::Variant& v) { return v.IsMissing() ? std::string() : v.ToString(); }

template <class E>
void NameList<E>::SetIncludeDataExtensions(bool value) {
  RequireDataExtensionsVersion();
  includeDataExtensions_ = value;
}

}  // namespace tandrel
