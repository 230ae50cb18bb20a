// The import map the import pages run: what the user chose on the pages (the file, its table,
// what is imported and which column fills which field) written as the importer's XML map file.
// Only fields of the table below can be named, so a page never puts a table or column of the
// database into the map; the file's column names are checked before they enter a handler text.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace benivo {

// What a row of the file becomes: a new donor (with a gift when the row has an amount), an
// update of a donor already in the database, or a gift of a donor already there.
enum class ImportTarget { donors, updates, gifts };
// How a gift's row (or an update's) finds its donor.
enum class DonorMatch { number, email, name };

struct ImportField {
  const char* key;      // the name the pages use
  const char* caption;  // what the mapping page shows
  bool gifts;           // offered when gifts are imported
  bool donors;          // offered when donors are imported or updated
};
const std::vector<ImportField>& ImportFields();
// Whether the mapping page offers `field` for `target`: new donors take no donor number (the
// database gives it); changes to donors bring no gift and no address state or country (the
// address is the donor's own row's there, nor a whole name or a code list's entry); gifts and
// changes may find the donor by name.
bool ImportFieldOffered(const ImportField& field, ImportTarget target);

// A custom field of the destination a column can fill: a donor's (key "custom<id>") or a gift's
// ("giftcustom<id>"), by its id, its custom-field type code (1 text, 2 drop-down list, 3
// drop-down list that takes new values as typed, 4 date, 6 check box, 7 number, 8 currency) and
// its caption. The import handlers' custom-field handlers convert and store its values.
struct ImportCustomField {
  std::int32_t id = 0;
  bool gift = false;
  std::int32_t type = 1;
  std::string caption;
  // The characters an entry of a list field's lookup table holds (its value column as the
  // destination declares it); 0 when not known.
  std::int32_t listWidth = 0;

  std::string Key() const;
  // What the mapping page shows: the caption with the kind of record it belongs to.
  std::string MappingCaption() const;
  // The destination column the handler's value goes to: "FKcustom<id>" for a drop-down list
  // (its entry's id), else "custom<id>".
  std::string Column() const;
};
// A donor's custom field is offered where donors are added or changed, a gift's where gifts are
// imported (a new donor's gift included).
bool ImportCustomFieldOffered(const ImportCustomField& field, ImportTarget target);

// A folder of contact cards (vCard files), read with its sub-folders: beside the import
// service's file kinds, its donors come from each card's name, organisation, e-mail address,
// phone and mailing address, with no columns to match.
inline constexpr std::int16_t kContactFolderSource = 9;

// The payment type of an imported gift's payment: cash, received in full on the gift's date.
inline constexpr std::int32_t kImportPaymentType = 1;

struct ImportPlan {
  std::int16_t sourceType = 0;  // the import service's numbers: 3/8 Access, 4/7 Excel, 6 text; or 9
  std::string file;             // the file chosen (for text, the copy in the working folder); the folder
  std::string table;            // table or worksheet; empty for text
  bool headers = true;
  ImportTarget target = ImportTarget::donors;
  DonorMatch match = DonorMatch::number;
  std::vector<std::pair<std::string, std::string>> columns;  // field key, the file's column
  std::string destinationConnection;
  bool destinationIsServer = false;
  // What a gift is booked to, as one entered by hand: the default fund, campaign and appeal,
  // and the user who imports (the ledger row's last action).
  std::int32_t giftFund = 1;
  std::int32_t giftCampaign = 1;
  std::int32_t giftAppeal = 1;
  std::int32_t userId = 0;
  // Whether a gift joins the acknowledgement mailing list (list 2), as one entered by hand does
  // when the gifts' "acknowledgment" default is "1".
  bool giftAcknowledgement = false;
  // What every new donor starts with as one entered by hand does (the donors module's new
  // donor): its status, receipting, lists, contact preferences and the user who adds it. Empty:
  // the status 1 alone.
  struct DefaultField {
    std::string column, type, value;
  };
  std::vector<DefaultField> newDonorDefaults;
  // The organisation's display name order (1 first name first, 2 last name first) for the
  // donors named by a whole name.
  std::int32_t displayOrder = 2;
  // The destination's custom fields in use (shown), of which `columns` may name any the target
  // offers by its key.
  std::vector<ImportCustomField> customFields;
};

// What the record log says of a value the importer refused for the map's `tableColumn`
// ("donor_gifts.Amount"): the field as the mapping page names it and why its value cannot be
// imported, e.g. `The gift amount "12,5x" is not a number.`; a custom field's check is named by
// the custom field of `customs` whose key it carries.
std::string RefusedValueText(const std::string& tableColumn, const std::string& value,
                             const std::vector<ImportCustomField>& customs = {});

// The map file's text. Raises (error 1717) for a field key the target does not offer, a field
// mapped twice, a column name a handler text cannot hold, a whole name beside the name's parts,
// a gift's custom field without the gift's amount, a plan that names no donor field (donors) or
// no amount and date (gifts), or no column to find the donor by. A whole name is split by the name engine through the import handlers: a row of
// two people becomes a household with its two members; a category or source not yet in its code
// list is added to it.
std::string ImportMapXml(const ImportPlan& plan);

// The target and match named by the pages' words ("donors", "updates", "gifts"; "number",
// "email", "name"); anything else raises.
ImportTarget ParseImportTarget(const std::string& word);
DonorMatch ParseDonorMatch(const std::string& word);

// "key=column" lines, as the mapping page sends them; blank lines and lines with no column are
// left out.
std::vector<std::pair<std::string, std::string>> ParseImportColumns(const std::string& text);

}  // namespace benivo
