// ADOX.Catalog: the tables of a database with their columns and indexes (primary keys
// included), read from the engine's schema, and Create for a new empty database file.
// Collections are snapshots taken when they are asked for.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "com/dispatch.h"
#include "com/object.h"

namespace ado {

class Connection;

// Tables, Columns, Indexes: items by name (without regard to case) or 0-based index.
class CatalogCollection : public com::Object {
 public:
  void Add(std::string name, com::ComPtr<com::IDispatch> item);
  std::int32_t Count() const { return static_cast<std::int32_t>(items_.size()); }
  com::Variant Item(const com::Variant& index) const;
  com::ComPtr<com::IEnumVARIANT> NewEnum() const;
  void Refresh() {}
  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "ADOX.Catalog"; }

 private:
  std::vector<std::pair<std::string, com::ComPtr<com::IDispatch>>> items_;
};

class CatalogColumn : public com::Object {
 public:
  CatalogColumn(std::string name, std::int32_t type, std::int32_t size) : name_(std::move(name)), type_(type), size_(size) {}
  std::string Name() const { return name_; }
  std::int32_t Type() const { return type_; }
  std::int32_t DefinedSize() const { return size_; }
  const com::DispatchTable& Table() const override;

 private:
  std::string name_;
  std::int32_t type_, size_;
};

class CatalogIndex : public com::Object {
 public:
  CatalogIndex(std::string name, bool primaryKey, bool unique, com::ComPtr<CatalogCollection> columns)
      : name_(std::move(name)), primaryKey_(primaryKey), unique_(unique), columns_(std::move(columns)) {}
  std::string Name() const { return name_; }
  bool PrimaryKey() const { return primaryKey_; }
  bool Unique() const { return unique_; }
  com::ComPtr<CatalogCollection> Columns() const { return columns_; }
  const com::DispatchTable& Table() const override;

 private:
  std::string name_;
  bool primaryKey_, unique_;
  com::ComPtr<CatalogCollection> columns_;
};

class CatalogTable : public com::Object {
 public:
  CatalogTable(com::ComPtr<Connection> connection, std::string name, std::string type)
      : connection_(std::move(connection)), name_(std::move(name)), type_(std::move(type)) {}
  std::string Name() const { return name_; }
  std::string Type() const { return type_; }
  com::ComPtr<CatalogCollection> Columns() const;
  com::ComPtr<CatalogCollection> Indexes() const;
  const com::DispatchTable& Table() const override;

 private:
  com::ComPtr<Connection> connection_;
  std::string name_, type_;
};

class Command;

// A stored query as ADOX shows it: in Views a select query without parameters (a view, or one
// waiting to compile again), in Procedures one with parameters or changing data. `Command`
// holds its text on the catalog's connection.
class CatalogQuery : public com::Object {
 public:
  CatalogQuery(com::ComPtr<Connection> connection, std::string name, std::string text)
      : connection_(std::move(connection)), name_(std::move(name)), text_(std::move(text)) {}
  std::string Name() const { return name_; }
  com::ComPtr<Command> GetCommand() const;
  const com::DispatchTable& Table() const override;

 private:
  com::ComPtr<Connection> connection_;
  std::string name_, text_;
};

class Catalog : public com::Object {
 public:
  com::Variant ActiveConnection() const;
  void SetActiveConnection(const com::Variant& connection);
  // Creates the database file a Jet connection string names (failing when it exists) and
  // answers the open connection to it.
  com::ComPtr<Connection> Create(const std::string& connectionString);
  com::ComPtr<CatalogCollection> Tables() const;
  com::ComPtr<CatalogCollection> Views() const;
  com::ComPtr<CatalogCollection> Procedures() const;
  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "ADOX.Catalog"; }

 private:
  com::ComPtr<Connection> connection_;
};

}  // namespace ado
