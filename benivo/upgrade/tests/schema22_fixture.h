// A schema-22 Jet database made by the tests themselves: the core's own tables (the data
// store's test schema) and the schema-22 tables the upgrade reads, with no rows of their own —
// each test adds the rows that show its case.
#pragma once

#include <string>
#include <vector>

#include "store_schema.h"

namespace benivo::testupgrade {

// Builds the file in three moves: the data store's test schema is written at `path`, a Jet
// connection is opened on it, and one statement after another adds or reshapes tables until the
// connection closes. The order matters, because an ALTER TABLE here relies either on the store's
// tables or on a CREATE TABLE further up. `CreateSchema22Database` calls this first and then
// alters, drops and adds tables by name, so a table or column renamed here has to be followed up
// there.
inline void CreateSchema22File(const std::string& path) {
  // Has to run before the connection opens: `INTERNAL_settings` and `INTERNAL_users`, used below,
  // are not created in this function and come with the store file.
  testds::CreateStoreFile(path);
  auto connection = com::MakeObject<ado::Connection>();
  connection->Open(com::Variant("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=\"" + path + "\";"), com::Missing(),
                   com::Missing(), com::Missing());
  auto& c = *connection;
  // The definition begins with a space so that `t` can put a column name straight before it:
  // `t("zip")` gives `zip TEXT(50) WITH COMPRESSION NOT NULL DEFAULT ''`. A row that leaves such a
  // column out therefore holds an empty text and not Null. `t` returns a `std::string`, which is
  // what lets the literals around it be joined with `+`.
  const char* text = " TEXT(50) WITH COMPRESSION NOT NULL DEFAULT ''";
  auto t = [&](const char* column) { return std::string(column) + text; };
  // The one row this function adds itself. The value is text, and the whole-database test reads it
  // back as '22' before any step runs.
  testds::RunSql(c, "INSERT INTO INTERNAL_settings (settingName, settingValue) VALUES ('db_schema', '22')");
  // The links with a default of 0 point at no row, since a COUNTER starts at 1, while `FKCustom7`
  // to `FKCustom12` have no default and stay Null until set. `deleted` defaults to 0, so a donor
  // inserted without it is found by a query for `deleted = 0`. The remaining columns are added by
  // the ALTER TABLE further down.
  testds::RunSql(c, "CREATE TABLE donor_donors (id COUNTER PRIMARY KEY, [type] LONG DEFAULT 0, " + t("display") + ", " +
                        t("friendlyDisplay") + ", " + t("salutationFormal") + ", " + t("salutationInformal") + ", " +
                        t("addresseeFormal") + ", " + t("addresseeInformal") + ", " + t("zip") +
                        ", assignedTo LONG DEFAULT 0, deleted YESNO DEFAULT 0, FKMailing LONG DEFAULT 0, "
                        "FKPhone LONG DEFAULT 0, FKEmail LONG DEFAULT 0, FKCustom7 LONG, FKCustom8 LONG, "
                        "FKCustom9 LONG, FKCustom10 LONG, FKCustom11 LONG, FKCustom12 LONG, FKsource LONG DEFAULT 0, FKstatus LONG DEFAULT 0)");
  testds::RunSql(c, "CREATE INDEX [type] ON donor_donors ([type])");
  // The statement is kept open, with no closing bracket, while the loop appends one text column
  // after another; the last piece closes it. The key is a plain LONG and not a COUNTER, so an
  // insert must give the donor's own id, and a donor can have one row at most.
  std::string inds = "CREATE TABLE donor_ext_inds (FKdonorId LONG PRIMARY KEY";
  for (const char* column : {"fname", "mName", "lName", "title", "suffix", "nickname", "gender", "maritalStatus",
                             "jobTitle", "department", "profession", "managerName", "assistantName"})
    inds += ", " + t(column);
  testds::RunSql(c, inds + ", FKcontactType LONG, FKorg LONG DEFAULT 0, FKhousehold LONG DEFAULT 0, "
                           "FKHouseholdRole LONG DEFAULT 0)");
  // Keyed by the donor's id like the individuals' table: the whole-database test adds donor 4 to
  // `donor_donors` first and then the organisation row with `FKdonorId` 4.
  testds::RunSql(c, "CREATE TABLE donor_ext_orgs (FKdonorId LONG PRIMARY KEY, " + t("name") + ", " + t("url") + ", " +
                        t("matchdescription") + ", acceptsmatch YESNO DEFAULT 0, FKprimaryContact LONG DEFAULT 0, "
                        "FKbillingContact LONG DEFAULT 0, FKparent LONG DEFAULT 0, FKrelationship LONG DEFAULT 0)");
  testds::RunSql(c, "CREATE TABLE donor_gifts (id COUNTER PRIMARY KEY, donorId LONG, FKcreditId LONG, notes MEMO, "
                    "deleted YESNO DEFAULT 0, FKSource LONG DEFAULT 0, FKCampaign LONG DEFAULT 0, FKCustom7 LONG, "
                    "FKCustom8 LONG, FKCustom9 LONG, FKCustom10 LONG, FKCustom11 LONG, FKCustom12 LONG)");
  // Only tests that use this fixture by itself see this shape and that of the assignments below.
  // `CreateSchema22Database` drops both tables and makes them anew with other columns, such as
  // `actionTitle` in place of `actionSubject` and `assignFKEntityId` in place of `assignFKId`.
  testds::RunSql(c, "CREATE TABLE actions_actions (actionId COUNTER PRIMARY KEY, actionSubject TEXT(100), "
                    "actionType LONG DEFAULT 0, actionGroup TEXT(50), actionBody MEMO, actionReference TEXT(255), "
                    "actionOwner LONG DEFAULT 0, actiondatetimeprimary DATETIME, actiondatetimesecondary DATETIME)");
  testds::RunSql(c, "CREATE TABLE actions_assignments (assignId COUNTER PRIMARY KEY, assignFKActionId LONG, "
                    "assignIsUser YESNO DEFAULT 0, assignFKId LONG, assignState LONG DEFAULT 0)");
  // The id is not a COUNTER, so each inserted list has to bring its own.
  testds::RunSql(c, "CREATE TABLE donor_saved_lists (id LONG PRIMARY KEY, " + t("name") +
                        ", [description] MEMO, lastcount LONG DEFAULT 0, [type] LONG DEFAULT 0, queryXML MEMO, [query] MEMO, "
                        "[default] YESNO DEFAULT 0, userid LONG DEFAULT 0)");
  // Made without `[description]` on purpose of the step to 23, which adds it;
  // `CreateSchema22Database` adds `[order]` and `[visible]` here but leaves the description out
  // for the same reason.
  testds::RunSql(c, "CREATE TABLE donor_list_gifts_payment_subtype (id COUNTER PRIMARY KEY, " + t("value") +
                        ", [type] LONG DEFAULT 0, [default] YESNO DEFAULT 0)");
  testds::RunSql(c, "CREATE TABLE donor_contactInfo_addresses (id COUNTER PRIMARY KEY, FKdonorId LONG, " + t("name") +
                        ", " + t("address1") + ", " + t("address2") + ", " + t("city") + ", FKstate LONG DEFAULT 0, " +
                        t("zip") + ", FKcountry LONG DEFAULT 0, [order] LONG DEFAULT 0)");
  // The value is spelled out at 255 characters because `t` would limit it to 50. Both tables have
  // a `value` column without being code lists, which is why `CreateSchema22Database` passes over
  // their prefix when it adds descriptions and visibility.
  for (const char* items : {"donor_contactInfo_phones", "donor_contactInfo_emails"})
    testds::RunSql(c, std::string("CREATE TABLE ") + items + " (id COUNTER PRIMARY KEY, FKdonorId LONG, " + t("name") +
                          ", [value] TEXT(255) WITH COMPRESSION NOT NULL DEFAULT '', [order] LONG DEFAULT 0)");
  // The catalogue's column names differ from a new database's: `CreateSchema22Database` replaces
  // the head of each catalogue insert so that `display` goes into `DisplayName`. Two more update
  // queries are added near the end.
  testds::RunSql(c, "CREATE TABLE donor_lists (Id COUNTER PRIMARY KEY, LockField TEXT(50), DisplayName TEXT(100), "
                    "[Key] TEXT(50), [Description] MEMO, TableName TEXT(100), [System] YESNO, [ReadOnly] YESNO, "
                    "Special YESNO, DefaultValue LONG, EmptyValue LONG, UpdateQuery1 MEMO, UpdateQuery2 MEMO)");
  testds::RunSql(c, "CREATE TABLE donor_list_defaultvalues (id COUNTER PRIMARY KEY, contenttype LONG, [value] TEXT(50), "
                    "[description] MEMO, [order] LONG DEFAULT 0, [default] YESNO DEFAULT 0, visible YESNO DEFAULT -1, "
                    "defaultvalue MEMO, lastupdate DATETIME)");
  testds::RunSql(c, "CREATE TABLE donor_donor_relationships (id COUNTER PRIMARY KEY, FKDonorId LONG, FKRelatedToId LONG, "
                    "DonorRoleId LONG, DonorRelatedToRoleId LONG, Notes MEMO)");
  testds::RunSql(c, "CREATE TABLE donor_list_roles (id COUNTER PRIMARY KEY, " + t("value") +
                        ", [order] LONG DEFAULT 0, [default] YESNO DEFAULT 0, [visible] YESNO DEFAULT -1)");
  // `CreateSchema22Database` drops `moduleId` and `moduleDisplay` again by name, so they must
  // exist here for those statements to work.
  testds::RunSql(c, "CREATE TABLE donor_saved_lists_filters (id COUNTER PRIMARY KEY, parent LONG, setid LONG, "
                    "includes YESNO DEFAULT -1, [description] MEMO, [filter] TEXT(100), [context] MEMO, "
                    "moduleId TEXT(50), moduleDisplay TEXT(255))");
  // `visible` defaults to 0 here, unlike the items of the code lists, so a field inserted without
  // it is hidden. The relayout of schema 24 makes list tables only for visible list fields, so a
  // test that expects such a table must set the mark.
  testds::RunSql(c, "CREATE TABLE donor_field_metadata (id LONG PRIMARY KEY, caption TEXT(100), [description] MEMO, "
                    "[type] LONG DEFAULT 1, required YESNO DEFAULT 0, visible YESNO DEFAULT 0, columnSpan YESNO DEFAULT 0, "
                    "[order] LONG DEFAULT 0, [default] TEXT(255))");
  // These six lists have description and order from the start; numbers 1 to 6 come from the
  // plainer loop below. The two ranges must not overlap, since a second CREATE TABLE of the same
  // name fails.
  for (int n = 7; n <= 12; ++n)
    testds::RunSql(c, "CREATE TABLE donor_list_custom" + std::to_string(n) + " (Id COUNTER PRIMARY KEY, " + t("Value") +
                          ", [Description] MEMO, [Default] YESNO DEFAULT 0, [Order] LONG DEFAULT 0, [Visible] YESNO "
                          "DEFAULT -1)");
  testds::RunSql(c, "CREATE TABLE donor_list_relationships (id COUNTER PRIMARY KEY, " + t("Value") +
                        ", [description] MEMO, [Default] YESNO DEFAULT 0, [Order] LONG DEFAULT 0, "
                        "[visible] YESNO DEFAULT -1)");
  // The code lists the step to schema 23 makes unique, those not made above, and their members.
  std::vector<std::string> lists = {"donor_list_contacttypes", "donor_list_gifts_solicitors", "donor_list_gifts_sources",
                                    "donor_list_source", "donor_list_status", "donor_campaigns", "donor_list_titles",
                                    "donor_list_followups", "donor_list_states", "donor_list_countries",
                                    "donor_list_prefixes", "donor_list_mailinglists", "donor_list_group"};
  for (int n = 1; n <= 6; ++n) lists.push_back("donor_list_custom" + std::to_string(n));
  // Twelve is the highest number of a schema-22 gift list. `MadeByTheUpgrade` counts on it:
  // `donor_list_gifts_custom12` is not the upgrade's, `donor_list_gifts_custom13` is.
  for (int n = 1; n <= 12; ++n) lists.push_back("donor_list_gifts_custom" + std::to_string(n));
  // Makes 31 tables: the 13 named lists, 6 donor lists and 12 gift lists. A yes/no of -1 is true
  // in Jet, so an item is visible unless its row says otherwise. The loop must stay ahead of the
  // ALTER TABLE statements on the groups, mailing lists and campaigns, which extend tables made
  // here.
  for (const std::string& list : lists)
    testds::RunSql(c, "CREATE TABLE " + list + " (id COUNTER PRIMARY KEY, " + t("value") +
                          ", [default] YESNO DEFAULT 0, [visible] YESNO DEFAULT -1)");
  // The groups' list order, which the donors' group aggregates follow.
  testds::RunSql(c, "ALTER TABLE donor_list_group ADD [description] TEXT(255), [order] LONG DEFAULT 0");
  testds::RunSql(c, "CREATE TABLE donor_mailing_templates (id COUNTER PRIMARY KEY, name TEXT(200), [type] LONG, "
                    "listid LONG, content MEMO, textcontent MEMO)");
  testds::RunSql(c, "ALTER TABLE donor_list_mailinglists ADD contentType LONG, [description] MEMO, FKtemplate LONG");
  // What the gift and payment queries read: the rest of a schema-22 donor and gift, the payments,
  // their ledger transactions and batches, and the lists they name. Columns no step changes take
  // the types the donors and donations modules read and write: the contact preferences are small
  // numbers (0 to 2), a solicitor and an acknowledgement method are texts (the solicitors' list
  // is referred to by its text), the mailing-list mark is a yes/no, shares and receipt numbers
  // are whole numbers, a payment's description and card number are long texts.
  std::string donor = "ALTER TABLE donor_donors ADD [description] MEMO, memberSince DATETIME, dateEntered DATETIME, "
                      "dateLastAction DATETIME, anonymous YESNO DEFAULT 0, doNotCall SMALLINT DEFAULT 0, "
                      "doNotMail SMALLINT DEFAULT 0, doNotEmail SMALLINT DEFAULT 0, lastActionBy LONG DEFAULT 0, "
                      "accountingId TEXT(50)";
  // Names already in the CREATE TABLE must not come again, or the whole ALTER TABLE fails; that is
  // why `zip` is missing among these address columns. `custom1` to `custom6` hold texts, whereas
  // fields 7 to 12 are the LONG columns made above.
  for (const char* column : {"address", "citystate", "country", "addressName", "address1", "address2", "city", "state",
                             "emailName", "email", "phoneName", "phone", "bestTimeToContact", "bestWayToContact",
                             "lastAction", "custom1", "custom2", "custom3", "custom4", "custom5",
                             "custom6"})
    donor += ", " + t(column);
  testds::RunSql(c, donor);
  std::string gift = "ALTER TABLE donor_gifts ADD created DATETIME, pledge YESNO DEFAULT 0, solicitor TEXT(255), "
                     "FKfund LONG DEFAULT 0, FKhonorarium LONG DEFAULT 0, FKMatch LONG DEFAULT 0, userId LONG DEFAULT 0, "
                     "anonymous YESNO DEFAULT 0, closed YESNO DEFAULT 0, directed YESNO DEFAULT 0, "
                     "acknowledged YESNO DEFAULT 0, howAcknowledged TEXT(255), acknowledgedDate DATETIME, "
                     "acknowledgedMailingList YESNO DEFAULT 0";
  for (const char* column : {"directedPurpose", "custom1", "custom2", "custom3", "custom4", "custom5", "custom6"})
    gift += ", " + t(column);
  testds::RunSql(c, gift);
  // Left open like the individuals' statement until the closing bracket is added after the loop.
  // CURRENCY is a fixed-point type, so amounts are stored exactly to four decimals and compare
  // equal before and after the upgrade.
  std::string payments = "CREATE TABLE donor_gifts_payments (id COUNTER PRIMARY KEY, giftId LONG, paymentType LONG, "
                         "expectedDate DATETIME, actualDate DATETIME, expectedAmount CURRENCY DEFAULT 0, "
                         "actualAmount CURRENCY DEFAULT 0, receiptedAmount CURRENCY DEFAULT 0, "
                         "creditExpiresMonth LONG DEFAULT 0, creditExpiresYear LONG DEFAULT 0, "
                         "creditCardType LONG DEFAULT 0, checkDate DATETIME, securityShares LONG DEFAULT 0, "
                         "acknowledged YESNO DEFAULT 0, howAcknowledged TEXT(255), acknowledgedDate DATETIME, "
                         "acknowledgedMailingList YESNO DEFAULT 0, FKMatch LONG DEFAULT 0, FKFund LONG DEFAULT 0, "
                         "receiptDate DATETIME, FKReceiptAction LONG DEFAULT 0, receiptNumber LONG DEFAULT 0, [description] MEMO, "
                         "creditAccountNumber MEMO";
  for (const char* column : {"equipmentManufacturer", "equipmentModel", "equipmentSerialNumber",
                             "equipmentCondition", "transactionId", "creditNameOnCard",
                             "creditBillingAddress", "creditBillingCity", "creditBillingState", "creditBillingZip",
                             "checkNumber", "securityCompany"})
    payments += ", " + t(column);
  testds::RunSql(c, payments + ")");
  // A row given only a payment and an amount is active and not posted, with 0 in its fund,
  // account, batch and class links.
  testds::RunSql(c, "CREATE TABLE donor_gifts_payments_transactions (id COUNTER PRIMARY KEY, FKPayment LONG, "
                    "amount CURRENCY DEFAULT 0, FKFund LONG DEFAULT 0, active YESNO DEFAULT -1, "
                    "lastactionby LONG DEFAULT 0, transactiondate DATETIME, FKDebitAccount LONG DEFAULT 0, "
                    "FKCreditAccount LONG DEFAULT 0, Posted YESNO DEFAULT 0, PostedDate DATETIME, "
                    "postBatchId LONG DEFAULT 0, accountingId TEXT(50), FKClass LONG DEFAULT 0)");
  testds::RunSql(c, "CREATE TABLE donor_transaction_batch (id COUNTER PRIMARY KEY, " + t("name") + ")");
  // Being made here, these tables count as present in `CreateSchema22Database`, which then skips
  // both the new database's definition and its starting rows for them. It adds the order,
  // description and visibility they lack.
  for (const char* list : {"donor_funds", "donor_list_accounts", "donor_list_honorariums", "donor_list_creditcards",
                           "donor_list_gifts_payment_type"})
    testds::RunSql(c, std::string("CREATE TABLE ") + list + " (id COUNTER PRIMARY KEY, " + t("value") + ")");
  // What the later steps change besides: the rights and roles, the gift field definitions, the
  // list catalogue's last update queries, the user table as it was before its sign-in columns and
  // the contact procedure that schema 24 drops.
  testds::RunSql(c, "CREATE TABLE INTERNAL_rolemap (mapRoleId LONG, mapRightId LONG)");
  testds::RunSql(c, "CREATE TABLE INTERNAL_roles (roleId LONG PRIMARY KEY, roleName TEXT(50), roleDescription TEXT(255))");
  testds::RunSql(c, "ALTER TABLE INTERNAL_users DROP COLUMN active");
  testds::RunSql(c, "ALTER TABLE INTERNAL_users DROP COLUMN hint");
  testds::RunSql(c, "ALTER TABLE INTERNAL_users ADD signin TEXT(50)");
  // `donor_campaigns` is one of the lists from the loop above. Neither amount has a default, so
  // both are Null until a test sets them.
  testds::RunSql(c, "ALTER TABLE donor_campaigns ADD goal CURRENCY, completed CURRENCY");
  testds::RunSql(c, "CREATE TABLE donor_field_gifts_metadata (id LONG PRIMARY KEY, caption TEXT(100), [description] MEMO, "
                    "[type] LONG DEFAULT 1, required YESNO DEFAULT 0, visible YESNO DEFAULT 0, columnSpan YESNO DEFAULT 0, "
                    "[order] LONG DEFAULT 0, [default] TEXT(255))");
  testds::RunSql(c, "ALTER TABLE donor_lists ADD updateQuery3 MEMO, updateQuery4 MEMO");
  // Setting `zip` to itself changes no data; the procedure is here so that schema 24 has one of
  // this name to drop.
  testds::RunSql(c, "CREATE PROCEDURE sp_donor_contactInfo_update_all AS UPDATE donor_donors SET zip = zip");
  testds::RunSql(c, "CREATE TABLE donor_mailing_lists (FKListId LONG, FKContentId LONG)");
  testds::RunSql(c, "CREATE TABLE donor_donorgroups (FKDonorId LONG, FKGroupId LONG)");
  // Closed before returning, as the caller opens a connection of its own on the same path; the
  // file on disk is the only result.
  c.Close();
}

}  // namespace benivo::testupgrade
