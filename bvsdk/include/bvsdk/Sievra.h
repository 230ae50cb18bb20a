// The smart-list type registry (App.Modules.Benivo.Sievra): at every sign-in it asks the
// modules to register their list types and then to modify each other's; at sign-out it
// forgets them. A type carries its names, default selection and parameters, record XML path,
// preview tabs and its builder schema, into which other modules merge their builder files.
// The registry also makes the columns, tabs, links and event data that smart-list listeners
// fill in; SmartListUpdate holds the batch updates modules offer over a smart list.
#pragma once

#include <cstdint>
#include <string>

#include "bvsdk/Record.h"

namespace bvsdk {

// The variant type codes of a column's data.
enum ColumnDataType : std::int32_t {
  typeEmpty = 0, typeShort = 2, typeLong = 3, typeFloat = 4, typeDouble = 5, typeCurrency = 6,
  typeDateTime = 7, typeString = 8, typeBoolean = 11, typeDecimal = 14, typeByte = 17, typeBinary = 65,
};
enum ColumnControlType : std::int32_t { typeGeneral = 0, typeTextBox = 1, typeCheckBox = 2, typeDropDown = 3 };
enum ColumnSortOrder : std::int32_t { orderNone = 0, orderAscending = 1, orderDescending = 2 };
enum ColumnTotalType : std::int32_t { typeNone = 0, typeSum = 1, typeCount = 2, typeAverage = 3, typeMin = 4, typeMax = 5 };
enum ColumnAlignment : std::int32_t { alignGeneral = 0, alignLeft = 4, alignCenter = 5, alignRight = 6 };

class SmartListType : public Record {
 public:
  SmartListType();

  com::Variant Schema() const;
  std::string SchemaPath() const { return schemaPath_; }
  // Loads the builder schema from the file. The load's own answer is not looked at: a file
  // that is missing or does not parse leaves an empty schema (HasSchema true), and only an
  // error raised on the way is reported and leaves the type without one.
  void SetSchemaPath(const com::Variant& path);
  // Merges another module's builder file into the schema; failures are reported.
  void AppendSchema(const com::Variant& file, const com::Variant& moduleId, const com::Variant& moduleDisplay);
  bool HasSchema() const { return hasSchema_; }

  const com::DispatchTable& Table() const override;

 private:
  com::Variant schema_;
  std::string schemaPath_;
  bool hasSchema_ = false;
};

// A preview tab of a type.
class SmartListTypeTab : public Record {
 public:
  SmartListTypeTab();
  const com::DispatchTable& Table() const override;
};

// A grid column a module contributes to a list type.
class SmartListColumn : public Record {
 public:
  SmartListColumn();
  // True for an empty Operation, else the user's right to it.
  com::Variant IsAllowed();
  const com::DispatchTable& Table() const override;
};

class SmartListUpdateOption : public Record {
 public:
  SmartListUpdateOption();
  const com::DispatchTable& Table() const override;
};

class SmartListUpdate : public Record {
 public:
  SmartListUpdate();
  com::ComPtr<SmartListUpdateOption> GetNewSmartListUpdateOption();
  const com::DispatchTable& Table() const override;
};

class Sievra : public Record {
 public:
  Sievra();
  com::ComPtr<SmartListType> GetNewSmartListType();
  com::ComPtr<SmartListColumn> GetNewColumn();
  com::ComPtr<com::IDispatch> GetNewLink();
  com::ComPtr<SmartListTypeTab> GetNewTab();
  com::ComPtr<com::IDispatch> GetNewColumnsEventData(const com::Variant& listType);
  com::ComPtr<com::IDispatch> GetNewSmartListViewEventData(const com::Variant& listContentType);
  com::ComPtr<com::IDispatch> GetNewSmartListTabEventData(const com::Variant& listContentType);

  // Sign-in: fires "smartlist-loadtypes", then "smartlist-modifytypes".
  void LoadTypes();
  // Sign-out: empties Types.
  void ClearTypes();

  const com::DispatchTable& Table() const override;
};

inline constexpr const char* kSchemaLoadMessage = "An error occured while loading the schema file:";
inline constexpr const char* kSchemaAppendMessage = "An error occured while appending the schema file:";

}  // namespace bvsdk
