// The step to schema 27's receipting and honoraria changes. Receipting: the receipt groups list,
// the receipt flags, groups and appraiser details of donors, gifts and payments, the gift list
// and single-payment queries that show them, the receipting defaults and status texts, and the
// "Canadian Gift Receipt" letter with its customized donation table (benivo/schema's, which a
// new database installs too). Honoraria: each value split into a short name and the full title, the
// names made unique, and the gifts' honorarium index.
#include <string>
#include <vector>

#include "com/error.h"
#include "com/late.h"
#include "com/strings.h"
#include "procedures/accessors.h"
#include "procedures/common.h"
#include "procedures/text.h"
#include "schema/DonorDefaults.h"
#include "schema/DonorLists.h"
#include "schema/StandardLetters.h"
#include "upgrade/Schema27.h"
#include "upgrade/SchemaChanges.h"
#include "upgrade/SchemaStep.h"
#include "upgrade/SmartListRepairs.h"
#include "upgrade/StoredQueries.h"
#include "upgrade/UpgradeSql.h"

namespace benivo::modUpgrade {

using com::Variant;

namespace {

std::string Text(const std::string& s) { return VToSQL(Variant(s), icSTRING); }
std::string Bool(bool b) { return VToSQL(Variant(b), icBOOLEAN); }

void AddReceiptGroups() {
  InstallCodeList("donor_list_receiptgroups", schema::ReceiptGroups(), "receiptgroup",
                  "INSERT INTO donor_lists ([LockField], [DisplayName], [Key], [Description], [TableName], [System], "
                  "[ReadOnly], [Special], [DefaultValue], [EmptyValue], [updateQuery1], [updateQuery2], "
                  "[updateQuery3]) VALUES (Null, " + Text("Receipt Groups") + ", " + Text("receiptgroup") + ", " +
                      Text("Receipt Groups") + ", " + Text("donor_list_receiptgroups") + ", " + Bool(true) + ", " +
                      Bool(false) + ", " + Bool(false) + ", Null, 1, " +
                      Text("UPDATE donor_donors SET FKdefaultReceiptGroup = ## WHERE FKdefaultReceiptGroup=%%;") + ", " +
                      Text("UPDATE donor_gifts SET FKdefaultReceiptGroup = ## WHERE FKdefaultReceiptGroup=%%;") + ", " +
                      Text("UPDATE donor_gifts_payments SET FKreceiptGroup = ## WHERE FKreceiptGroup=%%;") + ")");
}

// The columns are dropped first, one statement per table (a failure there is no failure of the
// step), so a second run makes them anew and empty.
void AddReceiptColumns() {
  ExecuteIgnoringErrors("ALTER TABLE donor_donors DROP COLUMN [receiptGifts], [FKdefaultReceiptGroup]");
  ExecuteIgnoringErrors("ALTER TABLE donor_gifts DROP COLUMN [receiptPayments], [FKdefaultReceiptGroup]");
  ExecuteIgnoringErrors("ALTER TABLE donor_gifts_payments DROP COLUMN [receipt], [FKreceiptGroup], [receiptHistory], "
             "[appraiserName], [appraiserAddress], [appraiserCity], [appraiserState], [appraiserZip]");
  Execute("ALTER TABLE donor_donors ADD [receiptGifts] YESNO, [FKdefaultReceiptGroup] int NULL DEFAULT 0");
  Execute("ALTER TABLE donor_gifts ADD [receiptPayments] YESNO, [FKdefaultReceiptGroup] int NULL DEFAULT 0");
  const std::string text = " TEXT(50) WITH COMPRESSION NOT NULL DEFAULT \"\"";
  Execute("ALTER TABLE donor_gifts_payments ADD [receipt] YESNO, [FKreceiptGroup] int NULL DEFAULT 0, [receiptHistory] "
          "MEMO WITH COMPRESSION NOT NULL DEFAULT \"\", [appraiserName]" + text + ", [appraiserAddress]" + text +
          ", [appraiserCity]" + text + ", [appraiserState]" + text + ", [appraiserZip]" + text);
  Execute("UPDATE donor_donors SET FKdefaultReceiptGroup = 1");
  Execute("UPDATE donor_gifts SET FKdefaultReceiptGroup = 1");
  Execute("UPDATE donor_gifts_payments SET FKreceiptGroup = 1, receiptHistory = \"\", appraiserName = \"\", "
          "appraiserAddress = \"\", appraiserCity = \"\", appraiserState = \"\", appraiserZip = \"\"");
  ReplaceStoredQuery("vw_donor_gift_list_query", kSchema27Receipts);
  ReplaceStoredQuery("vw_donor_gift_payment_query", kSchema27Receipts);
}

void AddReceiptDefaults() {
  // The same rows a new database starts with (benivo/schema's list).
  const auto defaults = schema::ReceiptDefaults();
  for (const auto& d : defaults)
    ExecuteIgnoringErrors("DELETE FROM donor_list_defaultvalues WHERE [contentType] = 0 AND [value] = " + Text(d.key));
  for (const auto& d : defaults)
    Execute("INSERT INTO donor_list_defaultvalues ([contentType], [value], [description], [order], [default], "
            "[visible], [defaultValue], [lastUpdate]) VALUES (0, " + Text(d.key) + ", " + Text("") + ", 0, " +
            Bool(false) + ", " + Bool(true) + ", " + Text(d.value) + ", Now())");
  Execute("UPDATE donor_donors SET receiptGifts = True");
  Execute("UPDATE donor_gifts SET receiptPayments = True WHERE pledge = True");
  // A received payment counts as receipted when it is on the receipts mailing list (3), has a
  // receipt number or a receipt date.
  Execute("UPDATE donor_gifts_payments dgp LEFT JOIN (SELECT FKListId, FKContentId FROM donor_mailing_lists WHERE "
          "FKListID = 3) F1 ON dgp.Id = F1.FKContentId SET receipt = True WHERE ((Not FKListId Is Null Or "
          "dgp.receiptNumber > 0 Or IsDate(dgp.receiptDate)) And IsDate(dgp.actualDate))");
  Execute("UPDATE donor_list_gifts_payment_subtype dlgp SET [fields] = IIf(Trim([fields]) <> '', [fields] & ';8', "
          "[fields] & '8') WHERE id = 5 AND [value] = " + Text("Goods") + " AND [type] = 2 AND NOT [fields] LIKE '%8%'");
  Variant document = Document();
  for (const auto& s : schema::ReceiptStatusSettings()) com::Put(document, "Setting", s.key, Variant(s.value));
  Execute(schema::ReceiptDonationTableStatement());
  Execute(schema::CanadianGiftReceiptStatement(LastIdentity()));
}

// Honorarium titles: the value read, untrimmed; the new value the name after a prefix (when
// there is one with a name after it) or the trimmed value, at most 100 characters.
// Each honorarium keeps what it said as its title; its value becomes the name after a leading
// "in memory of" or "in honor of" (or the whole text without its surrounding blanks), at most 100
// characters, written row by row through the record set.
void SplitTitles() {
  Variant rs = GetDataSet("SELECT value, title FROM donor_list_honorariums", 1, 3);
  if (rs.IsObject() && !rs.IsNothing()) {
    for (; !com::Get(rs, "EOF").ToBool(); com::Call(rs, "MoveNext")) {
      Variant value = com::Call(rs, "Fields", std::string("value"));
      const Variant previous = com::Get(value, "Value");
      const std::string text = ValueText(previous);
      std::string name = GetTextAfterPrefix("in memory of", text);
      if (name.empty()) name = GetTextAfterPrefix("in honor of", text);
      if (name.empty()) name = TrimBlanks(text);
      com::Put(com::Call(rs, "Fields", std::string("title")), "Value", previous);
      com::Put(value, "Value", com::Utf16Left(name, 100));
      com::Call(rs, "Update");
    }
    com::Call(rs, "Close");
  }
  Execute("ALTER TABLE donor_list_honorariums ALTER COLUMN [value] TEXT(100)");
}

}  // namespace

void AddReceipting(SchemaStep& s) {
  if (s.Gate(12)) AddReceiptGroups();
  if (s.Gate(13)) AddReceiptColumns();
  if (s.Gate(14)) AddReceiptDefaults();
}

void SplitHonorariums(SchemaStep& s) {
  if (s.Gate(15)) {
    ExecuteIgnoringErrors("DROP INDEX [idx_value] ON donor_list_honorariums");
    ExecuteIgnoringErrors("ALTER TABLE donor_list_honorariums DROP COLUMN [title]");
    Execute("ALTER TABLE donor_list_honorariums ADD [title] TEXT(255) WITH COMPRESSION NOT NULL DEFAULT \"\"");
  }
  if (s.Gate(16)) SplitTitles();
  if (s.Gate(17)) AddHonorariumValueIndex();
  if (s.Gate(18)) {
    ExecuteIgnoringErrors("DROP INDEX [idx_honorarium] ON donor_gifts");
    Execute("CREATE INDEX [idx_honorarium] ON donor_gifts ([FKHonorarium])");
  }
}

}  // namespace benivo::modUpgrade
