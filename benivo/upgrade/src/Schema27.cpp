// The step to schema 27: the list captions and card codes, the saved filters' "all dates" ranges
// widened, do-not-solicit, saved report formats, the file attachment limits, the sound-alike keys
// of donor names and the plain text of notes for searching, with the note titles list. The
// custom field, receipting and honoraria sub-steps are in their own files.
#include <regex>
#include <string>

#include "ado/register.h"
#include "com/late.h"
#include "procedures/common.h"
#include "procedures/text.h"
#include "schema/DonorDefaults.h"
#include "services/SoundEx.h"
#include "upgrade/IndexHelpers.h"
#include "upgrade/Schema27.h"
#include "upgrade/SchemaChanges.h"
#include "upgrade/SchemaStep.h"
#include "upgrade/SmartListRepairs.h"
#include "upgrade/UpgradeSql.h"
#include "upgrade/modUpgrade.h"

namespace benivo::modUpgrade {

using com::Variant;

namespace {

std::string Text(const std::string& s) { return VToSQL(Variant(s), icSTRING); }

// Changes a registration that already exists; with no row for the key, the UPDATE matches nothing
// and no list is added.
void SetListCaption(const char* key, const char* display, const char* description) {
  Execute(std::string("UPDATE donor_lists SET displayName = ") + Text(display) + ", [description] = " +
          Text(description) + " WHERE [key] = " + Text(key));
}

// Each stored filter whose context holds a 30-year range gets the 999-year one; the others
// would be written back unchanged, so they are left alone.
void WidenSavedFilterRanges() {
  Variant rs = GetDataSet("SELECT dslf.id, dslf.filter, dslf.context FROM donor_saved_lists_filters dslf");
  if (!rs.IsObject() || rs.IsNothing()) return;
  // Changes are gathered while reading and written after the recordset is closed, so the table is
  // not updated under an open read.
  std::vector<std::pair<std::int32_t, std::string>> changed;
  for (; !com::Get(rs, "EOF").ToBool(); com::Call(rs, "MoveNext")) {
    const Variant context = com::Get(com::Call(rs, "Fields", std::string("context")), "Value");
    // A Null context holds no range to widen, and skipping it keeps it Null.
    if (context.IsNull()) continue;
    std::string text = ValueText(context);
    // WidenAllDatesRanges edits the text in place, so a copy is needed to tell whether anything
    // changed.
    const std::string before = text;
    WidenAllDatesRanges(text);
    if (text != before)
      changed.emplace_back(com::Get(com::Call(rs, "Fields", std::string("id")), "Value").ToInt32(), text);
  }
  com::Call(rs, "Close");
  for (const auto& [id, text] : changed)
    Execute("UPDATE donor_saved_lists_filters SET context=" + Text(text) + " WHERE id=" + std::to_string(id));
}

void Prepare(SchemaStep& s) {
  if (s.Gate(1)) SetListCaption("followup", "Task Categories", "The category for adding tasks for donors");
  if (s.Gate(2)) SetListCaption("state", "States/Provinces", "Donor address states/provinces");
  if (s.Gate(3)) Execute("UPDATE donor_gifts_payments SET creditCardType = 1 WHERE creditCardType = 0");
  if (s.Gate(4)) WidenSavedFilterRanges();
}

void AddSavedReports() {
  // Any earlier copy of the table goes, with its rows, so that the CREATE cannot meet an existing
  // name.
  ExecuteIgnoringErrors("DROP TABLE donor_saved_reports");
  Execute("CREATE TABLE donor_saved_reports ([Id] IDENTITY(1,1), [UserId] INT DEFAULT 0, [ReportKey] TEXT(50) WITH "
          "COMPRESSION NOT NULL DEFAULT \"\", [Name] TEXT(50) WITH COMPRESSION NOT NULL DEFAULT \"\", [Description] "
          "MEMO WITH COMPRESSION NOT NULL DEFAULT \"\", CONSTRAINT PrimaryKey PRIMARY KEY ([Id]))");
  // Neither index is unique: a user may save several reports, and several may share a ReportKey.
  Execute("CREATE INDEX idx_UserId ON donor_saved_reports ([UserId])");
  Execute("CREATE INDEX idx_ReportKey ON donor_saved_reports ([ReportKey])");
}

// Adds one row per limit without looking for existing ones, so it relies on its gate to run once.
// limit.value is joined in as it stands and must already be valid SQL, while the key is quoted by
// Text.
void AddFileStorageLimits() {
  for (const auto& limit : schema::FileStorageLimits())
    Execute("INSERT INTO donor_list_defaultvalues ([contentType], [value], [description], [order], [default], "
            "[visible], [defaultValue], [lastUpdate]) VALUES (0, " + Text(limit.key) + ", " + Text("") + ", 0, " +
            VToSQL(Variant(false), icBOOLEAN) + ", " + VToSQL(Variant(true), icBOOLEAN) + ", " + limit.value +
            ", Now())");
}

// The keys are computed inside the database, three updates in all, so no donor row is read out.
void AddSoundAlikeKeys() {
  // Pairs of key column and source column. The loops below depend on their order: the columns must
  // exist before they can be indexed or filled.
  const char* names[][2] = {{"soundex_companyname", "companyname"}, {"soundex_fname", "fname"}, {"soundex_lname", "lname"}};
  for (const auto& n : names)
    Execute(std::string("ALTER TABLE donor_donors ADD ") + n[0] + " nvarchar(50) WITH COMPRESSION NOT NULL DEFAULT \"\"");
  for (const auto& n : names) RecreateIndex(std::string("idx_") + n[0], "donor_donors", n[0], false);
  // SoundEx2 is not built into the database engine; AddUpgradeSqlFunctions has to register it
  // before this runs. Names that are blank or Null fail the WHERE, so no key is computed for them.
  for (const auto& n : names)
    Execute(std::string("UPDATE donor_donors SET ") + n[0] + " = SoundEx2(Trim(" + n[1] + "), 8, 0) WHERE Trim(" + n[1] +
            ") <> ''");
  // Donors passed over above can still hold Null in the new column, as the default does not reach
  // existing rows. They get the empty string, so "no key" has one form.
  for (const auto& n : names)
    Execute(std::string("UPDATE donor_donors SET ") + n[0] + " = \"\" WHERE " + n[0] + " IS NULL");
}

void AddNoteTitles() {
  InstallCodeList("donor_list_notetitles", {{"New note", true, 1}}, "notetitle",
                  "INSERT INTO donor_lists ([LockField], [DisplayName], [Key], [Description], [TableName], [System], "
                  "[ReadOnly], [Special], [DefaultValue], [EmptyValue], [updateQuery1], [updateQuery2], "
                  "[updateQuery3]) VALUES (Null, " + Text("Note Titles") + ", " + Text("notetitle") + ", " +
                      Text("Note Titles") + ", " + Text("donor_list_notetitles") + ", " +
                      VToSQL(Variant(true), icBOOLEAN) + ", " + VToSQL(Variant(false), icBOOLEAN) + ", " +
                      VToSQL(Variant(false), icBOOLEAN) + ", 0, 0, '', '', '')");
}

void NotesSearching(SchemaStep& s) {
  // The plain text goes into actionReference and actionBody stays as it is. A note that comes out
  // empty, or whose body is Null, fails the last condition and keeps its old actionReference.
  if (s.Gate(19))
    Execute("UPDATE actions_actions SET actionReference = NotePlainText(actionBody) WHERE actionType = 4 AND "
            "actionGroup = " + Text("note") + " AND NotePlainText(actionBody) <> ''");
  if (s.Gate(20)) AddNoteTitles();
}

// Called by the database for SoundEx2, with the name first and then the two numbers, 8 and 0 in
// the update above. Reading a[0] to a[2] rests on the argument count of 3 given at registration.
// Null in gives Null out, as SQL expressions expect.
Variant SoundExFunction(std::span<const Variant> a) {
  if (a[0].IsNull()) return Variant::Null();
  return Variant(SoundEx::Key(ValueText(a[0]), a[1].ToInt32(), a[2].ToInt32()));
}

Variant NotePlainTextFunction(std::span<const Variant> a) {
  if (a[0].IsNull()) return Variant::Null();
  return Variant(NotePlainText(ValueText(a[0])));
}

}  // namespace

// Tags go before entities are decoded, so "&lt;b&gt;" survives as the visible text "<b>" and is
// not taken for a tag. For example, "<p>A &amp; B\r\nC</p>" becomes "A & B C". A tag leaves
// nothing behind, so "one<br>two" becomes "onetwo".
std::string NotePlainText(const std::string& body) {
  // Static, so the pattern is compiled once although the notes update calls this twice for a row.
  // [^>] also matches line breaks, so a tag spread over two lines is removed whole.
  static const std::regex tag("<[^>]+>", std::regex::icase);
  std::string text = std::regex_replace(body, tag, "");
  // The pair is replaced before the single characters, so a Windows line end gives one space
  // instead of two.
  ReplaceEvery(text, "\r\n", " ");
  for (const char* blank : {"\r", "\n", "\t"}) ReplaceEvery(text, blank, " ");
  // &amp; comes after &lt; and &gt;, so an escaped "&amp;lt;" ends as "&lt;" and is not decoded a
  // second time into "<".
  for (const auto& [entity, character] : {std::pair<const char*, const char*>{"&lt;", "<"}, {"&gt;", ">"},
                                          {"&amp;", "&"}, {"&nbsp;", " "}})
    ReplaceEvery(text, entity, character);
  return TrimBlanks(text);
}

// Must run before the step to schema 27, whose SQL calls both functions. The names and argument
// counts here have to match those calls.
void AddUpgradeSqlFunctions() {
  ado::AddJetFunction("SoundEx2", 3, SoundExFunction);
  ado::AddJetFunction("NotePlainText", 1, NotePlainTextFunction);
}

bool UpgradeToSchema27(const std::string& startSchema) {
  SchemaStep step(27, startSchema, "Upgrading the database", 400);
  // Gates 6 to 8 and 12 to 18 do not appear in these functions; the calls to
  // AddNumberAndAmountFields, AddReceipting and SplitHonorariums, which are handed the same step,
  // sit at those points of the sequence.
  return step.Run([](SchemaStep& s) {
    s.Progress("preparing schema 27");
    Prepare(s);
    s.Progress("adding 'do not solicit'");
    if (s.Gate(5)) {
      Execute("ALTER TABLE donor_donors ADD donotsolicit INT DEFAULT 0");
      // Existing donors need the explicit 0, since the default covers new rows.
      Execute("UPDATE donor_donors SET [donotsolicit] = 0");
    }
    s.Progress("custom field database changes");
    AddNumberAndAmountFields(s);
    s.Progress("updating schema for saved report formats");
    if (s.Gate(9)) AddSavedReports();
    s.Progress("updating schema for file attachment");
    if (s.Gate(10)) AddFileStorageLimits();
    s.Progress("soundex database changes");
    if (s.Gate(11)) AddSoundAlikeKeys();
    s.Progress("improved receipting changes");
    AddReceipting(s);
    s.Progress("improved honoraria and memorial changes");
    SplitHonorariums(s);
    s.Progress("updating schema for notes searching");
    NotesSearching(s);
  });
}

}  // namespace benivo::modUpgrade
