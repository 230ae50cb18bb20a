// The receipting donor defaults (see DonorDefaults.h).
#include "schema/DonorDefaults.h"

#include "schema/Literals.h"

namespace benivo::schema {

std::vector<DonorDefault> ReceiptDefaults() { return {{"receiptdonations", "True"}, {"receiptgroup", "1"}}; }

std::vector<std::string> NewDatabaseDonorDefaultStatements(const Target& target, double now) {
  std::vector<std::string> out;
  for (const auto& d : ReceiptDefaults())
    out.push_back("INSERT INTO donor_list_defaultvalues (contenttype, [value], description, visible, defaultvalue, "
                  "lastupdate) VALUES (0, " + Text(d.key) + ", " + Text("") + ", " + Bool(target.server, true) + ", " +
                  Text(d.value) + ", " + DateTime(target.server, now) + ")");
  return out;
}

void InstallNewDatabaseDonorDefaults(const Target& target, double now) {
  target.ExecuteAll(NewDatabaseDonorDefaultStatements(target, now));
}

}  // namespace benivo::schema
