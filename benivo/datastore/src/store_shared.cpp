// The store's shared pieces (see store_shared.h).
#include "store_shared.h"
#include "checked_files.h"
#include "store_users.h"

#include "com/late.h"
#include "com/strings.h"
#include "files/path.h"
#include "procedures/accessors.h"
#include "trim.h"
#include "procedures/win_functions.h"

#include <cctype>
#include <chrono>
#include <thread>

namespace benivo::datastore {

using com::Variant;

namespace {

void ReplaceAll(std::string& text, std::string_view from, const std::string& to) {
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
}

std::string HolderName(std::int32_t userId) {
  if (userId == 0) return "UNKNOWN";
  auto users = com::Get(com::Get(RequireApplication(), "Security"), "Users");
  return com::Get(com::Call(users, "FromId", userId), "Name").ToString();
}

void FillPlaceholders(std::string& message, const RecordLockInfo& info, const std::string& holder) {
  ReplaceAll(message, "<<LOCKUSER>>", holder);
  ReplaceAll(message, "<<LOCKTIME>>", Variant(info.Timestamp()).ToString());
  ReplaceAll(message, "<<LOCKCOMPUTER>>", info.computerName);
}

com::ComPtr<ado::Recordset> OpenSettingsRow(ado::Connection& c, const std::string& sql, std::int32_t cursorLocation) {
  auto rs = com::MakeObject<ado::Recordset>();
  rs->SetCursorLocation(cursorLocation);
  rs->Open(Variant(sql), Variant(com::ComPtr<ado::Connection>(&c)), std::nullopt, std::nullopt, ado::adCmdUnknown);
  return rs;
}

}  // namespace

std::string FileStorageFolderBeside(std::string_view documentPath, const std::string& guid) {
  return files::BuildPath(files::ParentFolderName(documentPath), "benivo-file-storage-" + guid);
}

std::string OleDbQuote(std::string_view value) {
  std::string out = "\"";
  for (char c : value) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

std::string FixedName(std::string_view displayName) {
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
  return out;
}

// Two programs connecting first to a file without an id race to create it: each inserts only
// when it saw no row, a failing insert is ignored when another's row is there by then, an
// empty id is filled only while still empty, and everyone then reads the one id that won.
std::string ReadOrCreateDatabaseId(ado::Connection& c, std::int32_t cursorLocation) {
  auto read = [&](bool* found) {
    auto rs = OpenSettingsRow(c, "SELECT settingValue FROM INTERNAL_settings WHERE settingName = 'db_guid'", cursorLocation);
    *found = !rs->EOF_();
    Variant v = *found ? rs->Value(0) : Variant::Null();
    rs->Close();
    return v;
  };
  bool found = false;
  Variant id = read(&found);
  Variant affected;
  if (!found) {
    try {
      c.Execute("INSERT INTO INTERNAL_settings (settingName,settingValue) VALUES ('db_guid'," +
                    modCommon::VToSQL(Variant(modWinFunctions::CreateGuidString()), icSTRING) + ")",
                affected, com::Missing());
    } catch (const com::ComError&) {
      read(&found);
      if (!found) throw;  // not a lost race: the insert itself failed
    }
    id = read(&found);
  } else if (!id.IsNull() && id.ToString().empty()) {
    c.Execute("UPDATE INTERNAL_settings SET settingValue=" +
                  modCommon::VToSQL(Variant(modWinFunctions::CreateGuidString()), icSTRING) +
                  " WHERE settingName = 'db_guid' AND settingValue = ''",
              affected, com::Missing());
    id = read(&found);
  }
  return id.ToString();
}

void FailStore(const std::string& message) {
  ErrorUnexpected(message);
  com::Raise(1717, "Benivo.DataStore", message);
}

std::string BlobKey(const std::string& category, const std::string& name) {
  return "pblob-" + com::ToLower(category) + "-" + com::ToLower(name);
}

bool IsGuardedSetting(const std::string& key) {
  std::string k = com::ToLower(key);
  // The area password's rows change only through the security provider's protection object
  // (which checks the password); a page writing them here would switch the protection off.
  return k == "security" || k == "db_reserved" || k == "db_schema" || k == "protection_pw" ||
         k == "protection_hint" || k == "protection_protected";
}

void RequireAdministrator() {
  if (!IsAdministrator()) Fail("Access denied");
}

void RequireDatabaseRight() {
  if (!IsAllowed("settings/database")) Fail("Access denied");
}

void ReportRecordLock(const RecordLock& lock, std::string* lockMessage, bool showMessage) {
  if (lock.Locked()) return;
  const RecordLockInfo& info = *lock.LockInfo();
  std::string holder = HolderName(info.userId);
  std::string message = lockMessage ? *lockMessage : std::string();
  if (message.empty())
    message = "This record is currently locked by user '" + holder + "'.<br>It was locked " +
              Variant(info.Timestamp()).ToString() + ".<br><br>Please choose the Continue button and try again in a few minutes.";
  else
    FillPlaceholders(message, info, holder);
  if (lockMessage) *lockMessage = message;
  if (showMessage) ErrorUser(message, Variant(1000), Variant(true));
}

void ReportDatabaseLock(const RecordLock& lock, std::string* lockMessage, bool showMessage) {
  if (lock.Locked()) return;
  const RecordLockInfo& info = *lock.LockInfo();
  std::string holder = HolderName(info.userId);
  std::string message = lockMessage ? *lockMessage : std::string();
  if (!message.empty()) {
    FillPlaceholders(message, info, holder);
    // Roster entries are used whole: cutting a character would cut every computer name.
    std::string roster;
    if (auto r = lock.ConnectedUserRoster())
      for (const auto& entry : r->Items()) roster += Trim(entry.ToDisplayString()) + "<br>";
    ReplaceAll(message, "<<LOCKDBUSERS>>", roster);
  } else {
    message = "This database is currently locked by " + holder + ".<br>It was locked " +
              Variant(info.Timestamp()).ToString() + ".<br><br>Please choose the Cancel button and try again in a few minutes.";
  }
  if (lockMessage) *lockMessage = message;
  if (showMessage) ErrorUser(message, Variant(1717), Variant(false));
}

bool EndValidation(const com::ComPtr<ado::Connection>& probe, const std::string& message, const std::string& where) {
  if (probe) {
    try { probe->Close(); } catch (const com::ComError&) {}
  }
  if (!message.empty()) {
    TraceStore("Validation failed: " + message + ", " + where);
    return false;
  }
  TraceStore("Validation successful: " + where);
  return true;
}

std::int32_t FirstInt(ado::Recordset& rs) {
  std::int32_t n = rs.EOF_() || rs.Value(0).IsNull() ? 0 : rs.Value(0).ToInt32();
  rs.Close();
  return n;
}

std::string UserDataFilter(std::int32_t userId, const std::string& key) {
  return " WHERE userId=" + std::to_string(userId) + " AND [key]=" + modCommon::VToSQL(Variant(key), icSTRING);
}

bool IsBusyFile(const com::ComError& e) { return IsBusyText(e.description()); }

bool IsBusyText(const std::string& d) {
  // The file provider's texts for SQLite's busy and locked answers, for a file another program
  // holds for itself (opened exclusively: a compaction, a password change), and for a read-only
  // probe that meets the journal of a program that stopped mid-write (another program rolls it
  // back).
  return d.starts_with("Could not update; currently locked by another session.") ||
         d.starts_with("Cannot update. Database or object is read-only.") ||
         (d.starts_with("Could not use '") && d.ends_with("'; file already in use."));
}

void PauseForBusyFile() { std::this_thread::sleep_for(std::chrono::milliseconds(100)); }

SettingsTable ReadSettingsTableOn(ado::Connection& probe, bool checkFile, std::string& error, const std::string& file) {
  struct Closer {
    ado::Connection& c;
    ~Closer() {
      try { if (c.State() == ado::adStateOpen) c.Close(); } catch (const com::ComError&) {}
    }
  } closer{probe};
  if (probe.State() != ado::adStateOpen) return SettingsTable::kMissing;
  try {
    RetryWhileBusy([&] {
      com::Variant affected;
      auto rs = probe.Execute("SELECT * FROM INTERNAL_Settings", affected, com::Variant(-1));
      if (rs && rs->State() == ado::adStateOpen) rs->Close();
    });
    if (!checkFile) return SettingsTable::kSound;
    auto verdict = [&](const char* check) {
      return RetryWhileBusy([&] {
        com::Variant affected;
        auto rs = probe.Execute(check, affected, com::Variant(-1));
        std::string first = rs->EOF_() ? "" : rs->Value(0).ToString();
        rs->Close();
        return first;
      });
    };
    // Every page of the file, before anything writes to it: a damaged page elsewhere would
    // pass the settings' checks and fail only after the sign-in had written to the file. The
    // quick form reads each page once (a fifth of a second for 150 MB) and leaves out the
    // comparison of every index with its table. A large file takes seconds: one found sound in
    // this run and not changed since is not read again.
    if (file.empty() || !KnownSound(file)) {
      if (verdict("PRAGMA quick_check(1)") != "ok") return SettingsTable::kMissing;
      if (!file.empty()) RememberSound(file);
    }
    // The rows read whole say nothing of the index the store's lookups go through: a damaged
    // one would have the store write a second identity into the file.
    return verdict("PRAGMA integrity_check(INTERNAL_settings)") == "ok" ? SettingsTable::kSound : SettingsTable::kMissing;
  } catch (const com::ComError& e) {
    const std::string& d = e.description();
    if (e.hr() == ado::DB_E_NOTABLE || d.find("malformed") != std::string::npos ||
        d.starts_with("Unrecognized database format"))
      return SettingsTable::kMissing;
    error = d;
    return SettingsTable::kFailed;
  }
}

}  // namespace benivo::datastore
