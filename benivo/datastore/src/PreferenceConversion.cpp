// The conversion of older preference storage (see PreferenceConversion.h).
#include "PreferenceConversion.h"

#include <utility>
#include <vector>

#include "com/error.h"
#include "com/late.h"
#include "com/strings.h"
#include "files/path.h"
#include "host_calls.h"
#include "procedures/accessors.h"
#include "procedures/clock.h"
#include "procedures/common.h"
#include "procedures/win_functions.h"
#include "store_shared.h"
#include "trim.h"

namespace benivo {

using com::Variant;

namespace {

// Control enters at Run, which converts only for a user without a stored document and afterwards
// marks the identity. Convert works through three sources in order: the user's database rows, the
// settings of identity.ini and the blob files. The first two stages collect entries in the
// preference document and clear a source only after the document is written, while the blob stage
// stores each blob as a user data row of its own. The identity's mark is what keeps the last two
// stages from running again.
constexpr const char* kFilter = "Preference Conversion";

void Trace(const std::string& message) {
  com::Call(com::Get(RequireApplication(), "Shell"), "Trace", kFilter, message, com::Missing());
}

Variant HostPreferences() { return com::Get(RequireApplication(), "Preferences"); }

// Any text that is not blank counts as a mark; the date in it is never parsed.
bool IdentityMarked() {
  Variant mark = com::Get(HostPreferences(), "Value", "identity-conversion", "datetime", com::Missing());
  return !datastore::Trim(mark.IsEmpty() || mark.IsNull() ? std::string() : mark.ToDisplayString()).empty();
}

// Compares whole section names, already in lower case and with a database id still in front.
bool NeverConverted(const std::string& category) {
  static constexpr const char* kSections[] = {"identity",      "help",     "internet.updates",
                                              "provider",      "windowmanager", "support",
                                              "job-matchup",   "volunteer-matchup", "volunteers"};
  for (const char* s : kSections)
    if (category == s) return true;
  return false;
}

// Settings that stay in the identity: the section and how the setting's line begins.
bool StaysInIdentity(const std::string& category, const std::string& line) {
  // Each second value is only the beginning of a line, so one entry can cover a family of
  // settings, as "barstate-details-donor-" does. The section is compared after the database id has
  // been taken off.
  static constexpr std::pair<const char*, const char*> kKept[] = {
      {"donor", "backup-database-path"},
      {"general", "folder"},
      {"reports", "export-wizard-folder"},
      {"accounting", "post-folder"},
      {"mailing", "output-folder"},
      {"mailing", "output-file"},
      {"donor", "import-ms-outlook-subfolder"},
      {"donor", "import-ms-outlook-recursive"},
      {"donor", "import-ms-outlook-recursive-for-groups"},
      {"donor", "import-map-file-path"},
      {"donor", "donor.lists.showdesc"},
      {"donor", "barstate-details-donor-"},
  };
  // The table is in lower case, so the line is lowered first: "Folder=C:\Data" in section
  // "general" begins with "folder" and stays.
  std::string text = com::ToLower(datastore::Trim(line));
  for (const auto& [section, start] : kKept)
    if (category == section && text.rfind(start, 0) == 0) return true;
  return false;
}

// Stage 1: the user's old rows become "userdata" entries; the rows go once the document holds them.
void ConvertUserRows(const PreferenceConversion::Target& t, std::int32_t userId) {
  // The loop reads the columns by position, key at 1 and value at 2, so their order here matters.
  auto rs = t.query("SELECT userid," + t.keyColumn + ",value FROM INTERNAL_users_data WHERE userId=" +
                    std::to_string(userId));
  std::vector<std::string> converted;
  for (; !rs->EOF_(); rs->MoveNext()) {
    std::string key = rs->Value(1).ToDisplayString();
    std::string lower = com::ToLower(key);
    // These rows are neither copied nor added to the delete list, so they stay in the table as
    // they are.
    if (lower == "preferences" || lower.rfind("pblob-", 0) == 0) continue;
    t.preferences.Put(t.rows, "userdata", key, rs->Value(2).IsNull() ? Variant("") : rs->Value(2), false);
    Trace("userdata, " + key);
    converted.push_back(key);
  }
  rs->Close();
  // If this write throws, the delete below is not reached and the old rows are still there for the
  // next attempt.
  t.preferences.Write(t.rows, false);
  // Without a key the statement below would end in "IN ()", which is not valid SQL.
  if (converted.empty()) return;
  std::string keys;
  for (const auto& key : converted) keys += (keys.empty() ? "" : ",") + modCommon::VToSQL(Variant(key), icSTRING);
  // Names the copied keys instead of deleting by user alone, which would also take the rows
  // skipped above.
  t.execute("DELETE FROM INTERNAL_users_data WHERE userId=" + std::to_string(userId) + " AND [key] IN (" + keys + ")");
}

// Stage 2: the identity's settings become entries; each is cleared in the identity once the
// document holding it is stored.
void ConvertIdentitySettings(const PreferenceConversion::Target& t, const std::string& folder) {
  std::string ini = files::BuildPath(folder, "identity.ini");
  std::string prefix = com::ToLower(t.databaseId);
  std::vector<std::pair<std::string, std::string>> cleared;  // section as written, name
  for (const auto& section : modWinFunctions::GetIniSectionNames(ini)) {
    if (datastore::Trim(section).empty()) continue;
    std::string category = com::ToLower(section);
    if (NeverConverted(category)) continue;
    // With the id "DB1", section "DB1.Donor" becomes "db1.donor" and, cut after 3 + 1 characters,
    // "donor". The min covers a section named exactly like the id: substr throws when the start
    // lies beyond the end, so it starts at 3 and gives an empty category.
    if (!prefix.empty() && category.rfind(prefix, 0) == 0) category = category.substr(std::min(category.size(), prefix.size() + 1));
    for (const auto& line : modWinFunctions::GetIniSection(ini, section)) {
      if (datastore::Trim(line).empty() || StaysInIdentity(category, line)) continue;
      // Only the first equals sign divides the line, so "map=a=b" gives the name "map" and the
      // value "a=b".
      std::size_t eq = line.find('=');
      if (eq == std::string::npos) continue;
      std::string name = line.substr(0, eq), value = line.substr(eq + 1);
      // A blank value is not worth an entry, and skipping it also keeps a setting that was already
      // cleared to "" from being converted as an empty one.
      if (datastore::Trim(name).empty() || datastore::Trim(value).empty()) continue;
      t.preferences.Put(t.rows, category, name, Variant(value), false);
      Trace(category + ", " + name);
      // Keeps the section as the file has it, because the category may have lost its prefix and
      // would no longer find the setting in the identity.
      cleared.emplace_back(section, name);
    }
  }
  t.preferences.Write(t.rows, false);
  for (const auto& [section, name] : cleared) com::Put(HostPreferences(), "Value", section, name, "");
}

// Stage 3: blob files become preference blobs, each stored before its file is deleted.
void ConvertBlobFiles(const PreferenceConversion::Target& t, const std::string& folder, std::int32_t userId) {
  // No folder to read: the blob files are skipped.
  for (const auto& file : AppFiles().FileNames(folder, "*.dat")) {
    std::string category;
    for (const char* candidate : {"reports-settings", "benivo-settings"})
      if (file.rfind(std::string(candidate) + "-", 0) == 0) category = candidate;
    if (category.empty()) continue;
    // The final 4 is the length of ".dat". For "reports-settings-abc.dat", 24 characters with a
    // category of 16, the name starts at 17 and has 24 - 16 - 1 - 4 = 3 characters: "abc".
    std::string name = file.substr(category.size() + 1, file.size() - category.size() - 1 - 4);
    Variant blob = com::Get(HostPreferences(), "Blob", category, name);
    // Goes straight to the user's rows and not through the document, so it needs no Write before
    // the file is deleted. A blob the host returns as empty or Null is stored as empty text.
    t.rows.PutUserData(userId, datastore::BlobKey(category, name),
                       Variant(blob.IsEmpty() || blob.IsNull() ? std::string() : blob.ToString()));
    Trace("blob - " + category + ", " + name);
    com::Call(HostPreferences(), "DeleteBlob", category, name);
  }
}

}  // namespace

void PreferenceConversion::Convert(const Target& t) {
  Trace("Starting...");
  // The empty document is stored first; a failure from here on resets the user's row, so the
  // next access converts again.
  t.preferences.Write(t.rows, false);
  std::int32_t userId = datastore::CurrentUserId();
  ConvertUserRows(t, userId);
  // The old rows belong to one user but the files to the identity, so with a marked identity a
  // further user still gets the first stage and nothing more.
  if (IdentityMarked()) return;
  std::string folder =
      com::Get(com::Get(com::Get(HostPreferences(), "Identities"), "Current"), "Path").ToDisplayString();
  ConvertIdentitySettings(t, folder);
  ConvertBlobFiles(t, folder, userId);
  t.preferences.Write(t.rows, false);
}

// A failed conversion leaves by the raise below, so the mark at the end is reached only after a
// complete conversion or when there was nothing to convert.
void PreferenceConversion::Run(const Target& target, bool hadDocument) {
  if (!hadDocument) {
    try {
      Convert(target);
    } catch (const com::ComError& e) {
      try {
        target.preferences.Reset(target.rows, true);
      } catch (const com::ComError&) {
        target.preferences.Drop();  // the report matters more; the next access reads the row again
      }
      datastore::ErrorUnexpected("There was an error converting settings, aborted: " + e.description(), Variant(1717));
      com::Raise(1717, "Benivo.DocumentProvider", "There was an error converting settings, aborted: " + e.description());
    }
  }
  // Outside the try: an error while marking reaches the caller unchanged and does not reset the
  // document just converted.
  if (!IdentityMarked())
    com::Put(HostPreferences(), "Value", "identity-conversion", "datetime", Variant::FromDate(clock::Now()).ToDisplayString());
}

}  // namespace benivo
