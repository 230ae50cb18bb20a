// ImportWizard (see ImportWizard.h). The importer is created by its ProgID: the core does not
// link it, the program folder's library registers it. The run's event handler keeps each
// record's log as the importer hands it over, so the page sees the records of this run only.
#include "core/ImportWizard.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <vector>

#include "ado/connection.h"
#include "ado/connection_values.h"
#include "ado/recordset.h"
#include "com/error.h"
#include "com/late.h"
#include "com/registry.h"
#include "com/strings.h"
#include "contacts/store.h"
#include "contacts/vcard.h"
#include "core/ImportDisplayName.h"
#include "datastore/ConnectionManagerJet.h"
#include "datastore/ConnectionManagerSQL.h"
#include "datastore/DocumentProvider.h"
#include "files/path.h"
#include "host_access.h"
#include "procedures/accessors.h"
#include "procedures/common.h"
#include "procedures/text.h"
#include "utilities/ImportManage.h"
#include "win/private_files.h"
#include "win/system.h"
#include "xml/document.h"
#include "xml/node.h"
#include "xml/node_list.h"

namespace benivo {

namespace {

constexpr std::int32_t kCode = 1717;
constexpr const char* kSource = "Provider.ImportWizard";
constexpr const char* kMapName = "import-map.xml";
// The edited copy of a smart import's source, one per program as the text copy is
// (ImportManage::TextSourceFileName).
std::string EditedCopyName() { return "temp-import-edited-" + std::to_string(win::GetCurrentProcessId()) + ".txt"; }

// The text copies in the shared import working folder of programs that no longer run: they hold
// the rows of a file somebody imported, and nobody reads them again.
void RemoveEndedCopies(const std::filesystem::path& folder) {
  std::set<std::string> running;
  for (const win::ProcessEntry& p : win::EnumProcesses(1 << 20)) running.insert(std::to_string(p.pid));
  std::error_code ec;
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    for (const std::string prefix : {"temp-import-edited-", "temp-import-"}) {
      if (name.rfind(prefix, 0) != 0 || name.size() <= prefix.size() + 4 || !name.ends_with(".txt")) continue;
      const std::string pid = name.substr(prefix.size(), name.size() - prefix.size() - 4);
      if (pid.empty() || pid.find_first_not_of("0123456789") != std::string::npos) continue;
      if (!running.count(pid)) std::filesystem::remove(it->path(), ec);
      ec.clear();
      break;
    }
  }
}

[[noreturn]] void Refuse(const std::string& message) { com::Raise(kCode, kSource, message); }

// The run's event handler: progress is the importer's own window's; each record the importer
// reads starts a row here (SetProgress comes once per record), and the log it hands over after
// the record's tables is kept with it.
//
// A record the importer ends before its hand-over (an update-only table found no row: a donor
// not found) leaves its entries in the record tracer, and the importer hands them over with the
// next record's. The tracer keeps one entry per identifier, which every row of the pages' maps
// shares, so the next record would be traced into the same entry and show the ended record's
// warnings and actions as its own. So the entries still in the tracer when the next record starts
// (or when the run ends) are taken for the row they belong to and the tracer emptied. A contact
// folder's pass hands over no record at all: each contact's entries are taken the same way.
class ImportEvents : public com::Object {
 public:
  void SetProgress(com::Variant&, com::Variant&, com::Variant&) {
    TakeLeftOver();
    rows.emplace_back();
  }
  std::int32_t ParseImporterOutputRow(const com::Variant& handed) {
    if (rows.empty()) rows.emplace_back();
    rows.back() += com::Call(handed, "GetXml").ToString();
    return 0;
  }
  // The entries the tracer still holds, for the last row started.
  void TakeLeftOver() {
    if (!tracer.IsObject() || tracer.IsNothing() || com::Get(tracer, "Count").ToInt32() == 0) return;
    if (rows.empty()) rows.emplace_back();
    rows.back() += com::Call(tracer, "GetXml").ToString();
    com::Call(tracer, "RemoveAll");
  }
  const com::DispatchTable& Table() const override {
    static const auto table = com::DispatchTable::Build<ImportEvents>("ImportEvents")
        .Method("SetProgress", &ImportEvents::SetProgress)
        .Method("ParseImporterOutputRow", &ImportEvents::ParseImporterOutputRow)
        .Method("ImportWritten", &ImportEvents::ImportWritten)
        .Done();
    return table;
  }
  std::string_view ErrorSource() const override { return "Provider.ImportEvents"; }
  // The importer's last step before its commit: the figures of the donors the run added or gave
  // gifts to are rewritten on its connection, in its transaction, as a save by hand rewrites them.
  void ImportWritten(const com::Variant& connection) {
    if (figures.IsObject() && !figures.IsNothing())
      com::Call(figures, "UpdateAddedDonorsAggregates", connection, lastDonorId, lastGiftId);
  }
  std::vector<std::string> rows;
  // The run's record tracer (the importer's, which does not hold this handler).
  com::Variant tracer;
  // Set for a run into a document file: the donors module's manager, and the last donor and gift
  // ids before the run (the ids of rows the run adds are larger).
  com::Variant figures;
  std::int32_t lastDonorId = 0, lastGiftId = 0;
};

// A message of the log on one line of the page's record log.
std::string OneLine(std::string text) {
  for (char& c : text)
    if (c == '\r' || c == '\n' || c == '\t') c = ' ';
  std::string out;
  for (char c : text)
    if (!(c == ' ' && (out.empty() || out.back() == ' '))) out += c;
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

std::string Texts(const xml::Node& record, const char* path) {
  std::string out;
  auto nodes = record.SelectNodes(path);
  for (std::int32_t i = 0; i < nodes->length(); ++i) {
    std::string t = OneLine(nodes->item(i)->text());
    if (t.empty()) continue;
    if (!out.empty()) out += " ";
    out += t;
  }
  return out;
}

// The open document's connection as the importer's destination: its file, or its server
// database with the login it was opened with (the map file keeps the password protected).
std::pair<std::string, bool> DestinationConnection() {
  auto held = modProvider::GetDocumentProvider();
  auto* document = dynamic_cast<DocumentProvider*>(held.get());
  const std::string path = document ? document->GetPath() : std::string();
  if (path.empty()) Refuse("Open the database to import into first.");
  if (document->DocumentType() != 1) return {ConnectionManagerJet::ConnectionString(path, false), false};
  // The document answers its password protected: the connection opens with it in the clear.
  return {ado::WithOpenablePassword(
              ConnectionManagerSQL::ConnectionString(document->Host(), path, document->Username(), document->password())),
          true};
}

// The first column of the statement's first row on the destination; Null when it has no row.
com::Variant FirstValue(ado::Connection& cn, const std::string& sql) {
  com::Variant affected;
  auto rs = cn.Execute(sql, affected, com::Variant(std::int32_t{-1}));
  com::Variant value = rs->EOF_() ? com::Variant::Null() : rs->GetFields()->Item(com::Variant(std::int32_t{0}))->Value();
  rs->Close();
  return value;
}

// A connection of its own to the destination for a few reads, closed when it goes.
struct DestinationReader {
  explicit DestinationReader(const std::string& connection) : cn(com::MakeObject<ado::Connection>()) {
    cn->Open(connection, std::string(), std::string(), std::int32_t{-1});
  }
  ~DestinationReader() {
    try {
      cn->Close();
    } catch (const com::ComError&) {
    }
  }
  DestinationReader(const DestinationReader&) = delete;
  DestinationReader& operator=(const DestinationReader&) = delete;
  com::ComPtr<ado::Connection> cn;
};

// The row of a list table marked as its default, else its first by order (only rows `also`
// lets through); Null when it has none.
com::Variant DefaultOrFirst(ado::Connection& cn, const std::string& table, const std::string& also = {}) {
  com::Variant v = FirstValue(cn, "SELECT id FROM " + table + " WHERE [default] <> 0" + (also.empty() ? "" : " AND " + also) +
                                      " ORDER BY [order], id");
  if (v.IsNull()) v = FirstValue(cn, "SELECT id FROM " + table + (also.empty() ? "" : " WHERE " + also) + " ORDER BY [order], id");
  return v;
}

// The option the mapping page chose for the values of the field `key` ("key=option" lines); ""
// when it chose none.
std::string ValueOption(const std::string& options, const std::string& key) {
  for (const auto& [k, option] : ParseImportColumns(options))
    if (k == key) return option;
  return {};
}

// Refuses a fund without its debit and credit accounts for the donation type of the payment type
// `paymentType` (`what` names the gifts in the message): its gifts' ledger rows could not be
// posted.
void RequireAccounts(ado::Connection& cn, std::int32_t fund, std::int32_t paymentType, const std::string& what) {
  const std::string id = std::to_string(fund);
  const com::Variant accounts = FirstValue(
      cn, "SELECT COUNT(*) FROM donor_funds_accounts a INNER JOIN donor_list_gifts_payment_subtype s ON s.[type] = "
          "a.DonationType WHERE s.id = " + std::to_string(paymentType) + " AND a.FKFund = " + id +
          " AND a.FKDebitAccount > 0 AND a.FKCreditAccount > 0");
  if (accounts.ToInt32() != 0) return;
  const com::Variant name = FirstValue(cn, "SELECT [value] FROM donor_funds WHERE id = " + id);
  Refuse("The fund \"" + (name.IsNull() ? id : name.ToDisplayString()) + "\" has no debit and credit accounts for " +
         what + ", so the imported gifts could not be posted to the accounts. Set the fund's accounts first.");
}

// What an imported gift is booked to, as a gift entered by hand, read once (one connection)
// when the map is written: the default fund (else the first), which must have its debit and
// credit accounts for the payment's type (cash) so that the gift's ledger row can be posted; and
// the campaign and appeal lists' default (else first) rows, so that the gift names a row of each
// as by hand (0 names none, and the reports and lists showed it as "0"); and whether the gifts
// join the acknowledgement mailing list.
struct GiftBooking {
  std::int32_t fund = 1, campaign = 1, appeal = 1;
  bool acknowledgement = false;
};
GiftBooking GiftBookingOf(const std::string& connection) {
  DestinationReader reader(connection);
  ado::Connection* cn = reader.cn.get();
  GiftBooking out;
  const com::Variant fund = DefaultOrFirst(*cn, "donor_funds", "id <> 1000");
  if (fund.IsNull()) Refuse("The database has no fund to book the imported gifts to. Add a fund first.");
  out.fund = fund.ToInt32();
  RequireAccounts(*cn, out.fund, kImportPaymentType, "cash gifts");
  if (const com::Variant v = DefaultOrFirst(*cn, "donor_campaigns"); !v.IsNull()) out.campaign = v.ToInt32();
  if (const com::Variant v = DefaultOrFirst(*cn, "donor_list_gifts_sources"); !v.IsNull()) out.appeal = v.ToInt32();
  // The gifts' (type 2) acknowledgement default, read as a new gift by hand reads it.
  const com::Variant ack = FirstValue(
      *cn, "SELECT defaultvalue FROM donor_list_defaultvalues WHERE contenttype = 2 AND [value] = 'acknowledgment' ORDER BY id");
  out.acknowledgement = !ack.IsNull() && !ack.IsEmpty() && ack.ToString() == "1";
  return out;
}

// The destination's custom fields in use (those shown), the donors' and then the gifts', each in
// its display order, read on one connection.
std::vector<ImportCustomField> CustomFieldsOf(const std::string& connection) {
  DestinationReader reader(connection);
  std::vector<ImportCustomField> out;
  for (const bool gift : {false, true}) {
    com::Variant affected;
    auto rs = reader.cn->Execute(std::string("SELECT id, [type], caption FROM ") +
                                     (gift ? "donor_field_gifts_metadata" : "donor_field_metadata") +
                                     " WHERE visible <> 0 ORDER BY [order], id",
                                 affected, com::Variant(std::int32_t{-1}));
    for (; !rs->EOF_(); rs->MoveNext()) {
      auto fields = rs->GetFields();
      const com::Variant caption = fields->Item(com::Variant(std::int32_t{2}))->Value();
      out.push_back({fields->Item(com::Variant(std::int32_t{0}))->Value().ToInt32(), gift,
                     fields->Item(com::Variant(std::int32_t{1}))->Value().ToInt32(),
                     caption.IsNull() ? std::string() : caption.ToString()});
    }
    rs->Close();
  }
  // A list field's entries are as long as its own table's value column holds: a new database's
  // tables hold 100 characters, an upgraded database's or a rebuilt one's may hold fewer.
  for (auto& field : out) {
    if (field.type != 2 && field.type != 3) continue;
    try {
      com::Variant affected;
      auto rs = reader.cn->Execute(std::string("SELECT [value] FROM ") +
                                       (field.gift ? "donor_list_gifts_custom" : "donor_list_custom") +
                                       std::to_string(field.id) + " WHERE 0 = 1",
                                   affected, com::Variant(std::int32_t{-1}));
      field.listWidth = rs->GetFields()->Item(com::Variant(std::int32_t{0}))->DefinedSize();
      rs->Close();
    } catch (const com::ComError&) {
      // no lookup table: the handlers make one, of the check's own width
    }
  }
  return out;
}

// What a donor entered by hand starts with, as the donors module makes a new donor: the map
// gives each imported donor the same, so that it receipts its gifts, names rows of its lists and
// its creator as any other donor does. Nothing when the module cannot be asked (the map then
// gives the status alone).
std::vector<ImportPlan::DefaultField> NewDonorDefaults() {
  struct Member {
    const char* name;
    const char* column;
    const char* type;
  };
  static const Member kMembers[] = {
      {"FKstatus", "FKstatus", "INTEGER"},
      {"AssignedTo", "assignedTo", "INTEGER"},
      {"ReceiptGifts", "receiptgifts", "BOOLEAN"},
      {"FKdefaultReceiptGroup", "FKdefaultReceiptGroup", "INTEGER"},
      {"FKsource", "FKsource", "INTEGER"},
      {"FKdonortype", "FKdonortype", "INTEGER"},
      {"FKcontactType", "FKcontacttype", "INTEGER"},
      {"BestTimeToContact", "bestTimeToContact", "VARCHAR"},
      {"BestWayToContact", "bestWayToContact", "VARCHAR"},
      {"MaritalStatus", "maritalStatus", "VARCHAR"},
      {"Gender", "gender", "VARCHAR"},
      {"CreatedBy", "createdBy", "INTEGER"},
      {"LastActionBy", "lastActionBy", "INTEGER"},
  };
  std::vector<ImportPlan::DefaultField> out;
  try {
    const com::Variant donor =
        com::Call(com::Get(com::Get(core::AppMember("Modules"), "donor"), "DonorManage"), "GetNewDonor");
    if (!donor.IsObject() || donor.IsNothing()) return out;
    for (const Member& m : kMembers) {
      const com::Variant v = com::Get(donor, m.name);
      if (v.IsNull() || v.IsEmpty()) continue;
      const std::string type = m.type;
      out.push_back({m.column, type,
                     type == "BOOLEAN"   ? std::string(v.ToBool() ? "True" : "False")
                     : type == "INTEGER" ? std::to_string(v.ToInt32())
                                         : v.ToString()});
    }
  } catch (const com::ComError&) {
    out.clear();
  }
  return out;
}

// A document file keeps the donors' figures only as its savers write them: the run's handler
// is given the donors module's manager, which rewrites them for the rows the run adds, and the
// last ids before the run. A server's own triggers follow the run's rows; a program without the
// donors module keeps no figures of its own to follow.
void KeepFigures(ImportEvents& events) {
  const auto [connection, server] = DestinationConnection();
  if (server) return;
  com::Variant manage;
  try {
    manage = com::Get(com::Get(core::AppMember("Modules"), "donor"), "DonorManage");
  } catch (const com::ComError&) {
    return;
  }
  if (!manage.IsObject() || manage.IsNothing() || !com::HasMember(manage, "UpdateAddedDonorsAggregates")) return;
  DestinationReader reader(connection);
  const com::Variant donor = FirstValue(*reader.cn, "SELECT Max(id) FROM donor_donors");
  const com::Variant gift = FirstValue(*reader.cn, "SELECT Max(Id) FROM donor_gifts");
  events.lastDonorId = donor.IsNull() ? 0 : donor.ToInt32();
  events.lastGiftId = gift.IsNull() ? 0 : gift.ToInt32();
  events.figures = manage;
}

// The signed-in user's id; 0 for a program without one.
std::int32_t CurrentUserId() {
  const com::Variant user = com::Get(core::AppMember("Security"), "CurrentUser");
  return user.IsObject() && !user.IsNothing() ? com::Get(user, "id").ToInt32() : 0;
}

// The import working folder (where the import service reads a text source), made when missing,
// in the form the files layer takes.
std::filesystem::path ImportFolder() {
  auto app = RequireApplication();
  const std::string appDir = com::Get(app, "AppDir").ToString();
  const std::string folder =
      com::Call(com::Get(app, "Provider"), "GetWorkingDirectory", 3, appDir + "\\Data\\", "\\Import\\").ToString();
  const std::filesystem::path where = files::NativePath(folder);
  std::error_code ec;
  std::filesystem::create_directories(where, ec);
  return where;
}

// A value in a comma-separated line, quoted when it holds a comma, a quote or a line break.
std::string CsvField(const std::string& value) {
  if (value.find_first_of(",\"\r\n") == std::string::npos) return value;
  std::string out = "\"";
  for (char c : value) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

// The payment types the column of the file names, as the import handlers' payment type handler
// maps them for the run: each value the file holds (trimmed; an empty cell names none) matched to
// the destination's payment type of that name without regard to case, the first in the list's
// order; a value that names none is added as a new payment type once (of the donation type the
// import's own type has, whose fund accounts are checked already) when the option says so and
// the run writes, else left to the handler's own choice. A payment type whose donation type has
// no accounts in the gifts' fund is refused before anything is written.
constexpr std::size_t kPaymentTypeNameLength = 100;  // the list's value column
void MapPaymentTypes(const PaymentTypeColumn& column, const std::string& connection, bool server, bool write) {
  std::vector<std::string> values;
  {
    auto rs = com::MakeObject<ImportManage>()->GetImportRS(column.sourceType, column.file, column.table, column.headers,
                                                         column.column, std::int16_t{0}, true);
    for (; !rs->EOF_(); rs->MoveNext()) {
      const com::Variant v = rs->GetFields()->Item(std::int32_t{0})->Value();
      const std::string text = v.IsNull() || v.IsEmpty() ? std::string() : TrimBlanks(v.ToDisplayString());
      if (!text.empty()) values.push_back(text);
    }
    rs->Close();
  }
  struct Type {
    std::int32_t id, donationType;
    std::string name;
  };
  DestinationReader reader(connection);
  std::vector<Type> types;
  {
    com::Variant affected;
    auto rs = reader.cn->Execute("SELECT id, [value], [type] FROM donor_list_gifts_payment_subtype ORDER BY [order], id",
                                 affected, com::Variant(std::int32_t{-1}));
    for (; !rs->EOF_(); rs->MoveNext()) {
      auto f = rs->GetFields();
      const com::Variant name = f->Item(std::int32_t{1})->Value(), kind = f->Item(std::int32_t{2})->Value();
      types.push_back({f->Item(std::int32_t{0})->Value().ToInt32(), kind.IsNull() ? 1 : kind.ToInt32(),
                       name.IsNull() ? std::string() : TrimBlanks(name.ToString())});
    }
    rs->Close();
  }
  auto named = [&](const std::string& value) -> const Type* {
    for (const Type& t : types)
      if (com::EqualsNoCase(t.name, value)) return &t;
    return nullptr;
  };
  // Each value with the payment type it names: an existing one's index in `types`, or the new
  // one's name (the first spelling met), added below.
  std::vector<std::pair<std::string, const Type*>> found;
  std::map<std::string, std::vector<std::string>, com::NoCaseLess> added;
  std::vector<std::string> addedOrder;
  std::set<std::int32_t> checked{kImportPaymentType};
  for (const std::string& value : values) {
    if (const Type* t = named(value)) {
      found.emplace_back(value, t);
      if (checked.insert(t->id).second) RequireAccounts(*reader.cn, column.fund, t->id, "the payment type \"" + t->name + "\"");
    } else if (column.add) {
      if (com::Utf16Length(value) > kPaymentTypeNameLength)
        Refuse("The payment type \"" + value + "\" is longer than the " + std::to_string(kPaymentTypeNameLength) +
               " characters the name of a payment type holds; shorten it in the file, or choose to give such gifts "
               "the import's own payment type.");
      auto [at, fresh] = added.try_emplace(value);
      if (fresh) addedOrder.push_back(value);
      at->second.push_back(value);
    }
  }
  auto handler = com::Variant(com::CreateObject("BVHandler.cPaymentTypeHandler"));
  com::Call(handler, "Reset");
  for (const auto& [value, t] : found) com::Call(handler, "Add", t->id, t->name, value);
  if (!write || addedOrder.empty()) return;
  std::int32_t donationType = 1;
  for (const Type& t : types)
    if (t.id == kImportPaymentType) donationType = t.donationType;
  const com::Variant last = FirstValue(*reader.cn, "SELECT Max([order]) FROM donor_list_gifts_payment_subtype");
  std::int32_t order = last.IsNull() ? 0 : last.ToInt32();
  const char* yes = server ? "1" : "-1";
  reader.cn->BeginTrans();
  std::vector<std::pair<std::int32_t, std::string>> made;
  try {
    for (const std::string& name : addedOrder) {
      com::Variant affected;
      reader.cn->Execute("INSERT INTO donor_list_gifts_payment_subtype ([value], [description], [order], [default], "
                         "visible, [type], [fields], instruct) VALUES (" + modCommon::VToSQL(com::Variant(name), icSTRING) +
                             ", '', " + std::to_string(++order) + ", 0, " + yes + ", " + std::to_string(donationType) +
                             ", '', '')",
                         affected, com::Variant(std::int32_t{-1}));
      made.emplace_back(FirstValue(*reader.cn, "SELECT @@IDENTITY").ToInt32(), name);
    }
    reader.cn->CommitTrans();
  } catch (...) {
    try {
      reader.cn->RollbackTrans();
    } catch (const com::ComError&) {
    }
    throw;
  }
  for (const auto& [id, name] : made)
    for (const std::string& value : added.at(name)) com::Call(handler, "Add", id, name, value);
}

}  // namespace

const com::DispatchTable& ImportPayment::Table() const {
  using C = ImportPayment;
  static const auto table = [] {
    auto b = com::DispatchTable::Build<C>("ImportPayment");
    COM_FIELD(b, C, "Date", Date);
    COM_FIELD(b, C, "Amount", Amount);
    COM_FIELD(b, C, "Name", Name);
    COM_FIELD(b, C, "Reference", Reference);
    return b.Done();
  }();
  return table;
}

const com::DispatchTable& ImportOutcome::Table() const {
  using C = ImportOutcome;
  static const auto table = [] {
    auto b = com::DispatchTable::Build<C>("ImportOutcome");
    COM_FIELD(b, C, "Result", Result);
    COM_FIELD(b, C, "Message", Message);
    COM_FIELD(b, C, "Records", Records);
    COM_FIELD(b, C, "Problems", Problems);
    COM_FIELD(b, C, "NotImported", NotImported);
    COM_FIELD(b, C, "Lines", Lines);
    COM_FIELD(b, C, "RecordLogPath", RecordLogPath);
    return b.Done();
  }();
  return table;
}

// A record was written when its main table's row was added (or, for changes, found): the
// importer traces each row it opens as an "action" element holding the table's statement.
bool Wrote(const xml::Node& record, const std::string& table, const std::string& action) {
  auto actions = record.SelectNodes(".//action");
  for (std::int32_t i = 0; i < actions->length(); ++i) {
    auto a = actions->item(i);
    if (a->Attribute("key").value_or("") == action && a->text().find("FROM " + table + " ") != std::string::npos) return true;
  }
  return false;
}

namespace {

// The importer's messages of a record log node, one a message: a line that starts with the
// trace log's "WARNING" or "ERROR" starts one, other lines go on with the one before.
std::vector<std::string> Messages(const xml::Node& record, const char* path) {
  std::vector<std::string> out;
  auto nodes = record.SelectNodes(path);
  for (std::int32_t i = 0; i < nodes->length(); ++i) {
    std::istringstream lines(nodes->item(i)->text());
    for (std::string line; std::getline(lines, line);) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (OneLine(line).empty()) continue;
      if (out.empty() || line.starts_with("WARNING") || line.starts_with("ERROR")) out.push_back(line);
      else out.back() += " " + line;
    }
  }
  return out;
}

// An importer's message in the program's words, or "" for one the record log says better (a
// refused value is named by its own element, the rollback by the row's state): without its
// code, the advice to call support and the guess that the row went in partly (it did not: a
// row is written whole or not at all).
std::string ProgramWords(std::string text) {
  if (text.starts_with("WARNING") || text.starts_with("ERROR"))
    if (const auto colon = text.find(": "); colon != std::string::npos) text = text.substr(colon + 2);
  text = OneLine(text);
  if (text.starts_with("GetValue Error - ") || text.starts_with("The record was rolled back")) return {};
  constexpr std::string_view partly = ". This contact may have been partially imported or failed to import.";
  if (const auto at = text.find(partly); at != std::string::npos) text = text.substr(0, at) + ".";
  constexpr std::string_view support = "Provide them with the following information: ";
  if (const auto at = text.find(support); at != std::string::npos) {
    text = "The row could not be written (" + text.substr(at + support.size()) + ").";
  }
  constexpr std::string_view field = "Error while importing field:";
  if (text.starts_with(field)) {
    const auto value = text.find(" value:");
    if (value != std::string::npos) {
      std::string v = text.substr(value + 7);
      if (v.ends_with(".")) v.pop_back();
      text = "The database did not take the value \"" + v + "\" of the column " +
             text.substr(field.size(), value - field.size()) + ".";
    }
  }
  return OneLine(text);
}

void AddMessage(std::string& messages, const std::string& text) {
  if (text.empty() || messages.find(text) != std::string::npos) return;
  messages += (messages.empty() ? "" : " ") + text;
}

}  // namespace

void ReadRecordLog(const std::vector<std::string>& rows, ImportOutcome& outcome, const RecordCheck& check) {
  for (const auto& row : rows) {
    ++outcome.Records;
    const std::string number = "Row " + std::to_string(outcome.Records);
    xml::Document doc;
    if (!doc.LoadXml("<log>" + row + "</log>")) Refuse("The import's record log cannot be read.");
    const auto record = doc.documentElement()->SelectSingleNode("//record");
    if (!record) {
      ++outcome.Problems;
      ++outcome.NotImported;
      outcome.Lines += number + "\tnot imported\t" + check.notFound + "\n";
      continue;
    }
    // A value its field's type refuses leaves the row out whole; the first of each table is named.
    std::string messages;
    auto refused = record->SelectNodes(".//refused");
    for (std::int32_t i = 0; i < refused->length(); ++i)
      AddMessage(messages, RefusedValueText(refused->item(i)->Attribute("key").value_or(""), refused->item(i)->text(),
                                            check.customs));
    bool errors = record->Attribute("haserrors").value_or("") == "True" || refused->length() > 0;
    const bool warnings = record->Attribute("haswarnings").value_or("") == "True";
    // The row's name: the identifier, else the values its trace fields read.
    const auto identifier = record->SelectSingleNode("identifier");
    std::string name = OneLine(identifier ? identifier->text() : std::string());
    if (name.empty()) name = Texts(*record, ".//elements/field");
    name = name.empty() ? number : number + ": " + name;
    for (const char* path : {".//errors", ".//warnings"})
      for (const auto& text : Messages(*record, path)) AddMessage(messages, ProgramWords(text));
    if (!check.table.empty() && !errors && !Wrote(*record, check.table, check.action)) {
      errors = true;
      if (messages.empty()) messages = Wrote(*record, "donor_donors", "update") ? check.missingValues : check.notFound;
    }
    if (errors || warnings) ++outcome.Problems;
    if (errors) ++outcome.NotImported;
    outcome.Lines += name + "\t" + (errors ? "not imported" : warnings ? "warnings" : "imported") + "\t" + messages + "\n";
  }
}

RecordCheck RecordCheckFor(ImportTarget target) {
  switch (target) {
    case ImportTarget::gifts:
      return {"donor_gifts", "add", "No donor was found for this row.", "The row has no gift amount or date."};
    case ImportTarget::updates: return {"donor_donors", "update", "No donor was found for this row.", ""};
    default: return {"donor_donors", "add", "The row has no last name, first name or organisation.", ""};
  }
}

std::string ImportWizard::MapPath() { return win::PrivateDataFolder() + "/" + kMapName; }

std::string ImportWizard::Fields(const std::string& target) {
  const ImportTarget t = ParseImportTarget(target);
  std::string out;
  for (const auto& f : ImportFields())
    if (ImportFieldOffered(f, t)) out += std::string(f.key) + "|" + f.caption + "::";
  for (const auto& f : CustomFieldsOf(DestinationConnection().first))
    if (ImportCustomFieldOffered(f, t)) out += f.Key() + "|" + f.MappingCaption() + "::";
  return out;
}

std::string ImportWizard::PrepareTextSource(const std::string& path) {
  namespace fs = std::filesystem;
  std::error_code ec;
  if (!fs::is_regular_file(path, ec)) Refuse("The file " + path + " cannot be found.");
  const std::filesystem::path folder = ImportFolder();
  RemoveEndedCopies(folder);
  const std::string copy = (folder / ImportManage::TextSourceFileName()).string();
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  if (!in) Refuse("The file " + path + " cannot be read.");
  win::WritePrivateFile(copy, text.str());
  return copy;
}

std::string ImportWizard::WriteEditedSource(std::int16_t sourceType, const std::string& file, const std::string& table,
                                            bool headers, const std::string& edits) {
  auto service = com::MakeObject<ImportManage>();
  auto rs = service->GetImportRS(sourceType, file, table, headers, std::string(), std::int16_t{0}, false);
  auto fields = rs->GetFields();
  std::vector<std::string> names;
  std::map<std::string, std::size_t> columns;
  for (std::int32_t i = 0; i < fields->Count(); ++i) {
    names.push_back(fields->Item(i)->Name());
    columns.emplace(names.back(), names.size() - 1);
  }
  // (row, column) → the edited value.
  std::map<std::pair<std::int32_t, std::size_t>, std::string> changed;
  std::int32_t lastRow = 0;
  std::istringstream lines(edits);
  for (std::string line; std::getline(lines, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    const auto tab1 = line.find('\t'), tab2 = tab1 == std::string::npos ? tab1 : line.find('\t', tab1 + 1);
    if (tab2 == std::string::npos) Refuse("An edit of the payments cannot be read: " + line);
    std::int32_t row = 0;
    try {
      row = std::stoi(line.substr(0, tab1));
    } catch (const std::exception&) {
    }
    if (row < 1) Refuse("An edit of the payments names no row: " + line);
    const auto column = columns.find(line.substr(tab1 + 1, tab2 - tab1 - 1));
    if (column == columns.end()) Refuse("The file has no column \"" + line.substr(tab1 + 1, tab2 - tab1 - 1) + "\".");
    changed[{row, column->second}] = line.substr(tab2 + 1);
    lastRow = std::max(lastRow, row);
  }
  std::string text;
  for (std::size_t c = 0; c < names.size(); ++c) text += (c ? "," : "") + CsvField(names[c]);
  text += "\r\n";
  std::int32_t row = 0;
  for (; !rs->EOF_(); rs->MoveNext()) {
    ++row;
    for (std::size_t c = 0; c < names.size(); ++c) {
      const auto edit = changed.find({row, c});
      const com::Variant value = fields->Item(static_cast<std::int32_t>(c))->Value();
      text += (c ? "," : "") + CsvField(edit != changed.end() ? edit->second : value.IsNull() || value.IsEmpty() ? std::string() : value.ToString());
    }
    text += "\r\n";
  }
  rs->Close();
  if (lastRow > row) Refuse("The file has no row " + std::to_string(lastRow) + ".");
  const std::string copy = (ImportFolder() / EditedCopyName()).string();
  win::WritePrivateFile(copy, text);
  return copy;
}

com::ComPtr<ImportPayment> ImportWizard::NewPayment() { return com::MakeObject<ImportPayment>(); }

std::string ImportWizard::WriteMap(std::int16_t sourceType, const std::string& file, const std::string& table,
                                   bool headers, const std::string& target, const std::string& match,
                                   const std::string& columns, const std::optional<std::string>& options) {
  ImportPlan plan;
  plan.sourceType = sourceType;
  plan.file = file;
  plan.table = table;
  plan.headers = headers;
  plan.target = ParseImportTarget(target);
  plan.match = ParseDonorMatch(match);
  plan.columns = ParseImportColumns(columns);
  contactRoot_.clear();
  if (sourceType == kContactFolderSource) {
    std::error_code ec;
    std::string folder = file;
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    if (!std::filesystem::is_directory(folder, ec)) Refuse("The folder " + file + " cannot be found.");
    contactRoot_ = std::filesystem::path(folder).parent_path().string();
  }
  std::tie(plan.destinationConnection, plan.destinationIsServer) = DestinationConnection();
  plan.customFields = CustomFieldsOf(plan.destinationConnection);
  if (plan.target != ImportTarget::updates && std::any_of(plan.columns.begin(), plan.columns.end(),
                                                          [](const auto& c) { return c.first == "amount"; })) {
    const GiftBooking booking = GiftBookingOf(plan.destinationConnection);
    plan.giftFund = booking.fund;
    plan.giftCampaign = booking.campaign;
    plan.giftAppeal = booking.appeal;
    plan.giftAcknowledgement = booking.acknowledgement;
    plan.userId = CurrentUserId();
  }
  if (plan.target == ImportTarget::donors) plan.newDonorDefaults = NewDonorDefaults();
  if (std::any_of(plan.columns.begin(), plan.columns.end(), [](const auto& c) { return c.first == "fullname"; }))
    plan.displayOrder = ImportDisplayName::OrganisationDisplayOrder();
  const std::string map = ImportMapXml(plan);
  paymentTypes_.reset();
  if (plan.target != ImportTarget::updates)
    for (const auto& [key, column] : plan.columns)
      if (key == "paymenttype")
        paymentTypes_ = PaymentTypeColumn{sourceType, file, table, column, headers,
                                          ValueOption(options.value_or(std::string()), "paymenttype") != "skip", plan.giftFund};
  check_ = RecordCheckFor(plan.target);
  check_.customs = plan.customFields;
  customHandlers_.clear();
  for (const auto& [key, column] : plan.columns)
    for (const auto& f : plan.customFields)
      if (key == f.Key()) {
        const char* handler = f.gift ? "BVHandler.cCustomDonationHandler" : "BVHandler.cCustomHandler";
        if (std::find(customHandlers_.begin(), customHandlers_.end(), handler) == customHandlers_.end())
          customHandlers_.push_back(handler);
      }
  const std::string path = MapPath();
  win::WritePrivateFile(path, map);
  return path;
}

com::ComPtr<ImportOutcome> ImportWizard::Run(std::int16_t mode, std::int32_t max) {
  if (mode != 2 && mode != 3) Refuse("An import runs as a preview (2) or for real (3).");
  // The import writes donors and gifts of the whole database: the data-management right, asked
  // of the security provider each time, whatever page started it.
  if (mode == 3 && !com::Call(core::AppMember("Security"), "IsAllowed", std::string(kImportRight)).ToBool())
    com::Raise(70, kSource,
               "You do not have permission to import records. The right to edit the 'Importing, Exporting and Data "
               "Management' section is needed.");
  const std::string path = MapPath();
  if (!std::filesystem::exists(path)) Refuse("Choose the file to import and its columns first.");

  // A folder of contact cards is read as the mail client's store, the chosen folder one of its
  // top-level folders; the store goes again when the run is over.
  struct CardStore {
    explicit CardStore(const std::string& root) : on(!root.empty()) {
      if (on) contacts::SetCurrentStore(contacts::LoadVCardTree(root));
    }
    ~CardStore() {
      if (on) contacts::SetCurrentStore(nullptr);
    }
    bool on;
  } cards(contactRoot_);
  // The custom-field handlers keep the field definitions and list entries they read for the
  // thread: each run reads them again, so that a field or entry changed in the settings since the
  // last import is the one used, and the handlers have the application object they store
  // definitions with.
  for (const std::string& progId : customHandlers_) {
    const com::Variant handler(com::CreateObject(progId));
    com::Call(handler, "OnInitialize", com::Variant(RequireApplication()));
    com::Call(handler, "Reset");
  }
  if (paymentTypes_) {
    const auto [connection, server] = DestinationConnection();
    MapPaymentTypes(*paymentTypes_, connection, server, mode == 3);
  }
  auto importer = com::CreateObject("TARVEX_1_1_59.Importer");
  com::Variant context = com::Call(importer, "CreateImportContext");
  com::Put(context, "ImportMode", std::int32_t{mode});
  com::Put(context, "ImportMax", max > 0 ? max : std::int32_t{0});
  com::Put(context, "ShowProgressWindow", mode == 3);
  auto events = com::MakeObject<ImportEvents>();
  if (mode == 3) KeepFigures(*events);
  com::PutRef(context, "EventHandler", com::Variant(static_cast<com::IDispatch*>(events.get())));
  events->tracer = com::Get(com::Get(context, "TraceLog"), "RecordTracer");
  const std::string before = com::Get(context, "ErrorLog").ToString();
  auto outcome = com::MakeObject<ImportOutcome>();
  if (com::Call(context, "LoadMapFile", path).ToInt32() != 0) {
    outcome->Result = 1;
  } else {
    com::Variant run = context;
    outcome->Result = com::Call(importer, "Import", com::Ref(run)).ToInt32();
  }
  const std::string log = com::Get(context, "ErrorLog").ToString();
  if (outcome->Result == 1) outcome->Message = log.size() >= before.size() ? log.substr(before.size()) : log;
  com::Call(context, "DumpRecordLog");
  outcome->RecordLogPath = com::Get(context, "RecordLogPath").ToString();
  events->TakeLeftOver();
  events->tracer = com::Variant();
  // A preview writes no row: a gift's donor id is read back only once the donor row is saved,
  // so there a found donor is what says the gift would be imported.
  RecordCheck check = check_;
  if (mode == 2 && check.table == "donor_gifts") check.table = "donor_donors", check.action = "update";
  ReadRecordLog(events->rows, *outcome, check);
  return outcome;
}

void ImportWizard::SaveConfig(const std::string& path, const std::string& text) {
  if (path.empty()) Refuse("Choose where to save the configuration.");
  win::WritePrivateFile(path, text);
}

std::string ImportWizard::LoadConfig(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) Refuse("The configuration " + path + " cannot be read.");
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

const com::DispatchTable& ImportWizard::Table() const {
  using W = ImportWizard;
  static const auto table = com::DispatchTable::Build<W>("ImportWizard")
      .Method("Fields", &W::Fields)
      .Method("PrepareTextSource", &W::PrepareTextSource)
      .Method("WriteEditedSource", &W::WriteEditedSource)
      .Method("NewPayment", &W::NewPayment)
      .Method("WriteMap", &W::WriteMap)
      .Method("Run", &W::Run)
      .Method("SaveConfig", &W::SaveConfig)
      .Method("LoadConfig", &W::LoadConfig)
      .Done();
  return table;
}

}  // namespace benivo
