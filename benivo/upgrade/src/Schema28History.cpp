// The step to schema 28's audit history, soft credits and field lists: donors' creators, gifts'
// creators and last actions from their first and last payment transactions, the history
// threshold, the gift queries with those columns, the history tables; the soft credits table
// with its thank-you letter (benivo/schema's, shared with new databases); and the five lists of field
// values with their registrations.
#include <string>
#include <vector>

#include "com/late.h"
#include "procedures/common.h"
#include "procedures/text.h"
#include "schema/StandardData.h"
#include "schema/StandardLetters.h"
#include "upgrade/Schema28.h"
#include "upgrade/SchemaChanges.h"
#include "upgrade/SchemaStep.h"
#include "upgrade/StoredQueries.h"
#include "upgrade/UpgradeSql.h"

namespace benivo::modUpgrade {

using com::Variant;

namespace {

std::string Text(const std::string& s) { return VToSQL(Variant(s), icSTRING); }

void CreateTable(const std::string& table, const std::string& columns, const std::vector<const char*>& indexes) {
  ExecuteIgnoringErrors("DROP TABLE " + table);
  Execute("CREATE TABLE " + table + " ([Id] IDENTITY(1,1), " + columns + ", CONSTRAINT MultiConstraint PRIMARY KEY ([Id]))");
  for (const char* column : indexes)
    Execute(std::string("CREATE INDEX [idx_") + column + "] ON " + table + " ([" + column + "])");
}

// The gift's first (`Min`) or last (`Max`) payment transaction by key gives its values.
void FromTransactions(const char* pick, const std::string& set) {
  Execute("UPDATE DISTINCTROW (donor_gifts_payments_transactions AS trans INNER JOIN (SELECT pymts.giftId, " + std::string(pick) +
          "(trans.id) AS transId FROM donor_gifts_payments_transactions AS trans INNER JOIN donor_gifts_payments AS pymts "
          "ON pymts.id = trans.FKPayment GROUP BY pymts.giftId) AS SQ1 ON trans.id = SQ1.transId) INNER JOIN donor_gifts "
          "ON donor_gifts.Id = SQ1.giftId SET " + set);
}

void AuditColumns() {
  ColumnAfresh("donor_donors", "createdBy", "INT DEFAULT 0", "[LastActionBy]");
  // The five dropped in one statement; a missing one drops none of them.
  ExecuteIgnoringErrors("ALTER TABLE donor_gifts DROP COLUMN [dateEntered],[dateLastAction],[lastActionBy],[lastAction],[createdBy]");
  Execute("ALTER TABLE donor_gifts ADD [dateEntered] DATETIME, [dateLastAction] DATETIME, [lastActionBy] INT DEFAULT 0, "
          "[lastAction] TEXT(50) WITH COMPRESSION DEFAULT \"\", [createdBy] INT DEFAULT 0");
  Execute("UPDATE donor_gifts SET lastActionBy = 0, lastAction = '', createdBy = 0");
  FromTransactions("Min", "donor_gifts.createdBy = trans.lastactionby, donor_gifts.dateentered = trans.transactiondate");
  FromTransactions("Max", "donor_gifts.lastActionBy = trans.lastactionby, donor_gifts.dateLastAction = "
                          "trans.transactiondate, donor_gifts.lastAction = 'Edited'");
  const std::string threshold = Text("history-entry-threshold");
  Execute("DELETE FROM internal_settings WHERE settingName = " + threshold);
  Execute("INSERT INTO internal_settings (settingName, settingValue) VALUES (" + threshold + ", " + Text("25000") + ")");
  for (const char* query : {"vw_donor_gift_list_query", "vw_donor_donation_history",
                            "vw_donor_donation_transaction_history", "vw_donor_gift_payments_query"})
    ReplaceStoredQuery(query, kSchema28);
}

void HistoryTables() {
  CreateTable("history",
              "[UserId] INT DEFAULT 0, [Source] INT DEFAULT 0, [Group] INT DEFAULT 0, [Action] INT DEFAULT 0, [Target] "
              "INT DEFAULT 0, [EntryDate] DATETIME, [Description] MEMO WITH COMPRESSION NOT NULL DEFAULT \"\"",
              {"UserId", "EntryDate", "Source", "Group", "Action"});
  CreateTable("history_entities", "[HistoryId] INT DEFAULT 0, [EntityCategory] INT DEFAULT 0, [EntityId] INT DEFAULT 0",
              {"HistoryId", "EntityCategory", "EntityId"});
}

// One field list: its table and items as a new database has them, registered in the form of
// the catalogue before schema 30.
void InstallFieldList(const LookupList& list) {
  const auto& r = *list.registration;
  InstallCodeList(list.table, list.seedRows, r.key,
                  ListRegistrationInsert(r.displayName.c_str(), r.key.c_str(), r.description.c_str(), list.table.c_str(),
                                         nullptr));
}

}  // namespace

void AddAuditHistory(SchemaStep& s) {
  if (s.Gate(7)) AuditColumns();
  if (s.Gate(8)) HistoryTables();
}

// The earlier letter is the one the setting names, its text entering the DELETE as a number
// through the literal helper: a text that reads as no number fails the step, as the statement
// with it would, and none reaches the statement as it stands. The setting then names the new
// letter.
void AddSoftCredits() {
  const std::string credits = "donor_gifts_payments_credits";
  ExecuteIgnoringErrors("DROP TABLE " + credits);
  Execute("CREATE TABLE " + credits + " ([Id] IDENTITY(1,1), [FKPayment] int NULL DEFAULT 0, [CreditDonorId] int NULL "
          "DEFAULT 0, [CreditAmount] currency NULL DEFAULT 0, [Acknowledged] YESNO, [HowAcknowledged] TEXT(255) WITH "
          "COMPRESSION NOT NULL DEFAULT \"\", [AcknowledgedDate] DATETIME, [AcknowledgedMailingList] YESNO, CONSTRAINT "
          "MultiConstraint PRIMARY KEY ([Id]))");
  for (const char* column : {"FKPayment", "CreditDonorId", "CreditAmount", "Acknowledged", "AcknowledgedMailingList"})
    Execute(std::string("CREATE INDEX [idx_") + column + "] ON " + credits + " ([" + column + "])");
  const std::string key = "soft_credit_thankyou_letters_template";
  const Variant setting = com::Get(Document(), "Setting", key);
  const Variant& earlier = setting.Deref();
  if (!earlier.IsNull() && !SettingIsDue(earlier)) {
    Execute("DELETE * FROM donor_mailing_templates WHERE id = " + VToSQL(earlier, icNUMBER));
    com::Put(Document(), "Setting", key, Variant(std::string()));
  }
  Execute(schema::SoftCreditThankYouLetterStatement());
  com::Put(Document(), "Setting", key, Variant(std::to_string(LastIdentity())));
}

void AddFieldLists(SchemaStep& s) {
  std::int16_t gate = 10;
  for (const auto& list : schema::FieldLists())
    if (s.Gate(gate++)) InstallFieldList(list);
}

}  // namespace benivo::modUpgrade
