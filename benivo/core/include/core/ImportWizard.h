// ImportWizard (App.Modules.Provider.ImportWizard): what the import pages call after the user
// chose the file. It lists the fields a column can fill, copies a text file where the import
// service reads it, writes the user's choices as the import map in the user's private data
// folder, runs that map with the importer (a preview that writes nothing, or the import itself,
// which needs the data-management right), and keeps the pages' choices in configuration files.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "com/dispatch.h"
#include "com/field_object.h"
#include "com/object.h"
#include "com/variant.h"
#include "core/ImportMap.h"

namespace benivo {

// What a run answers the page: the importer's result (0 done, 1 failed, 2 stopped), the error
// log when it failed, the records seen, those with problems and those left out, and the record
// log as lines of "Row n: name<TAB>state<TAB>messages" (state "imported", "warnings" or "not
// imported"; the messages in the program's words: which field's value was refused and why).
class ImportOutcome : public com::FieldObject<ImportOutcome> {
 public:
  std::int32_t Result = 0;
  std::string Message;
  std::int32_t Records = 0;
  std::int32_t Problems = 0;
  std::int32_t NotImported = 0;  // of the problems, the rows left out
  std::string Lines;
  std::string RecordLogPath;

  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "Provider.ImportOutcome"; }
};

// A payment of the smart import as its edit dialog shows it: the values the file's mapped
// columns hold for one row (the payer as the match reads it), which the dialog changes in place.
class ImportPayment : public com::FieldObject<ImportPayment> {
 public:
  std::string Date, Amount, Name, Reference;

  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "Provider.ImportPayment"; }
};

// How a record shows it was written: an "action" element `action` ("add" or "update") on the
// main `table`; a record without it is not imported, for the reason given (`missingValues`
// when its donor was found, else `notFound`).
struct RecordCheck {
  std::string table, action, notFound, missingValues;
  std::vector<ImportCustomField> customs;  // the custom fields a refused value may be of
};
RecordCheck RecordCheckFor(ImportTarget target);
// The record log of each row the importer read (its records' XML, empty when it handed over
// none) as the outcome's lines and counts; without a check's table only the importer's errors
// make a row "not imported". A refused value is named by its field (a custom field's by the
// check's `customs`).
void ReadRecordLog(const std::vector<std::string>& rows, ImportOutcome& outcome, const RecordCheck& check = {});

// A column of the file that names each gift's payment type, and what becomes of a value that
// names none of the destination's payment types: added as a new one (`add`), or left to the
// payment type handler's own choice. `fund` is the gifts' fund, whose accounts each payment type
// used must have.
struct PaymentTypeColumn {
  std::int16_t sourceType = 0;
  std::string file, table, column;
  bool headers = true;
  bool add = true;
  std::int32_t fund = 1;
};

// The import right: the data-management part of the settings.
inline constexpr const char* kImportRight = "settings/database";

class ImportWizard : public com::Object {
 public:
  // "key|caption" entries, each followed by "::", of the fields `target` offers.
  std::string Fields(const std::string& target);
  // Copies a text file to this program's text copy in the import working folder (where the
  // import service reads a text source; ImportManage::TextSourceFileName) and answers the copy's
  // path; the copies of programs that ended go.
  std::string PrepareTextSource(const std::string& path);
  // Writes every row of the source as a text copy in the import working folder, with the edits
  // ("row<TAB>column<TAB>value" lines, rows counted from 1) in place of what the file holds, and
  // answers the copy's path: the smart import then reads the copy (its first line the columns'
  // names). The file itself is not changed.
  std::string WriteEditedSource(std::int16_t sourceType, const std::string& file, const std::string& table, bool headers,
                                const std::string& edits);
  // An empty payment for the edit dialog.
  com::ComPtr<ImportPayment> NewPayment();
  // Writes the map of these choices into the private data folder (0600: the destination's
  // connection can carry a password) and answers its path. `options` ("key=option" lines) says
  // what becomes of a value of a list field that names no entry: for "paymenttype", "add" (the
  // default) or "skip".
  std::string WriteMap(std::int16_t sourceType, const std::string& file, const std::string& table, bool headers,
                       const std::string& target, const std::string& match, const std::string& columns,
                       const std::optional<std::string>& options = std::nullopt);
  // Runs the map last written. Mode 2 converts every value and writes nothing (at most `max`
  // records when above 0); mode 3 imports, after the signed-in user's import right is checked.
  com::ComPtr<ImportOutcome> Run(std::int16_t mode, std::int32_t max);
  // The pages' choices as a configuration file (".bic") and back; plain "name=value" lines.
  void SaveConfig(const std::string& path, const std::string& text);
  std::string LoadConfig(const std::string& path);

  // The map's path in the private data folder.
  static std::string MapPath();

  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "Provider.ImportWizard"; }

 private:
  RecordCheck check_;        // of the map last written
  std::string contactRoot_;  // the folder above a folder of contact cards, when the map reads one
  std::vector<std::string> customHandlers_;  // the ProgIDs of the custom-field handlers the map names
  std::optional<PaymentTypeColumn> paymentTypes_;  // when the map names the payment type handler
};

}  // namespace benivo
