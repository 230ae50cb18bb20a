// What the merge-data preparation of either engine asks of the mailing manager for each merge
// row: how a payment was made, the donors' sub-select of an aggregate query, the copies of a
// row's contact, aggregate and name-and-address columns into a merge item, the custom fields,
// the fields and lookup tables other modules register for a mailing, the receipt's status
// words and the delivery point digits of an address.
//
// Where this differs from a plain reading of its design, on purpose:
// - a card number shows its last four characters only: the text says "ending in", and a
//   letter or e-mail never carries a whole card number; a payment without a payment type gives
//   no description lines (one whose type does not exist fails); payment types are read once a
//   run;
// - a Null value in a lookup query's placeholder becomes NULL, a Null lookup cell the empty text.
// A delivery point that is not digits cannot be summed: it fails the caller with a type mismatch.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "com/variant.h"

namespace ado {
class RowReader;
}
namespace benivo {
class ListItem;
}

namespace donors::mailing {

class MailingProcess;

// The payment types' field codes, each read once (App.Modules.donation.AttributeManage).
class PaymentTypeFields {
 public:
  // The codes of the payment type `id`; none for a Null, empty or unknown id.
  const std::vector<std::int32_t>& Of(const com::Variant& id);

 private:
  std::map<std::int32_t, std::vector<std::int32_t>> known_;
  std::vector<std::int32_t> none_;
};

// How the payment on the row was made: one line per field code of its payment type, joined by
// "{linebreak}".
std::string GetPaymentDescription(ado::RowReader& row, PaymentTypeFields& types);
// `sql` with every "{TEMPTABLE}" (letter case counts) replaced by the donors of `tableName`.
std::string GetDonorIdSubselect(const std::string& sql, const std::string& tableName);

// The row's columns of each list copied into the item under their own names (Null keeps the
// item's value).
void LoadDonorContactFields(benivo::ListItem& item, ado::RowReader& row);
void LoadDonorAggregateFields(benivo::ListItem& item, ado::RowReader& row);
void LoadDonorNameAddressFields(benivo::ListItem& item, ado::RowReader& row);
// The column names each loader copies, in order (24, 42 and 72 of them).
const std::vector<const char*>& ContactFieldNames();
const std::vector<const char*>& AggregateFieldNames();
const std::vector<const char*>& NameAddressFieldNames();

// Custom fields: kind 1 donors ("custom-donor<id>"), 2 donations ("custom-donation<id>"); any
// other kind does nothing. `definitions` is the collection of FieldDefinition objects.
void GetCustomFieldColumns(std::int32_t kind, const com::Variant& definitions, benivo::ListItem& item, ado::RowReader& row);
void CopyCustomFieldValues(std::int32_t kind, const com::Variant& definitions, benivo::ListItem& target,
                           benivo::ListItem& source);

// The merge query's parts widened by the registered module queries that apply to the job:
// "SELECT T1.* " + select + " " + from + join.
void GetModuleMailingSelect(const std::string& table, const MailingProcess& job, std::string& fromPart,
                            std::string& joinPart, std::string& selectPart);
// The registered fields of the job's content type written into the item (lookups only when
// the template names them, or for a quick mail).
void LoadModuleMailingFields(benivo::ListItem& item, ado::RowReader& row, const MailingProcess& job);
// `text` with each "<<column>>" replaced by the row's value as an SQL literal.
std::string ReplaceRowPlaceholders(const std::string& text, ado::RowReader& row);
// The lookup table of one recipient: `format` (the registered XML format) filled with the rows
// of `lookup`; "" when the lookup has no rows.
std::string LookupTable(const std::string& format, ado::RowReader& lookup);

// The receipt status settings' texts ("receipt_original_status", "receipt_reprint_status",
// "receipt_replacement_status"), trimmed. A run over many receipts reads them once: on the server
// each read is a round trip.
struct ReceiptStatusWords {
  std::string original, reprint, replacement;
};
ReceiptStatusWords ReadReceiptStatusWords();
// Whether the receipt is the original, a copy or replaces earlier receipts (the settings read
// for the call, or given).
std::string GetReceiptStatusText(std::int32_t receiptNumber, const com::Variant& receiptDate, const std::string& paymentText);
std::string GetReceiptStatusText(std::int32_t receiptNumber, const com::Variant& receiptDate, const std::string& paymentText,
                                 const ReceiptStatusWords& words);
std::string GetReceiptHistoryNumbers(const std::string& history, std::string& numbers, std::string& seen);

// The delivery point barcode digits of a ZIP+4 code and a delivery point, or "" without nine ZIP
// digits; a delivery point that is not digits raises 13.
std::string CalculateDpbc(const com::Variant& zip, const std::string& deliveryPoint);

}  // namespace donors::mailing
