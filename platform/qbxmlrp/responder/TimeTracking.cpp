// Time tracking: records of time for a name (add, modify with its edit sequence, query by
// date, modified date, name and id; deleted through TxnDelRq). The entity, customer and class
// references are checked; the service item and payroll wage item are kept as given, as the
// responder keeps no item or payroll lists yet. Durations are answered with seconds.
#include <regex>

#include "Kinds.h"
#include "ListKinds.h"
#include "TxnFilters.h"

namespace qbxmlrp {
namespace {

// Company files made before time tracking lack its table.
void EnsureTable(CompanyFile& c) {
  // IF NOT EXISTS makes this do nothing once the table is there, so add, modify, query and delete
  // can call it before they touch time_tracking. The columns without NOT NULL are the ones a
  // record may go without.
  c.db().Exec(
      "CREATE TABLE IF NOT EXISTS time_tracking(txn_id TEXT PRIMARY KEY, txn_number INTEGER NOT NULL, "
      "txn_date TEXT NOT NULL, entity_id TEXT NOT NULL, customer_id TEXT, item_service TEXT, seconds INTEGER NOT NULL, "
      "class_id TEXT, payroll_item_wage TEXT, notes TEXT, billable_status TEXT NOT NULL, edit_sequence TEXT NOT NULL, "
      "time_created TEXT NOT NULL, time_modified TEXT NOT NULL)");
}

// The whole text must match, and hours, minutes and seconds may each be missing but not out of
// order. "PT1H30M" gives 3600 + 1800 = 5400, and so does "PT90M". The pattern alone would let a
// bare "PT" through, so that is refused by hand.
std::optional<std::int64_t> DurationSeconds(const std::string& text) {
  static const std::regex form("PT(?:(\\d+)H)?(?:(\\d+)M)?(?:(\\d+)S)?");
  std::smatch m;
  if (!std::regex_match(text, m, form) || text == "PT") return std::nullopt;
  auto part = [&](int i) { return m[i].matched ? std::stoll(m[i].str()) : 0; };
  return part(1) * 3600 + part(2) * 60 + part(3);
}

// Writes all three parts even when they are zero, so a duration sent as "PT90M" (5400 seconds)
// comes back as "PT1H30M0S". The minutes are the whole minutes left over after the hours: 5400 /
// 60 % 60 = 30.
std::string DurationText(std::int64_t seconds) {
  return "PT" + std::to_string(seconds / 3600) + "H" + std::to_string(seconds / 60 % 60) + "M" +
         std::to_string(seconds % 60) + "S";
}

// The values of one record on their way between request and row. An empty optional stands for a
// NULL column. TimeTrackingMod fills this with designated initialisers, which C++ requires in the
// order of declaration, so moving a member here means moving it there too.
struct Fields {
  std::string date, entityId, notes, billable = "NotBillable";
  std::optional<std::string> customerId, classId, item, wage;
  std::int64_t seconds = 0;
};

// Reads and checks the fields of a TimeTrackingAdd, or of a TimeTrackingMod over the stored
// ones (`f` holds them): a field the request leaves out keeps its value.
std::optional<Status> ReadFields(CompanyFile& c, const xml::Node& body, Fields& f, bool modify) {
  auto invalid = [](const std::string& what, const Ref& ref) {
    return Error(3140, "There is an invalid reference to QuickBooks " + what + " \"" + RefText(ref) +
                           "\" in the Time Tracking.");
  };
  // An add without a date gets today's by the company clock, while a modify keeps the stored date
  // already in `f`.
  if (auto date = ChildText(body, "TxnDate")) f.date = *date;
  else if (!modify) f.date = IsoDate(c.clock().Now());
  // An add goes through this check whether or not EntityRef was sent, because entity_id may not be
  // NULL. A modify checks the entity when the request names a new one.
  if (!modify || Child(body, "EntityRef")) {
    const Ref entity = RefOf(body, "EntityRef");
    auto entityId = ResolveEntity(c, entity);
    if (!entityId) return invalid("Entity", entity);
    f.entityId = *entityId;
  }
  if (Child(body, "CustomerRef")) {
    const Ref customer = RefOf(body, "CustomerRef");
    // The id is what gets stored, and the name is looked up again by the joins in WriteRecords, so
    // a renamed customer shows its new name on old records. FindListKind is dereferenced at once,
    // so the kind's name here must be one it knows.
    f.customerId = Resolve(c, *FindListKind("Customer"), customer);
    if (!f.customerId) return invalid("Customer", customer);
  }
  if (Child(body, "ClassRef")) {
    const Ref klass = RefOf(body, "ClassRef");
    f.classId = Resolve(c, *FindListKind("Class"), klass);
    if (!f.classId) return invalid("Class", klass);
  }
  if (Child(body, "ItemServiceRef")) f.item = RefText(RefOf(body, "ItemServiceRef"));
  if (Child(body, "PayrollItemWageRef")) f.wage = RefText(RefOf(body, "PayrollItemWageRef"));
  // With no Duration the seconds stay as they came in: zero for an add, the stored value for a
  // modify. Text that DurationSeconds can't read refuses the request instead of being counted as
  // zero.
  if (auto duration = ChildText(body, "Duration")) {
    auto seconds = DurationSeconds(*duration);
    if (!seconds) return Error(3020, "There was an error when converting the duration \"" + *duration + "\".");
    f.seconds = *seconds;
  }
  if (auto notes = ChildText(body, "Notes")) f.notes = *notes;
  // BillableStatus wins when both forms are sent. The older yes/no form can express just two of
  // the states, and with neither sent an add stays at the NotBillable default.
  if (auto status = ChildText(body, "BillableStatus")) f.billable = *status;
  else if (auto billable = ChildText(body, "IsBillable")) f.billable = IsTrue(*billable) ? "Billable" : "NotBillable";
  return std::nullopt;
}

// Writes each record the clause selects as a `TimeTrackingRet`, in number order.
std::size_t WriteRecords(RequestContext& ctx, const std::string& clause, const std::vector<std::string>& params,
                         long limit) {
  // `clause` goes into the SQL as text, so it must carry placeholders for request values and use
  // the aliases t and n of this statement. The plain JOIN leaves out a record whose entity is not
  // in names, while the LEFT JOINs keep records without a customer or class. The reads below go by
  // column position, so a new column belongs at the end.
  auto& s = ctx.company.db().Prepare(
      "SELECT t.txn_id, t.time_created, t.time_modified, t.edit_sequence, t.txn_number, t.txn_date, t.entity_id, "
      "n.full_name, t.customer_id, cu.full_name, t.item_service, t.seconds, t.class_id, k.full_name, "
      "t.payroll_item_wage, t.notes, t.billable_status FROM time_tracking t JOIN names n ON n.list_id = t.entity_id "
      "LEFT JOIN customers cu ON cu.list_id = t.customer_id LEFT JOIN classes k ON k.list_id = t.class_id " +
      clause + " ORDER BY t.txn_number" + (limit >= 0 ? " LIMIT " + std::to_string(limit) : std::string()));
  // SQLite counts placeholders from 1, and the values must stand in the order of their question
  // marks in the clause.
  for (std::size_t i = 0; i < params.size(); ++i) s.Bind(int(i + 1), std::string_view(params[i]));
  Reply& out = ctx.out;
  const auto ref = [&](const char* tag, int id, int name) {
    if (!s.IsNull(id)) out.Ref(tag, s.Text(id), s.Text(name));
  };
  const auto named = [&](const char* tag, int column) {
    if (!s.IsNull(column)) out.NamedRef(tag, s.Text(column));
  };
  std::size_t n = 0;
  while (s.Step()) {
    out.Open("TimeTrackingRet");
    out.TxnHead(s);
    out.Leaf("TxnDate", s.Text(5));
    ref("EntityRef", 6, 7);
    ref("CustomerRef", 8, 9);
    named("ItemServiceRef", 10);
    out.Leaf("Duration", DurationText(s.Int(11)));
    ref("ClassRef", 12, 13);
    named("PayrollItemWageRef", 14);
    if (!s.Text(15).empty()) out.Leaf("Notes", s.Text(15));
    // Requests below version 6.0 get a yes or no, in which HasBeenBilled counts as "true" since
    // anything but NotBillable does.
    if (ctx.version >= 6.0) out.Leaf("BillableStatus", s.Text(16));
    else out.Leaf("IsBillable", s.Text(16) == "NotBillable" ? "false" : "true");
    out.Close("TimeTrackingRet");
    ++n;
  }
  return n;
}

// Everything in the request is checked before an id is drawn or a row written, so a refused add
// leaves no trace in the table. The answer is read back from the stored row by the same writer the
// query uses.
Status TimeTrackingAdd(RequestContext& ctx) {
  CompanyFile& c = ctx.company;
  EnsureTable(c);
  Fields f;
  if (auto refused = ReadFields(c, *FirstElement(ctx.rq), f, false)) return *refused;
  const std::string txnId = c.NewTxnId(), now = c.NowText(), sequence = c.NextEditSequence();
  // The next number is one above the highest in the table. On an empty table MAX is NULL, COALESCE
  // turns it into 0, and the first record gets 1.
  std::int64_t number = 1;
  auto& last = c.db().Prepare("SELECT COALESCE(MAX(txn_number), 0) + 1 FROM time_tracking");
  if (last.Step()) number = last.Int(0);
  // Ends the read on time_tracking before the INSERT below writes to it.
  last.Reset();
  c.db().Prepare("INSERT INTO time_tracking(txn_id, txn_number, txn_date, entity_id, customer_id, item_service, seconds, "
                 "class_id, payroll_item_wage, notes, billable_status, edit_sequence, time_created, time_modified) "
                 "VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
      .Bind(1, std::string_view(txnId)).Bind(2, number).Bind(3, std::string_view(f.date))
      .Bind(4, std::string_view(f.entityId)).Bind(5, f.customerId).Bind(6, f.item).Bind(7, f.seconds)
      .Bind(8, f.classId).Bind(9, f.wage).Bind(10, std::string_view(f.notes)).Bind(11, std::string_view(f.billable))
      .Bind(12, std::string_view(sequence)).Bind(13, std::string_view(now)).Bind(14, std::string_view(now)).Run();
  ctx.events.push_back({"Txn", "TimeTracking", "Add", txnId, ""});
  WriteRecords(ctx, "WHERE t.txn_id = ?", {txnId}, -1);
  return Ok();
}

// The stored row is loaded into Fields, ReadFields lays the request's values over it, and the
// result is written back. That is how a field left out of the request survives an UPDATE that sets
// the column anyway.
Status TimeTrackingMod(RequestContext& ctx) {
  CompanyFile& c = ctx.company;
  EnsureTable(c);
  const auto element = FirstElement(ctx.rq);  // the node lives while its pointer does
  const xml::Node& body = *element;
  const std::string txnId = ChildText(body, "TxnID").value_or("");
  auto& held = c.db().Prepare(
      "SELECT edit_sequence, txn_date, entity_id, customer_id, item_service, seconds, class_id, payroll_item_wage, "
      "notes, billable_status FROM time_tracking WHERE txn_id = ?");
  held.Bind(1, std::string_view(txnId));
  if (!held.Step()) return Error(3120, "Object \"" + txnId + "\" specified in the request cannot be found.");
  const std::string stored = held.Text(0);
  // Keeps NULL apart from text, so a record that had no customer still has NULL there after the
  // update.
  const auto optional = [&](int column) { return held.IsNull(column) ? std::nullopt : std::optional(held.Text(column)); };
  Fields f{.date = held.Text(1), .entityId = held.Text(2), .notes = held.Text(8), .billable = held.Text(9),
           .customerId = optional(3), .classId = optional(6), .item = optional(4), .wage = optional(7),
           .seconds = held.Int(5)};
  // The columns are copied out first, because a statement that has been reset has no current row
  // to read.
  held.Reset();
  // The caller must send back the sequence of the version it read. A missing one counts as empty
  // text and is refused unless the stored one is empty too. This comes before ReadFields, so a
  // stale request gets 3200 even if its references are wrong as well.
  if (ChildText(body, "EditSequence").value_or("") != stored)
    return Error(3200, "The provided edit sequence \"" + ChildText(body, "EditSequence").value_or("") +
                           "\" is out-of-date.");
  if (auto refused = ReadFields(c, body, f, true)) return *refused;
  // txn_number and time_created are left alone, and the new sequence makes copies read earlier out
  // of date. The texts from NextEditSequence and NowText are temporaries that last to the end of
  // this statement, so Run has to stay in the same chain as the Binds that view them.
  c.db().Prepare("UPDATE time_tracking SET txn_date = ?, entity_id = ?, customer_id = ?, item_service = ?, seconds = ?, "
                 "class_id = ?, payroll_item_wage = ?, notes = ?, billable_status = ?, edit_sequence = ?, "
                 "time_modified = ? WHERE txn_id = ?")
      .Bind(1, std::string_view(f.date)).Bind(2, std::string_view(f.entityId)).Bind(3, f.customerId).Bind(4, f.item)
      .Bind(5, f.seconds).Bind(6, f.classId).Bind(7, f.wage).Bind(8, std::string_view(f.notes))
      .Bind(9, std::string_view(f.billable)).Bind(10, std::string_view(c.NextEditSequence(stored)))
      .Bind(11, std::string_view(c.NowText())).Bind(12, std::string_view(txnId)).Run();
  ctx.events.push_back({"Txn", "TimeTracking", "Modify", txnId, ""});
  WriteRecords(ctx, "WHERE t.txn_id = ?", {txnId}, -1);
  return Ok();
}

Status TimeTrackingQuery(RequestContext& ctx) {
  EnsureTable(ctx.company);
  const xml::Node& rq = ctx.rq;
  Where w;
  auto ids = ChildTexts(rq, "TxnID");
  if (!ids.empty()) w.In("t.txn_id", ids);
  AddDateFilters(w, rq, ctx.company.clock().Now(), "t.");
  if (auto f = Child(rq, "TimeTrackingEntityFilter")) {
    // The alias n is the names table joined in WriteRecords. The conditions and their values are
    // added together, which keeps placeholders and parameters in step.
    const Where names = NameConditions(*f, "n");
    w.And("(" + names.Conditions() + ")", names.params);
  }
  // Minus one means no LIMIT. A MaxReturned of 0 becomes LIMIT 0, which selects nothing and so is
  // answered as nothing found.
  long limit = -1;
  if (auto max = ChildText(rq, "MaxReturned")) limit = std::atol(max->c_str());
  return WriteRecords(ctx, w.Clause(), w.params, limit) ? Ok() : NothingFound();
}

}  // namespace

// A time record TxnDelRq may delete; false when there is none of that id.
bool DeleteTimeTracking(CompanyFile& c, const std::string& txnId) {
  EnsureTable(c);
  c.db().Prepare("DELETE FROM time_tracking WHERE txn_id = ?").Bind(1, std::string_view(txnId)).Run();
  // Changes reports the rows of the DELETE just run. As txn_id is the primary key that is 0 or 1,
  // and TxnDel turns false into its not-found answer.
  return c.db().Changes() > 0;
}

// Add and Mod share one field list, so a field added to it is accepted by both and must be handled
// in ReadFields, both SQL writes and WriteRecords. The two date range filters named for the query
// are defined in AddTransactionKinds.
void AddTimeTrackingKinds(Kinds& k) {
  Descriptions& d = k.descriptions();
  const std::string fields =
      "TxnDate:date EntityRef!:Ref CustomerRef:Ref ItemServiceRef:Ref Duration! ClassRef:Ref PayrollItemWageRef:Ref "
      "Notes IsBillable:bool|BillableStatus:enum(Billable,NotBillable,HasBeenBilled)@6.0";
  d.Define("TimeTrackingAdd", fields);
  d.Define("TimeTrackingMod", "TxnID!:id EditSequence!:text(16) " + fields);
  d.Define("TimeTrackingEntityFilter", "ListID*:id|FullName*");
  k.Add("TimeTrackingAddRq", "TimeTrackingAdd!:TimeTrackingAdd", TimeTrackingAdd);
  k.Add("TimeTrackingModRq", "TimeTrackingMod!:TimeTrackingMod", TimeTrackingMod);
  k.Add("TimeTrackingQueryRq",
        "TxnID*:id MaxReturned:int ModifiedDateRangeFilter:ModifiedDateRangeFilter|TxnDateRangeFilter:TxnDateRangeFilter "
        "TimeTrackingEntityFilter:TimeTrackingEntityFilter IncludeRetElement*:text(50)@4.0",
        TimeTrackingQuery);
}

}  // namespace qbxmlrp
