// The merge-data preparation (see MergeEngine.h). One run: the recipients' run table; the row,
// donor and custom-field run tables (one statement each, indexed on their keys); one read each of
// the donors' payments, soft credits, fund splits and pledge installments, folded in memory; for
// pledges and consolidated donors one read of their joined rows, folded into the output run table
// (one row per pledge or donor); then one read of the kind's merge rows through the modules'
// joins, every row filling its item key by key from the vocabulary of MergeKeys.h. Payment tables
// are assembled in memory, so a donor's or a pledge's table costs its rows, once.
#include "merge/MergeEngine.h"

#include <algorithm>
#include <chrono>
#include <deque>
#include <functional>
#include <cmath>
#include <unordered_map>
#include <vector>

#include "ContactHost.h"
#include "Folds.h"
#include "ado/key_table.h"
#include "ado/row_reader.h"
#include "com/convert.h"
#include "com/enum.h"
#include "com/error.h"
#include "com/late.h"
#include "donorsmodule/modCommon.h"
#include "mailing/MailingManage.h"
#include "mailing/MailingProcess.h"
#include "procedures/ListItems.h"
#include "procedures/card_numbers.h"
#include "procedures/common.h"
#include "procedures/win_functions.h"

namespace donors::merge {

using com::Variant;
namespace host = donors::contact;

bool KindOf(std::int32_t contentType, std::int32_t consolidation, Kind& kind) {
  switch (contentType) {
    case -1: kind = Kind::Donors; return true;
    case 4: kind = Kind::Pledges; return true;
    case 2:
    case 5:
      if (consolidation == 0) return kind = Kind::Donations, true;
      if (consolidation == 2) return kind = Kind::Consolidated, true;
      return false;
    default: return false;
  }
}

namespace {

void Trace(const std::string& line) {
  com::Call(com::Get(host::App(), "Shell"), "Trace", std::string("MAILING"), line);
}

// Window messages at most every 50 ms: enough to keep the window alive, cheap per row.
class Pump {
 public:
  void operator()() {
    const auto now = std::chrono::steady_clock::now();
    if (now - last_ < std::chrono::milliseconds(50)) return;
    last_ = now;
    host::DoEvents();
  }

 private:
  std::chrono::steady_clock::time_point last_{};
};

// The run's tables: made on first use, dropped at the end whatever happened.
class RunTableSet {
 public:
  explicit RunTableSet(const Statements& s) : s_(s) {}
  ~RunTableSet() { DropAll(); }
  void Made(const std::string& table) { made_.push_back(table); }
  void DropAll() {
    for (const std::string& t : made_) {
      try {
        host::Execute(s_.DropTable(t));
      } catch (const com::ComError&) {
        // A table the run could not make, or one private to the connection, which goes with it.
      }
    }
    made_.clear();
  }

 private:
  const Statements& s_;
  std::vector<std::string> made_;
};

// The fiscal year's first month and day (default values of the core), 1 and 1 when unset.
void FiscalStart(Variant& month, Variant& day) {
  month = Variant(1), day = Variant(1);
  try {
    const Variant defaults = com::Get(com::Get(com::Get(host::App(), "Modules"), "Provider"), "DefaultValues");
    if (!defaults.IsObject() || defaults.IsNothing()) return;
    const Variant m = com::Call(defaults, "GetDefaultValueByKey", -2, std::string("fiscalmonth"));
    const Variant d = com::Call(defaults, "GetDefaultValueByKey", -2, std::string("fiscalday"));
    if (m.IsObject() && !m.IsNothing()) month = com::Get(m, "defaultValue");
    if (d.IsObject() && !d.IsNothing()) day = com::Get(d, "defaultValue");
  } catch (const com::ComError&) {
    // Without the core's defaults the fiscal year is the calendar year.
  }
}

bool g_busy = false;

// `count` rows of `columns` into `table`, 100 a statement: row i's value of each column by
// `value(i, column)`, as the column's literal.
void InsertByHundreds(const Statements& s, const std::string& table, const std::vector<OutputColumn>& columns, std::size_t count,
                      const std::function<Variant(std::size_t, std::size_t)>& value, Pump& pump) {
  std::vector<std::string> values;
  auto insert = [&] {
    if (!values.empty()) host::Execute(s.InsertRows(table, columns, values));
    values.clear();
  };
  for (std::size_t i = 0; i < count; ++i) {
    std::string row;
    for (std::size_t c = 0; c < columns.size(); ++c) row += (row.empty() ? "(" : ", ") + s.Literal(columns[c].type, value(i, c));
    values.push_back(row + ")");
    if (values.size() == 100) insert(), pump();
  }
  insert();
}

// The custom fields of donors and of donations, and their merge keys ("custom-donor<id>",
// "custom-donation<id>") inserted before the row's closing keys.
struct CustomKeys {
  CustomFieldSet fields;
  std::deque<std::string> names;
  std::deque<MergeKey> keys;
};

void ReadCustomFields(Kind kind, CustomKeys& out) {
  const Variant fields = com::Get(com::Get(com::Get(host::App(), "Modules"), "Provider"), "CustomFields");
  if (!fields.IsObject() || fields.IsNothing()) return;
  auto read = [&](const char* definitions, std::vector<CustomField>& into, const char* prefix, const char* listColumn,
                  const char* plainColumn) {
    com::ForEach(com::Call(fields, definitions), [&](const Variant& def) {
      const std::int32_t id = com::Get(def, "id").ToInt32();
      // A definition whose column the database lacks fails the run when the merge rows are read.
      const bool list = com::Get(def, "FieldType").ToInt32() == 2;
      into.push_back({id, list});
      const std::string& key = out.names.emplace_back(prefix + std::to_string(id));
      const std::string& column = out.names.emplace_back(list ? "custom" + std::to_string(id) + listColumn
                                                              : plainColumn + std::to_string(id));
      out.keys.push_back({key, column, {}, Rule::Column, kAllKinds, Block::NameAddress});
    });
  };
  read("Definitions", out.fields.donor, "custom-donor", "Display", "custom");
  if (kind != Kind::Donors) read("Definitions2", out.fields.gift, "custom-donation", "Display2", "customDonation");
}

// The steps of a kind after "Insert recipients" (and a donors mailing's "Honorarium") and before
// "module queries", as each engine names them (the embedded database also loads the custom
// fields and the first and last gifts apart).
std::vector<std::string> StepsBeforeRows(Kind kind, bool server) {
  std::vector<std::string> steps;
  if (kind == Kind::Donors) {
    steps.insert(steps.end(), {"Get donor info 1", "Get custom fields"});
  } else {
    steps.push_back("Get transaction info");
    steps.push_back(kind == Kind::Pledges ? "Get pledge info" : "Get gift/payment info");
    steps.insert(steps.end(), {"Get donor info 1", "Get donation custom fields", "Get donor custom fields"});
  }
  if (!server) steps.insert(steps.end(), {"Load custom fields to collection", "Get donor first, last info"});
  steps.push_back("Get donor info 2");
  if (kind == Kind::Pledges || kind == Kind::Consolidated) steps.push_back("Build payment table");
  return steps;
}

void Run(mailing::MailingProcess& job, const Statements& s, Kind kind, const Variant& itemsVar, benivo::ListItems& items,
         RunTableSet& run, const com::Date fiscal) {
  const std::string prefix = "Prepare " + std::string(KindName(kind)) + " mailing - ";
  const std::int32_t contentType = job.contentType;
  Pump pump;
  const std::string user =
      com::Get(com::Get(com::Get(host::App(), "Security"), "CurrentUser"), "id").ToDisplayString();
  RunTables t;
  auto name = [&](const char* table) { return s.RunTableName(table, user, benivo::modWinFunctions::CreateGuidString()); };
  t.recipients = name("tempDelete");
  t.donorInfo = name(kind == Kind::Donors ? "tempPrep" : "tempPrepTwo");
  t.donorCustom = name("tempPrepCustom"), t.donorCustomA = name("tempPrepCustoma");
  if (kind != Kind::Donors)
    t.rows = name("tempPrep"), t.giftCustom = name("tempPrepCustom2"), t.giftCustomA = name("tempPrepCustom2a");

  Trace(prefix + "Insert recipients");
  std::vector<std::int32_t> ids;
  // Window messages are let through once for every item, active or not.
  com::ForEach(itemsVar, [&](const Variant& v) {
    host::DoEvents();
    auto* item = dynamic_cast<benivo::ListItem*>(v.RawDispatch());
    if (!item) return;
    item->SetVisible(false);
    // On the embedded database an item without a record id (0) is not inserted: it has no row
    // and gets no letter. The server's table takes every active item's id as it stands.
    if (item->Active() && (s.Server() || item->FKEntityId() != 0)) ids.push_back(item->FKEntityId());
  });
  // The recipients' statements skip a failure and go on: a recipient whose row cannot be
  // inserted stays hidden and gets no letter, and the run prepares the others.
  auto quietly = [](const std::string& sql) {
    try {
      host::Execute(sql);
      return true;
    } catch (const com::ComError&) {
      return false;
    }
  };
  quietly(s.CreateKeyTable(t.recipients, "Id"));
  run.Made(t.recipients);
  // Every id in one statement over a JSON array of them, which the engine reads at a glance where
  // a VALUES list costs it a parse of every row. If it fails, the ids go in one by one, so that a
  // failing row loses only itself.
  if (!ids.empty() && !quietly(ado::KeyTableFill(t.recipients, "Id", ids, s.Server())) && ids.size() > 1)
    for (const std::string& one : ado::KeyTableInserts(t.recipients, "Id", ids, 1)) quietly(one);
  quietly(s.CreateIndex("idx_id", t.recipients, "Id"));
  if (const std::string analyze = s.Analyze(t.recipients); !analyze.empty()) host::Execute(analyze);
  // The giving figures and the honorarium's payments are gifts: a user who may not see gifts
  // gets their keys empty.
  const bool giftsShown = host::IsAllowed("donations/view");
  // A donors mailing started from an honorarium reads its payments right after the recipients,
  // under its own trace line: a failing read ends the run before the donor steps are traced.
  if (kind == Kind::Donors && job.sourceType == 6) Trace(prefix + "Honorarium");
  std::string honorariumTable, honorariumName;
  if (kind == Kind::Donors && job.sourceType == 6) honorariumName = job.name;
  if (kind == Kind::Donors && job.sourceType == 6 && giftsShown) {
    // The mailing manager selects the honorarium's paid payments, oldest first; an unset date
    // bounds nothing. A query it cannot run is reported there and leaves the table empty.
    std::string condition;
    if (job.selectionFromDate.days != 0)
      condition += " donor_gifts_payments.actualDate >= " + benivo::modCommon::VToSQL(Variant(job.selectionFromDate), benivo::icDATE);
    if (job.selectionToDate.days != 0)
      condition += std::string(condition.empty() ? "" : " And") + " donor_gifts_payments.actualDate <= " +
                   benivo::modCommon::VToSQL(Variant(job.selectionToDate), benivo::icDATE);
    ado::RowReader r(com::MakeObject<mailing::MailingManage>()->GetHonorariumDonations(job.sourceId, false, condition));
    // Window messages are let through once for every payment of the honorarium.
    for (; !r.AtEnd(); r.MoveNext()) {
      host::DoEvents();
      if (!honorariumTable.empty()) honorariumTable += "##";
      honorariumTable += HonorariumRow(r, s.Server());
    }
    r.Close();
  }

  // The steps up to the merge query are traced in their order, each as the read it stands for
  // begins (a step without a read of its own is traced with the next one), so a read that fails
  // ends the trace at its step.
  const std::vector<std::string> steps = StepsBeforeRows(kind, s.Server());
  std::size_t traced = 0;
  auto traceThrough = [&](const std::string& step) {
    const auto at = std::find(steps.begin() + static_cast<std::ptrdiff_t>(traced), steps.end(), step);
    if (at == steps.end()) return;
    for (const std::size_t last = static_cast<std::size_t>(at - steps.begin()); traced <= last; ++traced)
      Trace(prefix + steps[traced]);
  };

  Splits splits(kind == Kind::Donations, s.Server());
  if (kind != Kind::Donors) {
    traceThrough("Get transaction info");
    host::ForEachRow(s.Transactions(kind, contentType, t), [&](ado::RowReader& r) { splits.Add(r); });
  }
  CustomKeys custom;

  ReadCustomFields(kind, custom);
  // Each of these run tables is written by one statement and indexed on its key before the rows
  // join it; it is counted as the run's before it is written, so that a failing write is
  // dropped as well.
  auto analyze = [&](const std::string& table) {
    if (const std::string statistics = s.Analyze(table); !statistics.empty()) host::Execute(statistics);
  };
  auto write = [&](const TableFill& f) {
    run.Made(f.table);
    host::Execute(f.fill);
    for (const std::string& index : f.indexes) host::Execute(index);
  };
  if (kind != Kind::Donors) {
    traceThrough(kind == Kind::Pledges ? "Get pledge info" : "Get gift/payment info");
    write(s.GiftRows(kind, contentType, t));
    analyze(t.rows);
  }
  traceThrough("Get donor info 1");
  write(s.DonorInfo(kind, t));
  analyze(t.donorInfo);
  // The donor table names the run's donors from here on.
  t.donors = t.donorInfo, t.donorKey = kind == Kind::Donors ? "DonorId" : "DonorId2";
  if (kind != Kind::Donors) {
    traceThrough("Get donation custom fields");
    for (const TableFill& f : s.CustomTables(kind, t, custom.fields, true)) write(f), analyze(f.table);
  }
  traceThrough(kind == Kind::Donors ? "Get custom fields" : "Get donor custom fields");
  for (const TableFill& f : s.CustomTables(kind, t, custom.fields, false)) write(f), analyze(f.table);

  traceThrough("Get donor info 2");
  // A donors mailing's rows are written whole into its output table, the base of the merge query.
  if (kind == Kind::Donors) {
    t.output = name("tempOutput");
    write(s.DonorOutput(t, custom.fields));
    analyze(t.output);
  } else if (kind == Kind::Pledges || kind == Kind::Consolidated) {
    // Their rows with the donors' and custom columns, which the payment tables are folded from,
    // and the output table, empty until the rows are folded.
    t.joined = name("tempDonors");
    write(s.JoinedRows(kind, t, custom.fields));
    analyze(t.joined);
    t.folds = name("tempFolds");
    run.Made(t.folds);
    host::Execute(s.CreateFoldTable(kind, t.folds));
    t.output = name("tempOutput");
    write(s.OutputTable(kind, t, custom.fields));
  }
  Aggregates aggregates(fiscal, com::Date{std::floor(com::Now())}, s.Server());
  if (giftsShown) {
    host::ForEachRow(s.DonorPayments(t), [&](ado::RowReader& r) { aggregates.AddPayment(r), pump(); });
    host::ForEachRow(s.DonorCredits(t), [&](ado::RowReader& r) { aggregates.AddCredit(r), pump(); });
  } else {
    aggregates.Withhold();
  }
  std::vector<const MergeKey*> keys = KeysOf(kind);
  const auto trailer = std::find_if(keys.begin(), keys.end(), [](const MergeKey* k) { return k->block == Block::Trailer; });
  std::vector<const MergeKey*> customKeys;
  for (const MergeKey& k : custom.keys) customKeys.push_back(&k);
  keys.insert(trailer, customKeys.begin(), customKeys.end());
  ModuleParts modules;
  RowWriter writer(kind, contentType, s.Server(), keys, aggregates, splits, modules, job);
  writer.SetHonorarium(honorariumTable, honorariumName);
  const std::string order = s.RowOrder(kind);
  const std::string ordered = order.empty() ? "" : " ORDER BY " + order;
  const std::string source = kind == Kind::Donations ? "(" + s.Rows(kind, contentType, t, custom.fields) + ")" : t.output;
  if (kind == Kind::Pledges || kind == Kind::Consolidated) {
    traceThrough("Build payment table");
    // A pledge's installments and a consolidated donor's payments are folded first; the merge
    // rows are one per pledge or donor, which the modules' joins then extend.
    // A consolidated donor's payment rows name the grant, membership and event of each gift.
    const std::string rows = kind == Kind::Consolidated ? s.WithGiftModules(t.joined, writer.GiftModules())
                                                        : ModuleParts{}.Query(t.joined);
    // Window messages are let through once for every row, before it is folded.
    host::ForEachRow(rows + ordered, [&](ado::RowReader& r) {
      host::DoEvents();
      writer.Fold(r);
    });
    writer.EndFold();
    const std::vector<OutputColumn>& columns = Statements::FoldColumns(kind);
    InsertByHundreds(s, t.folds, columns, writer.Folds().size(), [&](std::size_t i, std::size_t column) {
      return writer.Folds()[i].Column(columns[column].name);
    }, pump);
    host::Execute(s.CreateIndex("idx_first", t.folds, columns.front().name));
    analyze(t.folds);
    // One row per pledge or donor: its first row's columns with its folded texts, then its sums
    // and counts over all of its rows.
    for (const std::string& statement : s.FillOutput(kind, t)) host::Execute(statement);
    analyze(t.output);
  }
  if (!steps.empty()) traceThrough(steps.back());
  Trace(prefix + "module queries");
  modules = ReadModuleParts(contentType);
  // Each merge row traces its step and then lets the window handle its messages (Add).
  host::ForEachRow(modules.Query(source) + ordered, [&](ado::RowReader& r) { writer.Add(r, items); });
  if (kind == Kind::Donations || kind == Kind::Consolidated) {
    // After the merge rows, the pledges their payments pay: every installment of each, paid or
    // not, in or out of the mailing, with its active fund splits (a document of their own, apart
    // from the recipients' splits, without dates), folded into the pledge's figures and schedule.
    // The pledges are the run's pledge table, written from the row table's pledge payments (the
    // consolidated kind's from its output table: the pledge its donor's first row pays).
    Trace(prefix + "Get pledge info");
    t.pledges = name("tempPledge");
    write(s.PledgeTable(kind, t));
    analyze(t.pledges);
    Trace(prefix + "Load pledge payment transaction info");
    Splits pledgeSplits(false, s.Server());
    host::ForEachRow(s.PledgeTransactions(t), [&](ado::RowReader& r) { pledgeSplits.Add(r); });
    Trace(prefix + "Load pledge payment table");
    // Each pledge's schedule is folded from its ordered installments and written into the pledge
    // table through the schedules' table: one UPDATE, not one for every installment.
    std::vector<std::pair<std::int32_t, Pledge>> pledges;
    // Window messages are let through once for every installment.
    host::ForEachRow(s.PledgeInstallments(t), [&](ado::RowReader& r) {
      host::DoEvents();
      const std::int32_t gift = r.Value("GiftId").ToInt32();
      if (pledges.empty() || pledges.back().first != gift) pledges.emplace_back(gift, Pledge{});
      pledges.back().second.Add(r, pledgeSplits);
    });
    t.schedules = name("tempSchedule");
    run.Made(t.schedules);
    const std::vector<OutputColumn>& columns = Statements::ScheduleColumns();
    host::Execute(s.CreateTable(t.schedules, columns));
    InsertByHundreds(s, t.schedules, columns, pledges.size(), [&](std::size_t i, std::size_t column) {
      return column == 0 ? Variant(pledges[i].first) : Variant(pledges[i].second.Table());
    }, pump);
    host::Execute(s.CreateIndex("idx_giftid", t.schedules, "GiftId"));
    host::Execute(s.WriteSchedules(t));
    // The trace readers know the consolidated kind's pledge step by this spelling.
    Trace(kind == Kind::Consolidated ? "Prepare consoidated donations mailing - Update pledge information"
                                     : prefix + "Update pledge information");
    // Window messages are let through once for every row.
    host::ForEachRow(s.PledgeInformation(kind, t), [&](ado::RowReader& r) {
      host::DoEvents();
      writer.WritePledgeInformation(r, items);
    });
  }

  run.DropAll();
  job.outputCount = writer.Rows();
  job.activeCount = writer.Rows();
  Trace(prefix + "End");
}

}  // namespace

void PrepareMailing(mailing::MailingProcess& job, const Statements& statements) {
  if (g_busy) {
    Trace("PrepareMailing() refused: a preparation is running");
    return;
  }
  g_busy = true;
  struct Release {
    ~Release() { g_busy = false; }
  } release;
  Trace(statements.Server() ? "PrepareMailingSQL()" : "PrepareMailing()");
  // The fiscal year is read first, also for a job with nothing to prepare.
  Variant fiscalMonth, fiscalDay;
  FiscalStart(fiscalMonth, fiscalDay);
  const com::Date fiscal = benivo::modCommon::GetCurrentFiscalYearStart(fiscalMonth, fiscalDay);
  job.populateMailingInfo = true;
  const Variant itemsVar = job.Items();
  auto* items = dynamic_cast<benivo::ListItems*>(itemsVar.RawDispatch());
  if (!items || items->Count() == 0) return;
  RunTableSet run(statements);
  // The card numbers of the run's rows are read under one look-up of the database's card key.
  benivo::cards::KeyFileScope cardKey;
  try {
    FireMailingData();
    Kind kind;
    if (KindOf(job.contentType, job.consolidation, kind)) Run(job, statements, kind, itemsVar, *items, run, fiscal);
    job.SetPrepared(true);
  } catch (const com::ComError& e) {
    run.DropAll();
    host::ReportUnexpected(std::string("Error Source::") + (statements.Server() ? "PrepareMailingSQL" : "PrepareMailing") +
                           "::" + e.description());
  }
}

void InstallMergePreparers() {
  mailing::MailingProcess::SetPreparer(false, [](mailing::MailingProcess& job) { PrepareMailing(job, JetStatements()); });
  mailing::MailingProcess::SetPreparer(true, [](mailing::MailingProcess& job) { PrepareMailing(job, ServerStatements()); });
}

}  // namespace donors::merge
