// The defaults (content type 0 of donor_list_defaultvalues) and settings the step to 27 adds:
// a new donor receipts its gifts ("receiptdonations" True) into receipt group 1
// ("receiptgroup"), the file storage's limits, and the receipt status texts the receipts' merge
// prints. The step writes them into an upgraded database; a new database starts with the same
// rows, so either behaves alike.
#pragma once

#include <string>
#include <vector>

#include "schema/Target.h"

namespace benivo::schema {

struct DonorDefault {
  std::string key;    // the row's `value`, the key the donor defaults are read by
  std::string value;  // its `defaultValue` text
};

// "receiptdonations" = "True", then "receiptgroup" = "1", in the order they are written.
std::vector<DonorDefault> ReceiptDefaults();

// "filestorage-maxnumber" = "20", then "filestorage-maxsize" = "5".
std::vector<DonorDefault> FileStorageLimits();
// The receipt status settings and their texts: "receipt_original_status", "receipt_reprint_status",
// "receipt_replacement_status".
std::vector<DonorDefault> ReceiptStatusSettings();

// A new database's rows of those defaults and settings (its table has no order or default columns), visible,
// last updated at `now` (a day number). Run right after the tables, on a new database's target.
std::vector<std::string> NewDatabaseDonorDefaultStatements(const Target& target, double now);
void InstallNewDatabaseDonorDefaults(const Target& target, double now);

}  // namespace benivo::schema
