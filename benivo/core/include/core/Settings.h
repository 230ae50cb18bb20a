// Settings: the settings of one page or list, a small XML document whose defaults come from the
// caller, and the signed-in user's own copy of it, kept as a preference blob of the open
// database ("benivo-settings", under the settings key). The copy is used only while its
// revision matches the defaults'. The object also turns the document's column list into a typed
// column layout (Columns of Column) and writes the layout back.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "com/dispatch.h"
#include "com/object.h"
#include "utilities/Column.h"

namespace xml {
class Document;
}

namespace benivo {

// The columns of a layout in display order, keyed by field without regard to case.
class Columns : public com::Object {
 public:
  com::ComPtr<Column> Add(const std::string& caption, const std::string& field, std::int32_t width, bool visible,
                          const std::string& source, std::int32_t control, std::int32_t dataType,
                          std::int32_t sortOrder, const std::string& key, const std::string& total,
                          const std::string& totalAlignment, bool editable, const com::Variant& moduleId,
                          const com::Variant& operation);
  com::ComPtr<Column> Item(const com::Variant& indexOrKey) const;
  std::int32_t Count() const { return static_cast<std::int32_t>(items_.size()); }
  void Remove(const com::Variant& indexOrKey);
  void RemoveAll();
  com::ComPtr<com::IEnumVARIANT> NewEnum() const;
  const std::vector<com::ComPtr<Column>>& Items() const { return items_; }

  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "Columns"; }

 private:
  std::size_t IndexOf(const com::Variant& indexOrKey) const;
  std::vector<com::ComPtr<Column>> items_;
};

class Settings : public com::Object {
 public:
  Settings();
  ~Settings() override;

  com::ComPtr<Columns> GetColumnDefinitions();
  void SetColumnDefinitions(com::IDispatch* columns);
  void Load(com::Variant& settingsBlob, com::Variant& settingsKey);
  com::ComPtr<com::IDispatch> Root();
  com::Variant GetValue(const std::string& path, com::Variant& name, com::Variant& defaultValue,
                        com::Variant& dataType);
  void PutValue(const std::string& path, const std::string& name, com::Variant& value, com::Variant& dataType);
  com::Variant IsCustomized();
  void Save(const com::Variant& settingsKey);
  void SaveTableColumns();
  void Reset();
  void ParseTableColumns();

  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "Settings"; }

 private:
  void AssertLoaded() const;
  void LoadUserCopy();

  com::ComPtr<xml::Document> defaults_, working_;
  std::string key_;
  com::ComPtr<Columns> columns_;
};

}  // namespace benivo
