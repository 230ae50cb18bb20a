// The grid settings of one list under one settings key (SmartListSettings): which settings
// document applies (the content type's record file, the default template's settings or the
// list's own, by revision), where changes go (the list in design mode, else the user's
// preference blob), the custom-field and module columns, and the select document the
// visible columns give.
#pragma once

#include <string>

#include "com/dispatch.h"

namespace sievra {

class SmartList;

class SmartListSettings : public com::Object {
 public:
  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "SmartListSettings"; }

  void Init(SmartList& list, const std::string& key);
  std::string Key() const { return key_; }
  com::Variant GetValue(const std::string& path, const com::Variant& name, const com::Variant& defaultValue);
  void PutValue(const std::string& path, const std::string& name, const com::Variant& value);
  bool IsCustomized();
  void Reset();
  com::Variant ColumnDefinitions(const com::Variant& updateColumnNames);
  void Save(const com::Variant& settingsKey);
  com::Variant ShowCustomizeDialog(const com::Variant& title, const com::Variant& pageHint);
  com::Variant Root();
  void WriteSelectXML();

 private:
  void ParseDynamicColumns();
  com::Variant GetDynamicColumns(const std::string& type);
  void GetCustomColumns(const com::Variant& cols, const std::string& type);
  void LoadCustomColumns(const com::Variant& defs, const com::Variant& cols, const std::string& prefix,
                         const std::string& source);
  void LoadDynamicColumns(const com::Variant& cols, const std::string& type);

  SmartList* list_ = nullptr;  // not owned: the list owns its settings
  std::string key_;
  com::Variant core_;
  com::Variant recordFile_;
};

}  // namespace sievra
