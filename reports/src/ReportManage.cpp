// Saved reports (see reports/ReportManage.h). Statements are built as text with every value
// through the SQL literal helper; an insert or a delete is one transaction with its settings blob.
#include "reports/ReportManage.h"

#include "ado/row_reader.h"
#include "com/error.h"
#include "com/strings.h"
#include "host.h"
#include "procedures/ListItems.h"
#include "procedures/common.h"
#include "procedures/text.h"
#include "reports/ReportEngine.h"

namespace reports {

namespace {
using benivo::modCommon::VToSQL;
std::string Num(std::int32_t n) { return std::to_string(n); }
// The longest name the table's column holds (the store keeps any length, so it is checked here).
constexpr std::size_t kNameLength = 50;

template <class R>
com::Variant AsVariant(const com::ComPtr<R>& r) {
  return com::Variant(static_cast<com::IDispatch*>(r.get()));
}

// Gives null for anything that is not an object of class T, Nothing included, so callers need a
// single test. The pointer is borrowed: it is good only while the variant still holds the object.
template <class T>
T* As(const com::Variant& value) {
  const com::Variant& v = value.Deref();
  return v.IsObject() && !v.IsNothing() ? dynamic_cast<T*>(v.RawDispatch()) : nullptr;
}

// The length is counted in UTF-16 units, not in bytes of the string: 50 accented letters pass,
// while a character outside the basic plane counts as two.
void CheckName(const cSavedReport& r) {
  if (com::Utf16Length(r.Name) > kNameLength)
    com::Raise(1000, "ReportManage", "The name of a saved report has at most 50 characters.");
}
}  // namespace

// The stored columns go through Read and Let, while ReportEngine is a plain field. IsNew and
// IsDirty, which decide how a report is saved, have no entry here.
const com::DispatchTable& cSavedReport::Table() const {
  static const auto table = [] {
    using R = cSavedReport;
    auto b = com::DispatchTable::Build<R>("cSavedReport");
    b.Property("Id", &R::Read<&R::Id>, &R::Let<&R::Id>);
    b.Property("UserId", &R::Read<&R::UserId>, &R::Let<&R::UserId>);
    b.Property("ReportKey", &R::Read<&R::ReportKey>, &R::Let<&R::ReportKey>);
    b.Property("Name", &R::Read<&R::Name>, &R::Let<&R::Name>);
    b.Property("Description", &R::Read<&R::Description>, &R::Let<&R::Description>);
    b.Property("SharedFlag", &R::Read<&R::SharedFlag>, &R::Let<&R::SharedFlag>);
    REPORTS_FIELD(b, R, "ReportEngine", ReportEngine);
    return b.Done();
  }();
  return table;
}

const com::DispatchTable& cSavedReports::Table() const {
  using L = cSavedReports;
  static const auto table = [] {
    auto b = com::DispatchTable::Build<L>("cSavedReports");
    // The enumerator is known as NewEnum, as on the other lists of the program.
    benivo::KeyedListMembers<L>(b, "NewEnum")
        .Get("DeletedItems", &L::DeletedItems)
        .Get("Items", &L::Items)
        .Method("Move", &L::Move)
        .Method("MoveByKey", &L::MoveByKey)
        .Method("Sort", &L::Sort);
    return b.Done();
  }();
  return table;
}

// A criterion left Empty does not restrict the search; SearchSql tests each one for that before
// using it.
const com::DispatchTable& cSavedReportsCriteria::Table() const {
  static const auto table = [] {
    using C = cSavedReportsCriteria;
    auto b = com::DispatchTable::Build<C>("cSavedReportsCriteria");
    REPORTS_FIELD(b, C, "ReportId", ReportId);
    REPORTS_FIELD(b, C, "UserId", UserId);
    REPORTS_FIELD(b, C, "SharedFlag", SharedFlag);
    REPORTS_FIELD(b, C, "ReportKey", ReportKey);
    REPORTS_FIELD(b, C, "CustomWhere", CustomWhere);
    REPORTS_FIELD(b, C, "CustomOrderBy", CustomOrderBy);
    REPORTS_FIELD(b, C, "MaxRows", MaxRows);
    return b.Done();
  }();
  return table;
}

// Puts the member's name before the error text, for example "ReportManage:EditSavedReport:" and
// then the description.
void ReportManage::Report(const std::string& member, const std::string& description) {
  host::ReportUnexpected("ReportManage:" + member + ":" + description);
}

// Undoes SavedReportKey. In a key made from "Gifts" the marker starts at 6, and cutting at 5 drops
// the dash before it as well. A key without the marker is its own base; one that starts with the
// marker has an empty base, and the test for 0 keeps at - 1 from wrapping around.
std::string ReportManage::BaseName(const std::string& key) {
  const std::size_t at = key.find(kMarker);
  if (at == std::string::npos) return key;
  return benivo::TrimBlanks(key.substr(0, at == 0 ? 0 : at - 1));
}

// Only the presence of the marker is tested, not whether a usable id follows it.
bool ReportManage::IsSavedReportKey(const std::string& key) { return key.find(kMarker) != std::string::npos; }

// Answers the number 0 for an ordinary key, but text for a saved one; GetSavedReport converts
// either to a number. The offset of 10 is counted from the start of the marker, so it and kMarker
// have to change together.
com::Variant ReportManage::IdOfKey(const std::string& key) {
  const std::size_t at = key.find(kMarker);
  if (at == std::string::npos) return com::Variant(std::int32_t{0});
  return com::Variant(at + 10 >= key.size() ? std::string() : benivo::TrimBlanks(key.substr(at + 10)));
}

// BaseName and IdOfKey take apart what is put together here, so the three must agree on the dashes
// around the marker. Base "Gifts" and id 7 give "Gifts-", the marker and "-7".
std::string ReportManage::SavedReportKey(const std::string& base, std::int32_t id) {
  return base + "-" + kMarker + "-" + Num(id);
}

// The report belongs to the current user from the start. IsNew is what sends its first save to
// InsertSavedReport, which does not look at IsDirty.
com::ComPtr<cSavedReport> ReportManage::GetNewSavedReport() {
  auto r = com::MakeObject<cSavedReport>();
  r->UserId = host::CurrentUserId();
  r->IsNew = true;
  r->IsDirty = false;
  return r;
}

// An Empty id and a row limit of 0 mean no restriction, so unchanged criteria select the whole
// table.
com::ComPtr<cSavedReportsCriteria> ReportManage::GetNewSavedReportsCriteria() {
  auto c = com::MakeObject<cSavedReportsCriteria>();
  c->ReportId = com::Variant();
  c->MaxRows = com::Variant(std::int32_t{0});
  return c;
}

// Two different answers tell the caller what happened: Nothing when the id is below 1 or no row
// has it, Empty when an error was caught and reported.
com::Variant ReportManage::GetSavedReport(const com::Variant& id) {
  const com::Variant& given = id.Deref();
  try {
    const std::int32_t n = given.ToInt32();
    // The 0 that IdOfKey gives for a key without the marker ends here, before any query is run.
    if (n < 1) {
      host::ReportUnexpected(
          "Could not retrieve saved report because report id is not valid (reportid=" + given.ToDisplayString() + ")",
          false);
      return com::Variant::Nothing();
    }
    const auto criteria = GetNewSavedReportsCriteria();
    criteria->ReportId = com::Variant(n);
    // A search that failed has told its own failure and answers Empty, which fails here in turn.
    const com::Variant list = GetSavedReportsBySearch(AsVariant(criteria));
    if (com::Get(list, "Count").ToInt32() >= 1) return com::Call(list, "Item", std::int32_t{1});
    return com::Variant::Nothing();
  } catch (const com::ComError& e) {
    host::ReportUnexpected("GetSavedReport could not be executed (reportid=" + given.ToDisplayString() +
                           ", err=" + e.description() + ")");
    return {};
  }
}

// Fresh criteria add neither WHERE nor TOP, so the reports of all users are returned, in no
// promised order.
com::Variant ReportManage::GetSavedReports() {
  try {
    return GetSavedReportsBySearch(AsVariant(GetNewSavedReportsCriteria()));
  } catch (const com::ComError& e) {
    host::ReportUnexpected("GetSavedReports could not be executed err=" + e.description() + ")");
    return {};
  }
}

// Builds one SELECT in which the criteria that are set are joined by AND. With MaxRows 10 and only
// UserId set, it has TOP 10 and a single WHERE condition; with nothing set, it has neither.
std::string ReportManage::SearchSql(const cSavedReportsCriteria& c) {
  // A negative limit is treated like 0: no TOP is written.
  const std::int32_t top = c.MaxRows.IsEmpty() ? 0 : c.MaxRows.ToInt32();
  std::string sql = "SELECT " + (top > 0 ? "TOP " + Num(top) : std::string()) + " * FROM donor_saved_reports ";
  bool first = true;
  // The first condition opens the WHERE clause and later ones continue it, so any subset of the
  // criteria gives a well-formed statement.
  const auto add = [&](const std::string& condition) {
    sql += (first ? " WHERE " : " AND ") + condition;
    first = false;
  };
  if (!c.ReportId.IsEmpty()) add("Id = " + VToSQL(c.ReportId, benivo::icFOREIGN_KEY));
  if (!c.UserId.IsEmpty()) add("UserId = " + VToSQL(c.UserId, benivo::icNUMBER));
  if (!c.SharedFlag.IsEmpty()) add("Shared = " + VToSQL(c.SharedFlag, benivo::icBOOLEAN));
  if (!c.ReportKey.IsEmpty()) add("ReportKey = " + VToSQL(c.ReportKey, benivo::icSTRING));
  // The two custom parts are SQL text and not values: they are put in as written, without VToSQL.
  // They must come without the words WHERE and ORDER BY, which are added here.
  const std::string where = c.CustomWhere.IsEmpty() ? std::string() : c.CustomWhere.ToDisplayString();
  const std::string order = c.CustomOrderBy.IsEmpty() ? std::string() : c.CustomOrderBy.ToDisplayString();
  if (!where.empty()) add(where);
  if (!order.empty()) sql += " ORDER BY " + order;
  return sql;
}

// Answers an empty list, not null, when there is no recordset or no row. Errors are left to the
// caller; GetSavedReportsBySearch catches and reports them.
com::ComPtr<cSavedReports> ReportManage::Search(const cSavedReportsCriteria& c) {
  auto list = com::MakeObject<cSavedReports>();
  ado::RowReader rows(host::DataSet(SearchSql(c)));
  if (!rows.HasRecordset()) return list;
  for (; !rows.AtEnd(); rows.MoveNext()) {
    auto r = com::MakeObject<cSavedReport>();
    // Copies one column into a member, with the conversion chosen at compile time from the
    // member's type: text, flag or 32-bit number. A Null column leaves the value the new object
    // started with.
    const auto take = [&](const char* column, auto& member) {
      const com::Variant v = rows.Value(column);
      if (v.IsNull()) return;
      if constexpr (std::is_same_v<std::decay_t<decltype(member)>, std::string>) member = v.ToString();
      else if constexpr (std::is_same_v<std::decay_t<decltype(member)>, bool>) member = v.ToBool();
      else member = v.ToInt32();
    };
    take("Id", r->Id);
    take("UserId", r->UserId);
    take("ReportKey", r->ReportKey);
    take("Name", r->Name);
    take("Description", r->Description);
    take("Shared", r->SharedFlag);
    // Both flags are set after the members are filled. A loaded report must be neither new, or
    // saving it would insert a second row, nor dirty, or saving it unchanged would write.
    r->IsNew = false;
    r->IsDirty = false;
    // The list key is the row's id as text, so id 7 is stored under "7".
    com::Variant key(Num(r->Id));
    list->Add(AsVariant(r), key);
  }
  return list;
}

// Empty means that the search failed, while a search without hits gives a list with no items.
// Callers can tell the two apart only by testing for an object.
com::Variant ReportManage::GetSavedReportsBySearch(const com::Variant& searchClass) {
  const com::Variant& v = searchClass.Deref();
  if (!v.IsObject() || v.IsNothing()) {
    host::ReportUnexpected("The GetSavedReportsBySearch method requires a valid search class", false);
    return {};
  }
  try {
    auto* criteria = dynamic_cast<cSavedReportsCriteria*>(v.RawDispatch());
    // An object of another class raises inside the try block, so it is reported and answered with
    // Empty like any other failure.
    if (!criteria) com::RaiseTypeMismatch("ReportManage");
    return AsVariant(Search(*criteria));
  } catch (const com::ComError& e) {
    host::ReportUnexpected("GetSavedReportsBySearch could not be executed err=" + e.description() + ")");
    return {};
  }
}

// Removed reports are deleted before the remaining ones are written. The results of the single
// calls are not looked at, so True means that the pass ran to its end, not that every report was
// stored.
bool ReportManage::UpdateSavedReports(const com::Variant& reports) {
  auto* list = As<cSavedReports>(reports);
  if (!list) {
    host::ReportUnexpected("The UpdateSavedReports method requires a valid saved reports object", false);
    return false;
  }
  try {
    // Every item is handed on as it stands: one that is no saved report is told by the single
    // call, and the others are still written.
    const auto itemsOf = [](const com::Collection& items) { return std::vector<com::Variant>(items.begin(), items.end()); };
    // The loops run over copies of the two collections, so a change to the list during the calls
    // does not disturb them. The loop variable is not const because DeleteSavedReport takes its
    // argument by plain reference.
    for (com::Variant& removed : itemsOf(*list->DeletedItems())) DeleteSavedReport(removed);
    for (const com::Variant& kept : itemsOf(*list->Items())) UpdateSavedReport(kept);
    return true;
  } catch (const com::ComError& e) {
    Report("UpdateSavedReports", e.description());
    return false;
  }
}

// Chooses between insert and edit by IsNew. Both catch their own COM errors and answer False, so
// ForceUpdate is reached after a failed write too.
bool ReportManage::UpdateSavedReport(const com::Variant& value) {
  auto* r = As<cSavedReport>(value);
  if (!r) {
    host::ReportUnexpected("The UpdateSavedReport method requires a valid saved report object", false);
    return false;
  }
  try {
    // A failed write is answered False (the saving page says the report was not saved).
    const bool written = r->IsNew ? InsertSavedReport(*r) : EditSavedReport(*r);
    host::ForceUpdate();
    return written;
  } catch (const com::ComError& e) {
    Report("UpdateSavedReport", e.description());
    return false;
  }
}

bool ReportManage::EditSavedReport(cSavedReport& r) {
  // An unchanged report counts as saved: no name check is made and the database is not touched.
  if (!r.IsDirty) return true;
  try {
    CheckName(r);
    // An edit of a row that is gone would write nothing and still succeed.
    ado::RowReader row(host::DataSet("SELECT Id FROM donor_saved_reports WHERE Id = " +
                                     VToSQL(com::Variant(r.Id), benivo::icNUMBER)));
    if (row.AtEnd()) host::Fail("ReportManage", "The saved report no longer exists.");
    // The reader has done its work once the row is known to exist; it is closed so that its
    // recordset is not still open on the row during the UPDATE.
    row.Close();
    host::Execute("UPDATE donor_saved_reports SET UserId = " + VToSQL(com::Variant(r.UserId), benivo::icNUMBER) +
                  ",  ReportKey = " + VToSQL(com::Variant(r.ReportKey), benivo::icSTRING) +
                  ",  Name = " + VToSQL(com::Variant(r.Name), benivo::icSTRING) +
                  ",  Description = " + VToSQL(com::Variant(r.Description), benivo::icSTRING) +
                  ",  Shared = " + VToSQL(com::Variant(r.SharedFlag), benivo::icBOOLEAN) +
                  " WHERE Id = " + VToSQL(com::Variant(r.Id), benivo::icNUMBER));
    return true;
  } catch (const com::ComError& e) {
    Report("EditSavedReport", e.description());
    return false;
  }
}

// The key contains the id, which exists only after the insert. So the row is added first, then its
// id is read, the key is built and written back, and the settings and favourites follow under that
// key. If a step throws, IsNew stays true and the next save tries the insert again.
bool ReportManage::InsertSavedReport(cSavedReport& r) {
  try {
    CheckName(r);
    host::InTransaction([&] {
      host::Execute("INSERT INTO donor_saved_reports (UserId, ReportKey, Name, Description, Shared) VALUES (" +
                    VToSQL(com::Variant(r.UserId), benivo::icNUMBER) + ", " +
                    VToSQL(com::Variant(r.ReportKey), benivo::icSTRING) + ", " +
                    VToSQL(com::Variant(r.Name), benivo::icSTRING) + ", " +
                    VToSQL(com::Variant(r.Description), benivo::icSTRING) + ", " +
                    VToSQL(com::Variant(r.SharedFlag), benivo::icBOOLEAN) + ")");
      {
        // @@IDENTITY gives the last identity value made on the connection, so no other insert may
        // come between the statement above and this query. The inner block ends the reader's life
        // before the next statements run.
        ado::RowReader id(com::Call(host::Document(), "GetDataSet", std::string("SELECT @@IDENTITY"), std::int32_t{3}));
        if (!id.AtEnd()) r.Id = id.Value(std::int32_t{0}).ToInt32();
      }
      // The engine supplies both the report's name and its settings, so nothing can be completed
      // without it. Raising here, inside the transaction, keeps the new row from being committed
      // on its own.
      if (!r.ReportEngine.IsObject() || r.ReportEngine.IsNothing()) com::Raise(91, "ReportManage", "Object variable or With block variable not set");
      // BaseName removes a marker that the report's name may already carry, so the new key has one
      // marker and one id.
      r.ReportKey = SavedReportKey(BaseName(host::Text(com::Call(r.ReportEngine, "GetReportName"))), r.Id);
      host::Execute("UPDATE donor_saved_reports SET ReportKey = " + VToSQL(com::Variant(r.ReportKey), benivo::icSTRING) +
                    " WHERE Id = " + VToSQL(com::Variant(r.Id), benivo::icNUMBER));
      // The settings must be filed under the final key: DeleteSavedReport clears them by
      // ReportKey.
      com::Call(r.ReportEngine, "SaveSettings", r.ReportKey);
      const std::string favourites = host::Preference("userdata", "report-favorites2-default");
      // The favourites are one text in which each key added here ends with a semicolon, so the new
      // key can simply be appended.
      host::SetPreference("userdata", "report-favorites2-default", favourites + r.ReportKey + ";");
    });
    // Stored now: a second save edits this row rather than adding another.
    r.IsNew = false;
    return true;
  } catch (const com::ComError& e) {
    Report("InsertSavedReport", e.description());
    return false;
  }
}

// Answers False for a value that is no saved report, for one that is still new and for a failed
// delete; only the new one is passed over without a report.
bool ReportManage::DeleteSavedReport(com::Variant& savedReport) {
  auto* r = As<cSavedReport>(savedReport);
  if (!r) {
    host::ReportUnexpected("The DeleteSavedReport method requires a valid saved report object", false);
    return false;
  }
  if (r->IsNew) return false;  // never stored
  try {
    // The row and its settings go; the favourites keep its key.
    host::InTransaction([&] {
      // The settings are cleared by writing an empty text under the report's key, while the row is
      // found by its id. The object must therefore still hold the key that its settings were saved
      // under.
      host::SetPreferencesBlob(ReportEngine::kSettingsCategory, r->ReportKey, "");
      host::Execute("DELETE FROM donor_saved_reports WHERE Id = " + Num(r->Id));
      host::ForceUpdate();
    });
    return true;
  } catch (const com::ComError& e) {
    Report("DeleteSavedReport", e.description());
    return false;
  }
}

// ReportEngine::Caption calls IsSavedReport, GetSavedReportId and GetSavedReport through these
// names, as text. Changing one of the strings would not fail at compile time but only when a
// caption is read.
const com::DispatchTable& ReportManage::Table() const {
  using M = ReportManage;
  static const auto table = com::DispatchTable::Build<M>("ReportManage")
                                .Method("GetNewSavedReport", &M::GetNewSavedReport)
                                .Method("GetSavedReport", &M::GetSavedReport)
                                .Method("GetSavedReports", &M::GetSavedReports)
                                .Method("GetSavedReportsBySearch", &M::GetSavedReportsBySearch)
                                .Method("GetNewSavedReportsCriteria", &M::GetNewSavedReportsCriteria)
                                .Method("UpdateSavedReports", &M::UpdateSavedReports)
                                .Method("UpdateSavedReport", &M::UpdateSavedReport)
                                .Method("DeleteSavedReport", &M::DeleteSavedReport)
                                .Method("GetReportBaseName", &M::GetReportBaseName)
                                .Method("IsSavedReport", &M::IsSavedReport)
                                .Method("GetSavedReportId", &M::GetSavedReportId)
                                .Done();
  return table;
}

}  // namespace reports
