// The Jet connection manager (see ConnectionManagerJet.h).
#include "datastore/ConnectionManagerJet.h"

#include <algorithm>
#include <cctype>

#include "ado/constants.h"
#include "ado/recordset.h"
#include "com/error.h"
#include "com/strings.h"
#include "host_calls.h"
#include "trim.h"
#include "procedures/common.h"
#include "procedures/win_functions.h"

namespace benivo {

using com::Variant;

namespace {

// A value as OLE DB reads it back unchanged: in double quotes with inner ones doubled.
std::string OleDbQuote(std::string_view value) {
  std::string out = "\"";
  for (char c : value) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

com::ComPtr<ado::Recordset> OpenSettingsRow(ado::Connection& c, const std::string& sql) {
  auto rs = com::MakeObject<ado::Recordset>();
  rs->SetCursorLocation(ado::adUseServer);
  rs->Open(Variant(sql), Variant(com::ComPtr<ado::Connection>(&c)), std::nullopt, std::nullopt, ado::adCmdUnknown);
  return rs;
}

}  // namespace

std::string ConnectionManagerJet::ConnectionString(const std::string& path, bool exclusive) {
  std::string s = "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + OleDbQuote(path) + ";";
  if (exclusive) s += "Mode=12;";
  return s;
}

com::ComPtr<ado::Connection> ConnectionManagerJet::CreateOpenConnection(const std::string& dbPath, bool exclusive) const {
  auto c = com::MakeObject<ado::Connection>();
  c->Open(Variant(ConnectionString(dbPath, exclusive)), Variant(""), Variant(""), com::Missing());
  return c;
}

void ConnectionManagerJet::OpenConnection(const std::string& path, bool exclusive) {
  if (datastore::Trim(path).empty()) {
    datastore::ErrorUnexpected("Database path cannot be blank", Variant(1717));
    return;
  }
  exclusive_ = exclusive;
  SwitchTarget(path);
}

void ConnectionManagerJet::CloseConnection() { SwitchTarget(""); }

void ConnectionManagerJet::SwitchTarget(const std::string& pathIn) {
  try {
    databaseId_.clear();
    std::string path = datastore::Trim(pathIn);
    if (path.empty()) {
      path_.clear();
      transactionLevel_ = 0;
      if (connection_) {
        auto c = connection_;
        connection_ = nullptr;
        c->Close();
      }
    } else if (path != path_) {
      path_ = path;
      Reopen();
    } else {
      ReadDatabaseId();
    }
  } catch (...) {
    connection_ = nullptr;
    path_.clear();
    transactionLevel_ = 0;
    throw;
  }
}

void ConnectionManagerJet::Reopen() {
  if (!modWinFunctions::FileExists(path_)) {
    datastore::ErrorUser("The database you are trying to connect to does not exist.");
    return;
  }
  if (connection_) {
    try { connection_->Close(); } catch (const com::ComError&) {}
    connection_ = nullptr;
  }
  transactionLevel_ = 0;
  connection_ = CreateOpenConnection(path_, exclusive_);
  ReadDatabaseId();
}

void ConnectionManagerJet::ReadDatabaseId() {
  ado::Connection& c = Require();
  {
    auto rs = OpenSettingsRow(c, "SELECT * FROM INTERNAL_settings WHERE settingName='db_guid'");
    Variant affected;
    if (rs->EOF_()) {
      c.Execute("INSERT INTO INTERNAL_settings (settingName,settingValue) VALUES ('db_guid'," +
                    modCommon::VToSQL(Variant(modWinFunctions::CreateGuidString()), icSTRING) + ")",
                affected, com::Missing());
    } else if (const Variant& v = rs->Value(*rs->FieldIndex("settingValue")); !v.IsNull() && v.ToString().empty()) {
      c.Execute("UPDATE INTERNAL_settings SET settingValue=" +
                    modCommon::VToSQL(Variant(modWinFunctions::CreateGuidString()), icSTRING) +
                    " WHERE settingName = 'db_guid'",
                affected, com::Missing());
    }
    rs->Close();
  }
  auto rs = OpenSettingsRow(c, "SELECT settingValue FROM INTERNAL_settings WHERE settingName = 'db_guid'");
  databaseId_ = rs->Value(0).ToString();
  rs->Close();
}

void ConnectionManagerJet::VerifyOpenConnection() {
  if (!connection_ || connection_->State() == ado::adStateOpen) return;
  for (;;) {
    try {
      Reopen();
      if (connection_ && connection_->State() == ado::adStateOpen) return;
    } catch (const com::ComError&) {
    }
    datastore::ErrorUser(
        "<b>Database connection is unavailable</b><br><br>The connection to your database has been lost. You're "
        "advised to sign out now until the database is available again.<br><br>You will continue to get these "
        "messages until the database connection has been restored.");
  }
}

ado::Connection& ConnectionManagerJet::Require() {
  if (!connection_) com::Raise(3704, "Benivo.ConnectionManagerJet", "A database connection has not been initialized yet.");
  return *connection_;
}

std::int32_t ConnectionManagerJet::BeginTrans() {
  std::int32_t level = Require().BeginTrans();
  transactionLevel_ = level;
  return level;
}

void ConnectionManagerJet::CommitTrans() {
  Require().CommitTrans();
  if (transactionLevel_ > 0) --transactionLevel_;
}

void ConnectionManagerJet::RollbackTrans() {
  Require().RollbackTrans();
  if (transactionLevel_ > 0) --transactionLevel_;
}

std::string ConnectionManagerJet::GetFixedName(std::string_view displayName) {
  static constexpr std::string_view kDropped = "|><:\"?*;/\\";
  std::string out;
  for (std::size_t i = 0; i < displayName.size();) {
    auto c = static_cast<unsigned char>(displayName[i]);
    std::size_t len = c < 0x80 ? 1 : c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
    std::string_view ch = displayName.substr(i, len);
    i += len;
    if (len > 1) {
      // A character outside plain ASCII survives only when the ANSI code page has it.
      if (com::Utf8ToCp1252(ch) == "?") continue;
      out += com::ToLower(ch);
      continue;
    }
    if (kDropped.find(static_cast<char>(c)) != std::string_view::npos) continue;
    out += c == ' ' ? '-' : static_cast<char>(std::tolower(c));
  }
  return out + ".bds";
}

const com::DispatchTable& ConnectionManagerJet::Table() const {
  static const auto table = com::DispatchTable::Build<ConnectionManagerJet>("ConnectionManagerJet")
                                .Method("GetConnection", &ConnectionManagerJet::GetConnection)
                                .Method("CloseConnection", &ConnectionManagerJet::CloseConnection)
                                .Method("IsConnected", &ConnectionManagerJet::IsConnected)
                                .Method("VerifyOpenConnection", &ConnectionManagerJet::VerifyOpenConnection)
                                .Method("GetDatabaseId", &ConnectionManagerJet::GetDatabaseId)
                                .Done();
  return table;
}

}  // namespace benivo
