// History entries, their storage and the history queries (see HistoryManage.h).
//
// An entry and its links are written in one transaction level: the entry's row through a new
// record of the document, which reads the generated id back for that very insert (so neither a
// missing id nor one from a trigger can reach the links), then one statement for all its links.
// A failure rolls the level back before it is reported, so nothing of the entry stays.
#include "services/HistoryManage.h"

#include <cctype>
#include <cmath>

#include "com/convert.h"
#include "com/enum.h"
#include "com/error.h"
#include "com/late.h"
#include "com/strings.h"
#include "procedures/clock.h"
#include "procedures/common.h"
#include "procedures/text.h"
#include "history_rows.h"
#include "store.h"

namespace benivo {

using com::Variant;

namespace {

constexpr const char* kSource = "Benivo.HistoryManage";
// The group code that the three history queries leave out while the grants module is not loaded.
// Their conditions use <>, so in SQL a row whose Group is Null drops out with it.
constexpr std::int32_t kGrantsGroup = 9;

// Marked noreturn because the checks below rely on it: the code after a failed check would
// otherwise go on with a value that was not parsed.
[[noreturn]] void InvalidArgument(const std::string& what) { com::Raise(5, kSource, what); }

// True when an optional argument or criteria field carries a value. Missing, Empty, Null and the
// empty text count as not given, and the first three are sorted out before ToString is called. The
// number 0 does count as given, which MaxRows depends on, and so does a text of blanks.
bool Given(const Variant& v) {
  if (v.IsMissing() || v.IsEmpty() || v.IsNull()) return false;
  return !v.ToString().empty();
}

using services::Trimmed;

// A whole number written as text (optional sign, digits only).
bool ParseWhole(const std::string& text, std::int32_t& out) {
  // out is written on success only, so a caller's start value survives a failed parse.
  const std::string t = Trimmed(text);
  std::size_t i = (!t.empty() && (t[0] == '-' || t[0] == '+')) ? 1 : 0;
  if (i >= t.size()) return false;
  for (std::size_t j = i; j < t.size(); ++j)
    if (!std::isdigit(static_cast<unsigned char>(t[j]))) return false;
  // Ten digits are enough for any 32-bit number and keep stoll from overflowing; the range test
  // below then turns away values such as 9999999999. Leading zeros count as digits, so a text of
  // eleven digits fails even when its value is small.
  if (t.size() - i > 10) return false;
  const long long v = std::stoll(t);
  if (v < INT32_MIN || v > INT32_MAX) return false;
  out = static_cast<std::int32_t>(v);
  return true;
}

// A code of an entry as its integer column takes it: blank is 0, anything else a whole number.
std::int32_t CodeNumber(const std::string& code, const char* name) {
  // A blank code has to be tested before the parse, since ParseWhole refuses a text without
  // digits.
  std::int32_t n = 0;
  if (Trimmed(code).empty()) return 0;
  if (!ParseWhole(code, n)) com::Raise(13, kSource, std::string("The ") + name + " code '" + code + "' is not a whole number.");
  return n;
}

// "1, 2,3" as the number literals of an IN list.
std::string NumberList(const Variant& list, const char* field) {
  // Each part is parsed and written again from its number, so nothing of the caller's text reaches
  // the SQL: " 1, +2,03" becomes "1,2,3". An empty part, as in "1,,2" or after a trailing comma,
  // is an error.
  std::string text = list.ToString(), out;
  std::size_t start = 0;
  for (;;) {
    const std::size_t comma = text.find(',', start);
    std::int32_t n = 0;
    // For the last part comma is npos; the length is then larger than the rest of the text, and
    // substr stops at the end.
    if (!ParseWhole(text.substr(start, comma - start), n))
      InvalidArgument(std::string("The history criteria's ") + field + " must be whole numbers separated by commas.");
    if (!out.empty()) out += ",";
    out += std::to_string(n);
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return out;
}

// The direction of the history of one record: DESC unless a sort order is given, and then
// exactly ASC or DESC in any letter case.
std::string Direction(const Variant& sortOrder) {
  // The result is put into the ORDER BY as it stands, so nothing but the two words may leave this
  // function.
  if (!Given(sortOrder)) return "DESC";
  const std::string d = com::ToUpper(sortOrder.ToString());
  if (d != "ASC" && d != "DESC") InvalidArgument("The sort order must be ASC or DESC.");
  return d;
}

// CustomOrderBy: result columns, each optionally after "history." and before ASC or DESC.
void CheckOrderBy(const std::string& text) {
  // Only Group, a reserved word, is written in square brackets.
  static const char* const kColumns[] = {"id", "userid", "source", "[group]", "action",
                                         "target", "description", "entrydate", "fullname"};
  // The text is only checked here, not rewritten; HistorySql uses it as the caller wrote it. Each
  // part is reduced to a bare column name and looked up: "History.[Group] DESC" becomes
  // "history.[group]", then "[group]", which is in the list. An empty part matches no column and
  // is refused.
  std::size_t start = 0;
  for (;;) {
    const std::size_t comma = text.find(',', start);
    std::string item = com::ToLower(Trimmed(text.substr(start, comma - start)));
    for (const char* dir : {" asc", " desc"}) {
      const std::string d = dir;
      // The size test leaves at least one character in front of the direction. One direction at
      // most is taken off, so "id asc desc" is left as "id asc" and fails the lookup.
      if (item.size() > d.size() && item.compare(item.size() - d.size(), d.size(), d) == 0) {
        item = Trimmed(item.substr(0, item.size() - d.size()));
        break;
      }
    }
    if (item.rfind("history.", 0) == 0) item = item.substr(8);
    bool known = false;
    for (const char* c : kColumns) known = known || item == c;
    if (!known) InvalidArgument("The history order '" + text + "' names something other than result columns.");
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
}

bool GrantsHidden() { return !services::IsModuleLoaded("grants"); }

// The rows of a history query as entries keyed by their id (history_rows.h). The record set is
// closed once its rows are taken; the collection keeps them.
com::ComPtr<HistoryEntries> ReadEntries(const std::string& sql) {
  auto rs = services::OpenRows(sql);
  // No rows gives an empty collection, not a null pointer, so callers can count or loop over the
  // result without a test.
  if (rs->EOF_()) {
    rs->Close();
    return com::MakeObject<HistoryEntries>();
  }
  // The column positions are looked up by name while the record set is still open; from then on
  // the cells are reached by position.
  const history::Columns columns = history::ColumnsOf(*rs);
  const ado::RowBlock rows = rs->Rows();
  rs->Close();
  return history::Entries(rows, columns);
}

// "$1,234.50" in the regional settings, a debt after a minus sign ("-$12.00").
std::string HistoryMoney(com::Currency amount) {
  if (amount.scaled >= 0) return com::FormatMoney(amount);
  // The amount is formatted without its sign so that the minus comes before the currency sign,
  // whatever the regional settings do with negative amounts. If the rounded text equals that of
  // zero, the minus is dropped, so a debt too small to show does not print as a negative zero.
  const std::string magnitude = com::FormatMoney(com::Currency{-amount.scaled});
  return magnitude == com::FormatMoney(com::Currency{}) ? magnitude : "-" + magnitude;
}

}  // namespace

// ---- the entry and its links ----

const com::DispatchTable& HistoryEntity::Table() const {
  using E = HistoryEntity;
  // Built once, at the first call, and shared by all objects of the class. The names are what
  // com::Get looks up, so InsertHistoryEntry depends on "EntityId" and "EntityCategory" being
  // spelled as here.
  static const auto table = com::DispatchTable::Build<E>("HistoryEntity")
                                .Get("ObjectType", &E::ObjectType)
                                .Property("EntityCategory", &E::EntityCategory, &E::SetEntityCategory)
                                .Property("EntityId", &E::EntityId, &E::SetEntityId)
                                .Done();
  return table;
}

com::ComPtr<HistoryEntities> HistoryEntry::GetHistoryEntities() {
  // The collection is made at first use and kept, so links added through one call are seen by the
  // next, and an entry without links gives an empty collection.
  if (!entities_) entities_ = com::MakeObject<HistoryEntities>();
  return entities_;
}

// The id comes first and the category second, the same order in which InsertHistoryEntry writes
// them. Duplicates are not looked for: the same pair added twice makes two link rows, and the
// entry then comes back twice from the join in HistoryByEntitySql.
void HistoryEntry::AddEntity(std::int32_t EntityId, std::int32_t EntityCategory) {
  auto link = com::MakeObject<HistoryEntity>();
  link->SetEntityId(EntityId);
  link->SetEntityCategory(EntityCategory);
  Variant noKey = com::Missing();
  GetHistoryEntities()->Add(Variant(link), noKey);
}

const com::DispatchTable& HistoryEntry::Table() const {
  using E = HistoryEntry;
  // UserId can be read but not set by name; on insert the user comes from the session, not from
  // the entry. InsertHistoryEntry reads its values through these names.
  static const auto table = com::DispatchTable::Build<E>("HistoryEntry")
                                .Get("ObjectType", &E::ObjectType)
                                .Property("IsDirty", &E::IsDirty, &E::SetIsDirty)
                                .Get("IsNew", &E::IsNew)
                                .Property("id", &E::id, &E::SetId)
                                .Get("UserId", &E::UserId)
                                .Property("Username", &E::Username, &E::SetUsername)
                                .Property("Source", &E::Source, &E::SetSource)
                                .Property("Group", &E::Group, &E::SetGroup)
                                .Property("Action", &E::Action, &E::SetAction)
                                .Property("Target", &E::Target, &E::SetTarget)
                                .Property("Description", &E::Description, &E::SetDescription)
                                .Get("HistoryEntities", &E::GetHistoryEntities)
                                .Method("AddEntity", &E::AddEntity)
                                .Property("EntryDate", &E::EntryDate, &E::SetEntryDate)
                                .Done();
  return table;
}

// ---- the criteria ----

const com::DispatchTable& HistoryCriteria::Table() const {
  using S = HistoryCriteria;
// Registers a criteria field under its own name. Put and PutRef share one setter, so a plain
// assignment and an object assignment end in the same field.
#define BV_FIELD(Name) .Get(#Name, &S::Name##Get).Put(#Name, &S::Name##Put).PutRef(#Name, &S::Name##Put)
  static const auto table = com::DispatchTable::Build<S>("HistoryCriteria")
      BV_FIELD(Sources) BV_FIELD(Groups) BV_FIELD(Actions) BV_FIELD(Targets) BV_FIELD(FromDate)
      BV_FIELD(ToDate) BV_FIELD(Users) BV_FIELD(CustomWhere) BV_FIELD(CustomOrderBy) BV_FIELD(MaxRows)
      .Done();
#undef BV_FIELD
  return table;
}

// ---- the manager ----

com::ComPtr<HistoryEntry> HistoryManage::GetNewHistoryEntry() {
  auto entry = com::MakeObject<HistoryEntry>();
  // This flag is what lets InsertHistoryEntry write the entry. Entries read by a query have it
  // cleared, so handing one of those back adds no second row.
  entry->SetIsNew(true);
  return entry;
}

// Returns true only after the commit. An entry that is not new gives false without a report, while
// a ComError is reported and gives false. The entry object is not changed: its id is not filled in
// and IsNew stays true, so a second call with it writes another row.
bool HistoryManage::InsertHistoryEntry(const Variant& oHistoryEntry) {
  std::string description;
  services::Transaction* open = nullptr;
  try {
    if (!com::Get(oHistoryEntry, "IsNew").ToBool()) return false;
    const std::int32_t userId = services::CurrentUserId();
    // All codes, the text and the links are read and converted before the transaction starts, so a
    // code such as "abc" fails before the database is touched.
    const std::int32_t source = CodeNumber(com::Get(oHistoryEntry, "Source").ToString(), "source");
    const std::int32_t group = CodeNumber(com::Get(oHistoryEntry, "Group").ToString(), "group");
    const std::int32_t action = CodeNumber(com::Get(oHistoryEntry, "Action").ToString(), "action");
    const std::int32_t target = CodeNumber(com::Get(oHistoryEntry, "Target").ToString(), "target");
    description = com::Get(oHistoryEntry, "Description").ToString();
    std::vector<std::pair<std::int32_t, std::int32_t>> links;
    com::ForEach(com::Get(oHistoryEntry, "HistoryEntities"), [&](const Variant& link) {
      links.emplace_back(com::Get(link, "EntityId").ToInt32(), com::Get(link, "EntityCategory").ToInt32());
    });

    services::Transaction tx;
    open = &tx;
    Variant row = com::Call(services::Document(), "GetNewRecord", "history");
    com::Put(row, "Collect", "UserId", userId);
    com::Put(row, "Collect", "Source", source);
    com::Put(row, "Collect", "Group", group);
    com::Put(row, "Collect", "Action", action);
    com::Put(row, "Collect", "Target", target);
    // Trimmed as the SQL literal helper trims a quoted text: blanks only, tabs kept.
    com::Put(row, "Collect", "Description", TrimBlanks(description));
    // The time of the insert is stored; an EntryDate set on the entry is not used.
    com::Put(row, "Collect", "EntryDate", com::Date{clock::Now()});
    com::Call(row, "Update");
    // The id exists only after Update has run and has to be taken before the record is closed.
    const Variant newId = com::Get(row, "Collect", "Id");
    com::Call(row, "Close");
    // Without a usable id the links would point to no entry, so this is treated as a failed
    // insert.
    if (newId.IsNull() || newId.IsEmpty() || newId.ToInt32() == 0)
      com::Raise(3021, kSource, "the new history row has no id");
    // With no links the VALUES list would be empty, which is not valid SQL.
    if (!links.empty()) {
      // Every link in one statement: one round trip however many the entry names.
      const std::string historyId = modCommon::VToSQL(newId, icNUMBER);
      std::string rows;
      // For history id 57 with the links 3 of category 1 and 8 of category 2 this builds "(57, 3,
      // 1), (57, 8, 2)".
      for (const auto& [entityId, category] : links)
        rows += (rows.empty() ? "(" : ", (") + historyId + ", " + modCommon::VToSQL(Variant(entityId), icNUMBER) + ", " +
                modCommon::VToSQL(Variant(category), icNUMBER) + ")";
      services::Execute("INSERT INTO history_entities (HistoryId, EntityId, EntityCategory) VALUES " + rows);
    }
    tx.Commit();
    open = nullptr;
    return true;
  } catch (const com::ComError& e) {
    if (open) open->Rollback();
    // The report names the entry by its text, also when the failure came before it was read.
    if (description.empty()) {
      // Reading the text can fail for the same reason as the insert did. That second error is
      // swallowed so that the first one is still reported, with an empty text.
      try {
        description = com::Get(oHistoryEntry, "Description").ToString();
      } catch (const com::ComError&) {
      }
    }
    services::ErrorUnexpected("History Entry could not be added (" + description + ", err=" + e.description() + ")");
    return false;
  }
}

// Fills a new entry from the arguments, adds up to three links and hands it to InsertHistoryEntry.
// The result of the insert is dropped, so a failed insert shows in its report only, but an error
// from the gift query or from a conversion here goes on to the caller.
void HistoryManage::AddGivingHistoryEntry(const Variant& SourceId, const Variant& GroupId, const Variant& ActionId,
                                          const Variant& TargetId, const Variant& Description,
                                          const Variant& EntityId, const Variant& EntityCategory,
                                          const Variant& EntityId2, const Variant& EntityCategory2,
                                          const Variant& EntityId3, const Variant& EntityCategory3,
                                          const Variant& MoneyId) {
  auto entry = GetNewHistoryEntry();
  entry->SetSource(SourceId.ToString());
  entry->SetGroup(GroupId.ToString());
  entry->SetAction(ActionId.ToString());
  const std::string word = modCommon::GetHistoryActionPastTense(ActionId, Variant(true));
  entry->SetTarget(TargetId.ToString());

  std::int32_t donorId = 0;
  std::string text;
  // A given description is taken as it is and the gift is not read, so donorId stays 0.
  if (Given(Description)) {
    text = Description.ToString();
  } else {
    // This placeholder stays when no MoneyId was passed, or when one was passed with a target
    // other than 8 to 11.
    text = "Missing History Entry Giving Identifier";
    if (!MoneyId.IsMissing()) {
      const std::int32_t target = TargetId.ToInt32();
      if (target == 8) {
        auto rs = services::OpenRows(
            "SELECT donor_gifts_payments.actualDate, donor_gifts_payments.actualAmount, donor_donors.display, "
            "donor_gifts.donorId FROM (donor_donors INNER JOIN donor_gifts ON donor_donors.Id = donor_gifts.donorId) "
            "INNER JOIN donor_gifts_payments ON donor_gifts.Id = donor_gifts_payments.GiftId "
            "WHERE donor_gifts.id = " + modCommon::VToSQL(MoneyId, icNUMBER));
        // A gift that is not there fails on its first field with the data store's own error.
        const com::Currency amount = rs->Collect(Variant("actualAmount")).ToCurrency();
        const com::Date date = rs->Collect(Variant("actualDate")).ToDate();
        const std::string display = rs->Collect(Variant("display")).ToString();
        // Kept for the second link below, which falls back to the donor when EntityId2 is left
        // out.
        donorId = rs->Collect(Variant("donorId")).ToInt32();
        rs->Close();
        text = word + " donation of " + HistoryMoney(amount) + " for " + com::FormatDate(date) + " from " + display + ".";
      } else if (target == 9 || target == 10 || target == 11) {
        text.clear();
      }
    }
  }
  entry->SetDescription(text);

  // A category that was left out is stored as 0.
  auto link = [&](const Variant& id, const Variant& category) {
    entry->AddEntity(id.ToInt32(), category.IsMissing() || category.IsEmpty() ? 0 : category.ToInt32());
  };
  if (Given(EntityId)) link(EntityId, EntityCategory);
  // Leaving out EntityId2 is not the same as leaving out the others: EntityId and EntityId3 then
  // add no link, while here a link of category 1 is added in any case. For a gift of donor 42 it
  // is the pair 42 and 1.
  if (EntityId2.IsMissing()) {
    entry->AddEntity(donorId, 1);  // the gift's donor; 0 when no gift was read
  } else {
    link(EntityId2, EntityCategory2);
  }
  if (!EntityId3.IsMissing()) link(EntityId3, EntityCategory3);
  InsertHistoryEntry(Variant(entry));
}

// Looks at the target alone and asks for no right of the user: target 12 gives true, 13 gives
// false.
bool HistoryManage::IsHistoryEntryAllowed(const Variant& TargetId) { return !history::IsMoneyTarget(TargetId.ToInt32()); }

std::string HistoryManage::HistoryByEntitySql(const Variant& EntityId, const Variant& EntityCategory,
                                              const Variant& Action, const Variant& SortOrder) {
  const std::string direction = Direction(SortOrder);
  // The outer join keeps entries whose user has no row in the users table; their fullname is Null.
  std::string sql =
      "SELECT history.*, fullname FROM (history INNER JOIN history_entities ON history.id = history_entities.historyId) "
      "LEFT OUTER JOIN INTERNAL_users users ON users.userId = history.UserId "
      "WHERE history_entities.EntityId = " + modCommon::VToSQL(EntityId, icNUMBER) +
      " AND history_entities.EntityCategory = " + modCommon::VToSQL(EntityCategory, icNUMBER);
  if (Given(Action)) sql += " AND action = " + modCommon::VToSQL(Action, icSTRING);
  if (GrantsHidden()) sql += " AND [Group] <> " + std::to_string(kGrantsGroup) + " ";
  // The id settles the order of entries with the same date. It also puts the rows of an entry that
  // was joined twice next to each other, and the code that builds the entries drops a repeat only
  // when it directly follows.
  sql += " ORDER BY [EntryDate] " + direction + ", history.Id " + direction;
  return sql;
}

com::ComPtr<HistoryEntries> HistoryManage::GetHistoryByEntity(const Variant& EntityId, const Variant& EntityCategory,
                                                              const Variant& Action, const Variant& SortOrder) {
  return ReadEntries(HistoryByEntitySql(EntityId, EntityCategory, Action, SortOrder));
}

std::string HistoryManage::HistorySql(const HistoryCriteria& c) {
  std::string sql = "SELECT ";
  // Three cases: no MaxRows gives the limit of 1000, a positive number is the limit itself, and 0
  // or a negative number leaves TOP out, so that every matching row comes back.
  if (Given(c.MaxRows)) {
    std::int32_t rows = 0;
    if (!ParseWhole(c.MaxRows.ToString(), rows)) InvalidArgument("The history criteria's MaxRows must be a whole number.");
    if (rows > 0) sql += " TOP " + std::to_string(rows) + " ";
  } else {
    sql += " TOP 1000 ";
  }
  sql += " history.*, fullname FROM history LEFT OUTER JOIN internal_users users ON users.userid = history.userid ";
  std::string where;
  // Collects the conditions and puts AND between them; WHERE is added at the end only if there is
  // at least one.
  auto add = [&](const std::string& condition) { where += (where.empty() ? "" : " AND ") + condition; };
  if (Given(c.Actions)) add(" Action IN (" + NumberList(c.Actions, "Actions") + ") ");
  if (Given(c.Sources)) add(" Source IN (" + NumberList(c.Sources, "Sources") + ") ");
  if (Given(c.Groups)) add(" [Group] IN (" + NumberList(c.Groups, "Groups") + ") ");
  if (Given(c.Users)) add(" History.UserId IN (" + NumberList(c.Users, "Users") + ") ");
  // The lower limit is exclusive: an entry stamped exactly at FromDate is not found.
  if (Given(c.FromDate)) add(" EntryDate > " + modCommon::VToSQL(c.FromDate, icDATE) + " ");
  // One day is added so that the last day counts in full. A ToDate of 5 March without a time gives
  // "before 6 March", which still finds an entry of 5 March at 23:59.
  if (Given(c.ToDate)) add(" EntryDate < " + modCommon::VToSQL(Variant(com::Date{c.ToDate.ToDate().days + 1}), icDATE) + " ");
  if (GrantsHidden()) add(" [Group] <> " + std::to_string(kGrantsGroup) + " ");
  if (!where.empty()) sql += " WHERE " + where;
  std::string order = " entrydate DESC, Id DESC";
  if (Given(c.CustomOrderBy)) {
    order = c.CustomOrderBy.ToString();
    // The check has to come before the text joins the statement. A custom order replaces the
    // default one completely, including its Id as the tie-breaker.
    CheckOrderBy(order);
  }
  return sql + " ORDER BY " + order;
}

com::ComPtr<HistoryEntries> HistoryManage::GetHistory(const Variant& SearchObj) {
  // HistorySql reads the fields of the C++ object directly, so another object that offers the same
  // names will not do; it raises a type mismatch, as does a value that is no object.
  auto* criteria = SearchObj.IsObject() ? dynamic_cast<HistoryCriteria*>(SearchObj.RawDispatch()) : nullptr;
  if (!criteria) com::RaiseTypeMismatch(kSource);
  return ReadEntries(HistorySql(*criteria));
}

// Counts table rows in the database. The donation right and the limit of GetHistory play no part,
// so the number can be higher than that of the entries a user gets to see.
std::int32_t HistoryManage::GetHistoryCount() {
  std::string sql = "SELECT COUNT(id) FROM history";
  if (GrantsHidden()) sql += " WHERE  [Group] <> " + std::to_string(kGrantsGroup) + " ";
  auto rs = services::OpenRows(sql);
  const std::int32_t count = rs->EOF_() ? 0 : rs->Value(0).ToInt32();
  rs->Close();
  return count;
}

bool HistoryManage::DeleteHistoryEntry(const Variant& oHistoryEntry) {
  // Nothing to delete counts as success, so a loop over a list may pass such items.
  if (!oHistoryEntry.IsObject() || oHistoryEntry.IsNothing()) return true;
  services::Transaction* open = nullptr;
  try {
    const std::string id = modCommon::VToSQL(com::Get(oHistoryEntry, "id"), icNUMBER);
    services::Transaction tx;
    open = &tx;
    // The links go first, so that no link is left pointing to an entry that is gone. How many rows
    // were hit is not checked: an id that does not exist gives true as well.
    services::Execute("DELETE FROM history_entities WHERE HistoryId = " + id);
    services::Execute("DELETE FROM history WHERE id = " + id);
    tx.Commit();
    return true;
  } catch (const com::ComError& e) {
    if (open) open->Rollback();
    services::ErrorUnexpected("Error Source::DeleteHistoryEntry::" + e.description());
    return false;
  }
}

void HistoryManage::UpdateHistory(const Variant& oHistoryEntries) {
  // Deletions run before insertions, each entry in a call and transaction of its own. A failure
  // that was reported for one entry does not stop the others or undo those already done. Entries
  // that were changed but are not new are not written.
  for (const Variant& entry : com::Items(com::Get(oHistoryEntries, "DeletedItems"))) DeleteHistoryEntry(entry);
  for (const Variant& entry : com::Items(com::Get(oHistoryEntries, "Items")))
    if (com::Get(entry, "IsNew").ToBool()) InsertHistoryEntry(entry);
}

void HistoryManage::DeleteHistory(const Variant& oHistoryEntries) {
  // Takes the collection itself and deletes each of its items, unlike UpdateHistory, which goes by
  // the DeletedItems list.
  for (const Variant& entry : com::Items(oHistoryEntries)) DeleteHistoryEntry(entry);
}

const com::DispatchTable& HistoryManage::Table() const {
  using H = HistoryManage;
  // The two functions that build the SQL are not registered, so they can be called from C++ but
  // not by name.
  static const auto table = com::DispatchTable::Build<H>("HistoryManage")
                                .Method("GetNewHistoryEntity", &H::GetNewHistoryEntity)
                                .Method("GetNewHistoryCriteria", &H::GetNewHistoryCriteria)
                                .Method("AddGivingHistoryEntry", &H::AddGivingHistoryEntry)
                                .Method("IsHistoryEntryAllowed", &H::IsHistoryEntryAllowed)
                                .Method("GetHistoryByEntity", &H::GetHistoryByEntity)
                                .Method("GetNewHistoryEntry", &H::GetNewHistoryEntry)
                                .Method("GetNewHistoryEntries", &H::GetNewHistoryEntries)
                                .Method("InsertHistoryEntry", &H::InsertHistoryEntry)
                                .Method("GetHistoryCount", &H::GetHistoryCount)
                                .Method("GetHistory", &H::GetHistory)
                                .Method("UpdateHistory", &H::UpdateHistory)
                                .Method("DeleteHistory", &H::DeleteHistory)
                                .Method("DeleteHistoryEntry", &H::DeleteHistoryEntry)
                                .Done();
  return table;
}

}  // namespace benivo
