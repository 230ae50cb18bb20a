// The receipting donor defaults (see DonorDefaults.h).
#include "schema/DonorDefaults.h"

#include "schema/Literals.h"

namespace benivo::schema {

std::vector<DonorDefault> ReceiptDefaults() { return {{"receiptdonations", "True"}, {"receiptgroup", "1"}}; }

// Both limits are numbers held as text, because a default's value is written through Text()
// whatever it means.
std::vector<DonorDefault> FileStorageLimits() { return {{"filestorage-maxnumber", "20"}, {"filestorage-maxsize", "5"}}; }

std::vector<DonorDefault> ReceiptStatusSettings() {
  return {{"receipt_original_status", "Original Receipt"},
          {"receipt_reprint_status", "Copy of the Original Receipt"},
          {"receipt_replacement_status", "Cancels and Replaces Receipt(s)"}};
}

// Builds the statements without running them: four default rows, then three status texts, seven in
// all. The single `now` gives the four default rows the same lastupdate.
std::vector<std::string> NewDatabaseDonorDefaultStatements(const Target& target, double now) {
  std::vector<std::string> out;
  std::vector<DonorDefault> defaults = ReceiptDefaults();
  for (const auto& d : FileStorageLimits()) defaults.push_back(d);
  for (const auto& d : defaults)
    out.push_back("INSERT INTO donor_list_defaultvalues (contenttype, [value], description, visible, defaultvalue, "
                  "lastupdate) VALUES (0, " + Text(d.key) + ", " + Text("") + ", " + Bool(target.server, true) + ", " +
                  Text(d.value) + ", " + DateTime(target.server, now) + ")");
  // These go to a different table, which is given just a name and a value, so they cannot join
  // `defaults` above.
  for (const auto& s : ReceiptStatusSettings())
    out.push_back("INSERT INTO INTERNAL_settings (settingName, settingValue) VALUES (" + Text(s.key) + ", " +
                  Text(s.value) + ")");
  return out;
}

// Expects a database without these rows: the inserts test for none, so a second call sends all
// seven again.
void InstallNewDatabaseDonorDefaults(const Target& target, double now) {
  target.ExecuteAll(NewDatabaseDonorDefaultStatements(target, now));
}

}  // namespace benivo::schema
