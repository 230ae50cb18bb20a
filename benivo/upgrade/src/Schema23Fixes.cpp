// Step 1: the one-time fixes a schema-22 database may still lack. Each is recorded in the
// settings store under its key once all its statements have run, so a fix runs at most once
// per database; a fix that failed stays due and runs again from its first statement.
#include <functional>
#include <string>
#include <vector>

#include "com/convert.h"
#include "procedures/common.h"
#include "upgrade/Schema23.h"
#include "upgrade/StoredQueries.h"
#include "upgrade/UpgradeSql.h"

namespace benivo::modUpgrade {

namespace {

using com::Variant;

// A drop whose failure is passed over: the statement after it makes the same name again, and
// fails with its own error when the old one is still there.
void Drop(const std::string& sql) { ExecuteIgnoringErrors(sql); }

// Each UPDATE blanks one group of columns on the payments whose type is not in that group's list.
// A payment of type 2 keeps its card columns and loses its description, equipment, transaction id,
// check and security details; one of type 9 keeps both the card columns and the transaction id. A
// row whose paymentType is Null is left alone, since NOT IN is not true for Null.
void ClearOtherPaymentFields() {
  const struct {
    const char* set;
    // The paymentType values whose rows keep the group, placed as they stand between the
    // parentheses of NOT IN.
    const char* keptFor;
  } fields[] = {
      {"description = ''", "4, 5, 6, 7, 8"},
      {"equipmentManufacturer = '', equipmentModel = '', equipmentSerialNumber = '', equipmentCondition = ''", "4"},
      {"transactionId = ''", "9"},
      {"creditAccountNumber = '', creditNameOnCard = '', creditBillingAddress = '', creditBillingCity = '', "
       "creditBillingState = '', creditBillingZip = '', creditExpiresMonth = 0, creditExpiresYear = 0, "
       "creditCardType = 0",
       "2, 9"},
      {"checkNumber = '', checkDate = Null", "3"},
      {"securityCompany = '', securityShares = 0", "7"},
  };
  // No column stands in two groups and paymentType itself is not written, so the statements can
  // run in any order, and running them again changes nothing more.
  for (const auto& f : fields)
    Execute(std::string("UPDATE donor_gifts_payments SET ") + f.set + " WHERE paymentType NOT IN (" + f.keptFor + ")");
}

// The letter of the "Pledge Reminder" template: a fixed prologue and the body's paragraphs.
std::string PledgeReminderContent() {
  // Builds an RTF merge field: the instruction with the field's name, then the text shown until it
  // is merged. The format is written inside both groups and once more after them, because
  // formatting set inside a group ends at its brace. So the text after the date stays in font f2
  // at 11 points (fs22 counts half points). A field with a format has to end its paragraph, as
  // both here do: letters or digits straight after it would be read as part of the last control
  // word.
  auto field = [](const std::string& name, const std::string& shown, const std::string& format = "") {
    return "{\\field\\fldlock{\\*\\fldinst" + format + " MERGEFIELD " + name + "}{\\fldrslt" + format + " " + shown +
           "}}" + format;
  };
  const std::string name = field("myorganization-name", "My Organization : Name");
  // One entry is one paragraph, and an empty entry is a blank line. The texts go into the RTF
  // unescaped, so a backslash or brace in one would be read as markup.
  const std::vector<std::string> paragraphs = {
      field("todaysdatelong", "General : Today's Date - Jan 1, 2000", "\\hich\\f2\\loch\\f2\\fs22"),
      "",
      field("general-addresseeformal", "General : Addressee - Formal"),
      field("general-addressblock", "General : Address Block"),
      "",
      "Dear " + field("general-salutationformal", "General : Salutation - Formal") + ":",
      "",
      "Thank you so much for your continued support of " + name +
          ". It is through ongoing generosity like yours that we are able to continue our work to " +
          field("myorganization-missionstatement", "My Organization : Mission Statement") + ".",
      "",
      "As of today, the remaining balance on your pledge of " + field("donation-pledgetotal", "Pledge : Pledge Total") +
          " is " + field("donation-pledgebalance", "Pledge : Pledge Balance") + ".",
      "",
      "Please remember that your next pledge payment is due on " +
          field("donation-pledgenextpaymentdue", "Pledge : Pledge Next Payment Due") + " in the amount of " +
          field("donation-pledgenextpaymentamount", "Pledge : Pledge Next Payment Amount") + ".  ",
      "",
      "Again, on behalf of everyone at " + name +
          ", thank you for support and generosity.  We couldn't do it without you!",
      "",
      "Sincerely,",
      "",
      "",
      "[Insert your name here]",
      "[Insert your title here]",
      name,
      field("myorganization-website", "My Organization : Website", "\\fs20"),
      "",
  };
  // The brace before rtf1 opens the group that holds the whole document and is closed only at the
  // return. Fonts are used by their number in this table, so f2 must stay declared for the date
  // field. Page sizes are in twips, 1440 to the inch: 12240 by 15840 is 8.5 by 11 inches, with
  // side margins of 1.25 inches.
  std::string content =
      "{\\rtf1\\ansi\\deflang1033\\ftnbj\\uc1\\deff1"
      "{\\fonttbl{\\f0 \\froman \\fcharset0 Times New Roman;}{\\f1 \\fswiss Arial;}{\\f2 \\fswiss \\fcharset0 Arial;}}"
      "{\\colortbl ;\\red255\\green255\\blue255 ;\\red0\\green0\\blue0 ;}"
      "{\\stylesheet{\\f1\\fs24\\cf2\\cb1\\ulc2 Normal;}{\\cs1\\cf2\\cb1\\ulc2 Default Paragraph Font;}}"
      "{\\*\\revtbl{Unknown;}}"
      "\\paperw12240\\paperh15840\\margl1800\\margr1800\\margt1440\\margb1440\\headery720\\footery720\\deftab720"
      "\\formshade\\aendnotes\\aftnnrlc\\pgbrdrhead\\pgbrdrfoot"
      "\\sectd\\pgwsxn12240\\pghsxn15840\\marglsxn1800\\margrsxn1800\\margtsxn1440\\margbsxn1440\\headery720"
      "\\footery720\\sbkpage\\pgncont\\pgndec"
      "\\plain\\plain\\f1\\fs24\\pard ";
  // The paragraph mark goes between entries and not after the last, so three entries would get two
  // marks.
  for (std::size_t i = 0; i < paragraphs.size(); ++i) {
    // A control word ends at the blank after it, which the reader drops.
    if (i > 0) content += "\\par ";
    content += paragraphs[i];
  }
  return content + "}";
}

// The letter is written on the template table as a schema-22 database has it (name, type, list,
// content, plain text): the mailing manager writes today's table, whose category and order
// columns come only with the step to 30, and it reports a failed store without raising, so the
// fix would be recorded without its letter. A failing insert here ends the step like any other.
void AddPledgeReminder() {
  // The content holds apostrophes (Today's Date, couldn't) that would end a literal quoted by
  // hand, so the values are written through VToSQL.
  Execute("INSERT INTO donor_mailing_templates ([name], [type], listid, content, textcontent) VALUES (" +
          VToSQL(Variant(std::string("Pledge Reminder")), icSTRING) + ", " + VToSQL(Variant(std::int32_t{4}), icNUMBER) +
          ", " + VToSQL(Variant(std::int32_t{0}), icNUMBER) + ", " + VToSQL(Variant(PledgeReminderContent()), icSTRING) +
          ", " + VToSQL(Variant(std::string()), icSTRING) + ")");
}

// Makes the prefix table with its rows and then its entry in donor_lists. The table is dropped and
// the old entry deleted first, so a run that broke off halfway can be repeated without leaving
// anything twice.
void AddPrefixList() {
  Drop("DROP TABLE donor_list_prefixes");
  Execute(
      "CREATE TABLE donor_list_prefixes (Id IDENTITY(1,1), [Value] TEXT(50) WITH COMPRESSION NOT NULL DEFAULT '', "
      "Description MEMO WITH COMPRESSION NOT NULL DEFAULT '', [Order] INT DEFAULT 0, [Default] YESNO, Visible YESNO, "
      "CONSTRAINT MultiConstraint PRIMARY KEY(Id))");
  // The order matters: the identity column counts from 1 in a table just made, so the blank
  // prefix, inserted first, gets Id 1, the number the donor_lists entry below gives as its
  // EmptyValue.
  const char* prefixes[] = {"", "Mr.", "Mrs.", "Ms.", "Dr."};
  // The bound is the length of the array and must change with it. The first pass writes ('', True,
  // 1, True), the last ('Dr.', False, 5, True), so the blank prefix is the only default. The texts
  // are put between quotes as they are, so a prefix with an apostrophe would need escaping.
  for (int i = 0; i < 5; ++i)
    Execute("INSERT INTO donor_list_prefixes ([Value], [Default], [Order], Visible) VALUES ('" +
            std::string(prefixes[i]) + "', " + (i == 0 ? "True" : "False") + ", " + std::to_string(i + 1) + ", True)");
  // Matches by table or by key, so an earlier entry that agrees in just one of them goes too,
  // before the new one is inserted.
  Execute("DELETE FROM donor_lists WHERE TableName = 'donor_list_prefixes' OR [Key] = 'prefix'");
  Execute(
      "INSERT INTO donor_lists (LockField, DisplayName, [Key], [Description], TableName, [System], [ReadOnly], "
      "Special, DefaultValue, EmptyValue) VALUES (Null, 'Prefixes', 'prefix', 'Donor Prefixes (e.g. Mr., Mrs.)', "
      "'donor_list_prefixes', True, False, False, Null, 1)");
}

// Stores an update template in the donor_lists rows of custom fields 7 to 12, for donors and for
// gifts. The template is only saved as text here, with ## and %% left in it as they are. For
// donor_gifts and 7, the row with key gifts_custom7 gets UPDATE donor_gifts SET FKCustom7 = ##
// WHERE FKCustom7=%%; and a key without a row changes nothing.
void SetCustomListTemplates() {
  for (const char* table : {"donor_donors", "donor_gifts"})
    for (int n = 7; n <= 12; ++n) {
      const std::string column = "FKCustom" + std::to_string(n);
      // One side is made a std::string so that the texts are compared, not the two pointers. Only
      // the gift keys carry a prefix: custom7 for donors, gifts_custom7 for gifts.
      const std::string key = std::string(table == std::string("donor_gifts") ? "gifts_" : "") + "custom" +
                              std::to_string(n);
      Execute("UPDATE donor_lists SET emptyvalue = 1, updateQuery1 = 'UPDATE " + std::string(table) + " SET " +
              column + " = ## WHERE " + column + "=%%;' WHERE [key] = '" + key + "'");
    }
}

struct Fix {
  // The name the fix is recorded under. Changing it makes the fix look new to databases that
  // already had it, and it would run there again.
  const char* key;
  std::function<void()> run;
};

// The list is built on first use and its order is the order of running. Several stored queries are
// replaced by more than one fix, with a rising number: vw_donor_donation_transaction_history gets
// 1, 2, 3 and 4 from four entries. A database that lacks them all must end with the highest, so a
// later replacement has to stay below the earlier ones.
const std::vector<Fix>& Fixes() {
  static const std::vector<Fix> fixes = {
      {"fix_query_import_primarycontact",
       [] {
         // The bracketed SELECT followed by a dot is Jet's older way of writing a derived table. A
         // primary contact is cleared when the contact's own row names another organization: for
         // organization 5 with contact 9, an FKorg of 7 sets it to 0 and an FKorg of 5 keeps it. A
         // contact without a donor_ext_inds row gives Null in the comparison and is kept.
         Execute(
             "UPDATE [SELECT donor_ext_orgs.FKDonorId, donor_ext_orgs.FKprimaryContact FROM donor_ext_orgs WHERE "
             "(donor_ext_orgs.FKprimaryContact>0)]. AS T1 LEFT JOIN donor_ext_inds ON T1.FKprimaryContact = "
             "donor_ext_inds.FKdonorId SET T1.FKprimaryContact = 0 WHERE "
             "(((T1.FKDonorId)<>[donor_ext_inds]![FKorg]))");
       }},
      {"fix_smartlist_default",
       [] { Execute("UPDATE donor_saved_lists SET [default]=-1, [userid]=0 WHERE [id] <= 1918"); }},
      {"fix_deceased_status", [] { Execute("UPDATE donor_list_status SET [default]=-1 WHERE [id] = 10"); }},
      {"fix_account_fund_length",
       [] {
         Execute("ALTER TABLE donor_funds ALTER COLUMN [value] text(255);");
         Execute("ALTER TABLE donor_list_accounts ALTER COLUMN [value] text(255);");
       }},
      {"fix_gift_appeal_values",
       [] {
         // The outer join with the IS NULL test finds gifts whose source no longer has a row: an
         // FKSource of 12 with no source 12 becomes 1. Values of 1 or less, and Null, are not
         // touched.
         Execute(
             "UPDATE donor_gifts LEFT OUTER JOIN donor_list_gifts_sources ON donor_list_gifts_sources.Id = "
             "donor_gifts.FKSource SET FKSource = 1 WHERE donor_gifts.FKSource > 1 AND donor_list_gifts_sources.id "
             "IS NULL");
         // The emptyValue stored for the list is the same 1 that the orphaned gifts were just
         // given.
         Execute(
             "UPDATE donor_lists SET emptyValue = 1, updateQuery1 = 'UPDATE donor_gifts SET FKSource = ## WHERE "
             "FKSource = %%;' WHERE id = 6");
       }},
      {"fix_gift_campaign_values",
       [] {
         // The same repair for campaigns: a number above 1 without a campaign row becomes 1.
         Execute(
             "UPDATE donor_gifts LEFT OUTER JOIN donor_campaigns ON donor_campaigns.Id = donor_gifts.FKCampaign SET "
             "FKCampaign = 1 WHERE donor_gifts.FKCampaign > 1 AND donor_campaigns.id IS NULL");
         Execute(
             "UPDATE donor_lists SET emptyValue = 1, updateQuery1 = 'UPDATE donor_gifts SET FKCampaign = ## WHERE "
             "FKCampaign=%%;' WHERE id = 14");
       }},
      {"fix_deleted_donation_queries",
       [] {
         ReplaceStoredQuery("vw_donor_gift_lastpayment_query", 1);
         ReplaceStoredQuery("vw_donor_gift_topgift_query", 1);
         ReplaceStoredQuery("vw_donor_list_topten_donors", 1);
       }},
      {"fix_mailing_template_queries",
       [] {
         ReplaceStoredQuery("sp_mailingtemplate_update", 1);
         ReplaceStoredQuery("sp_mailingtemplate_insert", 1);
       }},
      {"add_donation_transaction_query", [] { ReplaceStoredQuery("vw_donor_donation_transaction_history", 1); }},
      {"add_smartlist_filter_module_fields",
       [] {
         Execute("ALTER TABLE donor_saved_lists_filters ADD moduleId TEXT(50)");
         Execute("ALTER TABLE donor_saved_lists_filters ADD moduleDisplay TEXT(255)");
       }},
      {"add_hidden_donor_mailing_list",
       [] {
         // The id is given outright, so the insert fails if the table's key already holds 1000. In
         // the default and visible columns, -1 and 0 are Jet's True and False.
         Execute(
             "INSERT INTO donor_list_mailinglists (id, contentType, [value], [description], [default], visible, "
             "FKtemplate) VALUES (1000, -1, 'Donor Letters', 'Common mailings list (hidden)', -1, 0, 1)");
       }},
      {"fix_yearly_donation_query", [] { ReplaceStoredQuery("sp_donor_donation_comparison_yearly", 1); }},
      {"QuickBooks_Phase2_Update",
       [] {
         // Every table or column this fix adds is dropped first, so a run that failed partway can
         // start again from here. What such a table or column already held is lost with it.
         Drop("DROP TABLE donor_list_classes");
         Execute(
             "CREATE TABLE donor_list_classes (Id IDENTITY(1,1), [Value] TEXT(255) WITH COMPRESSION, Description "
             "MEMO WITH COMPRESSION, [Order] INT DEFAULT 0, [Default] YESNO, Visible YESNO, AccountingId TEXT(50) "
             "WITH COMPRESSION, CONSTRAINT MultiConstraint PRIMARY KEY(Id) )");
         // The index goes with its table, so it needs no drop of its own.
         Execute("CREATE INDEX index1 ON donor_list_classes (AccountingId)");
         Drop("ALTER TABLE donor_funds DROP FKClass");
         Execute("ALTER TABLE donor_funds ADD FKClass INT DEFAULT 0");
         // In Jet a default serves only rows inserted later; the rows already there get Null in a
         // new column, so they are set to 0 here. FKClass of the transactions and SummaryPeriod
         // below are filled for the same reason.
         Execute("UPDATE donor_funds SET FKClass=0");
         Drop("ALTER TABLE donor_gifts_payments_transactions DROP FKClass");
         Execute("ALTER TABLE donor_gifts_payments_transactions ADD FKClass INT DEFAULT 0");
         Execute("UPDATE donor_gifts_payments_transactions SET FKClass=0");
         Drop("ALTER TABLE donor_transaction_batch DROP QuickBooksPath");
         // Has no default and no fill after it, so existing batches hold Null here.
         Execute("ALTER TABLE donor_transaction_batch ADD QuickBooksPath MEMO");
         Drop("ALTER TABLE donor_transaction_batch DROP SummaryPeriod");
         Execute("ALTER TABLE donor_transaction_batch ADD SummaryPeriod INT DEFAULT 0");
         Execute("UPDATE donor_transaction_batch SET SummaryPeriod=0");
         // MEMO takes text longer than the 255 characters a Jet TEXT column can hold.
         Execute("ALTER TABLE INTERNAL_Settings ALTER COLUMN settingValue MEMO");
       }},
      {"fix_yearly_monthly_donation_queries",
       [] {
         ReplaceStoredQuery("sp_donor_donation_comparison_yearly", 2);
         ReplaceStoredQuery("sp_donor_donation_comparison_monthly", 1);
       }},
      {"fix_donor_gifts_payments_payment_type_information", ClearOtherPaymentFields},
      {"update_queries_next_payment",
       [] {
         ReplaceStoredQuery("vw_donor_gift_payment_summary_query", 1);
         ReplaceStoredQuery("vw_donor_gift_list_query", 1);
       }},
      {"update_vw_donor_list_query_add_jobtitle", [] { ReplaceStoredQuery("vw_donor_list_query", 1); }},
      {"update_donation_queries_payment_info",
       [] {
         ReplaceStoredQuery("vw_donor_donation_history", 1);
         ReplaceStoredQuery("vw_donor_donation_transaction_history", 2);
       }},
      {"update_unacknowledged_donations_smartlist_criteria",
       [] {
         // Removes the very filter inserted next, found by parent, filter and context, so the list
         // ends with it once whether or not the database had it before.
         Execute(
             "DELETE FROM donor_saved_lists_filters WHERE parent = 1918 AND [filter] = 'actual-amount' AND "
             "[context] = 'actual-amount:1:$0.00:'");
         Execute(
             "INSERT INTO donor_saved_lists_filters (parent, setid, includes, [description], [filter], [context]) "
             "VALUES (1918, 10000, True, 'donation amount is greater than $0.00', 'actual-amount', "
             "'actual-amount:1:$0.00:')");
       }},
      {"add_pledge_reminder_mailing_template", AddPledgeReminder},
      {"fix_director_of_operations_job_title",
       [] {
         Execute(
             "UPDATE donor_list_titles SET [value] = 'Director of Operations' WHERE [value] = 'Diector of "
             "Operations'");
       }},
      {"update_donation_queries_checkdate",
       [] {
         ReplaceStoredQuery("vw_donor_donation_history", 2);
         ReplaceStoredQuery("vw_donor_donation_transaction_history", 3);
       }},
      {"update_donor_lists_custom_fields_update_queries", SetCustomListTemplates},
      {"add_prefix_attributes_table", AddPrefixList},
      {"update_donation_queries_households",
       [] {
         ReplaceStoredQuery("vw_donor_donation_history", 3);
         ReplaceStoredQuery("vw_donor_donation_transaction_history", 4);
         ReplaceStoredQuery("vw_donor_gift_list_query", 2);
         ReplaceStoredQuery("vw_donor_gift_payment_query", 1);
         ReplaceStoredQuery("vw_donor_gift_payments_query", 1);
       }},
      {"update_donor_queries_households",
       [] {
         ReplaceStoredQuery("vw_donor_individual_list_query", 1);
         ReplaceStoredQuery("vw_donor_list_query", 2);
       }},
  };
  return fixes;
}

}  // namespace

// Hands the fixes to RunOnce one by one in list order. A new fix needs only an entry at the end of
// the list with a key of its own: a database that has the earlier ones recorded then runs just
// that one.
void Schema23Run::ApplySchema22Fixes() {
  for (const Fix& fix : Fixes()) RunOnce(fix.key, fix.run);
}

}  // namespace benivo::modUpgrade
