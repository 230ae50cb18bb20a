// ADODB.Command with its Parameters: a statement with "?" placeholders run on a connection,
// the values bound as parameters (never pasted into the text). Record sets opened from a
// command keep its text and values for Requery.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ado/constants.h"
#include "com/dispatch.h"
#include "com/object.h"

namespace ado {

class Connection;
class Recordset;

class Parameter : public com::Object {
 public:
  Parameter() = default;
  Parameter(std::string name, std::int32_t type, std::int32_t direction, std::int32_t size, com::Variant value);
  std::string Name() const { return name_; }
  void SetName(const std::string& v) { name_ = v; }
  std::int32_t Type() const { return type_; }
  void SetType(std::int32_t v) { type_ = v; }
  std::int32_t Direction() const { return direction_; }
  void SetDirection(std::int32_t v) { direction_ = v; }
  std::int32_t Size() const { return size_; }
  void SetSize(std::int32_t v) { size_ = v; }
  com::Variant Value() const { return value_; }
  const com::Variant& ValueRef() const { return value_; }
  void SetValue(const com::Variant& v);
  std::int32_t Attributes() const { return 0; }
  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "ADODB.Parameter"; }

 private:
  std::string name_;
  std::int32_t type_ = adEmpty;
  std::int32_t direction_ = adParamInput;
  std::int32_t size_ = 0;
  com::Variant value_;
};

class Parameters : public com::Object {
 public:
  void Append(const com::Variant& parameter);
  void Delete(const com::Variant& index);
  void Refresh() {}
  std::int32_t Count() const { return static_cast<std::int32_t>(items_.size()); }
  com::ComPtr<Parameter> Item(const com::Variant& index) const;
  com::ComPtr<com::IEnumVARIANT> NewEnum() const;
  const std::vector<com::ComPtr<Parameter>>& items() const { return items_; }
  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "ADODB.Parameters"; }

 private:
  std::size_t IndexOf(const com::Variant& index) const;
  std::vector<com::ComPtr<Parameter>> items_;
};

class Command : public com::Object {
 public:
  Command();
  com::Variant ActiveConnection() const;
  void SetActiveConnection(const com::Variant& connection);
  std::string CommandText() const { return text_; }
  void SetCommandText(const std::string& v) { text_ = v; }
  std::int32_t CommandType() const { return type_; }
  void SetCommandType(std::int32_t v) { type_ = v; }
  std::int32_t CommandTimeout() const { return timeout_; }
  void SetCommandTimeout(std::int32_t v);
  bool Prepared() const { return prepared_; }
  void SetPrepared(bool v) { prepared_ = v; }
  com::ComPtr<ado::Parameters> GetParameters() const { return parameters_; }
  com::ComPtr<Parameter> CreateParameter(const com::Variant& name, const com::Variant& type,
                                         const com::Variant& direction, const com::Variant& size,
                                         const com::Variant& value);
  // Runs the statement; `parameters` (an array), when given, replaces the values.
  com::ComPtr<Recordset> Execute(com::Variant& recordsAffected, const com::Variant& parameters,
                                 const com::Variant& options);

  // For Recordset.Open with a command as its source.
  Connection* connection() const { return connection_.get(); }
  // The parameters' values in order (held by the command and assigned again at each call).
  const std::vector<com::Variant>& ParameterValues();
  // What runs: the command text, a table's name for a table command, or for a stored
  // procedure (adCmdStoredProc) the call of the one named with `arguments` placeholders.
  std::string RunText(std::size_t arguments) const;
  std::string RunText() const { return RunText(parameters_->items().size()); }
  bool IsTableCommand() const;

  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "ADODB.Command"; }

 private:
  com::ComPtr<Connection> connection_;
  com::ComPtr<ado::Parameters> parameters_;
  std::vector<com::Variant> values_;  // the last run's parameter values
  std::string text_;
  std::int32_t type_ = adCmdText;
  std::int32_t timeout_ = 30;
  bool prepared_ = false;
};

Command* AsCommand(com::IDispatch* object);

}  // namespace ado
