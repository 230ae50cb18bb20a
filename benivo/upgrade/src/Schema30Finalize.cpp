// "finalizing schema 30": the list catalogue pointed at the new tables, the letter categories
// with every letter filed under "Uncategorized", the donor list and gift views made again, the
// original amount of every pledge, and the settings right "setup" for whoever holds one of the
// older settings rights.
#include <string>

#include "com/variant.h"
#include "procedures/common.h"
#include "schema/LetterCategories.h"
#include "upgrade/Schema30.h"
#include "upgrade/SchemaChanges.h"
#include "upgrade/SchemaStep.h"
#include "upgrade/UpgradeSql.h"

namespace benivo::modUpgrade {

namespace {

bool Server() { return modCommon::IsSqlServerDocument(); }
std::string Text(const std::string& s) { return VToSQL(com::Variant(s), icSTRING); }
// Gives a template, not a statement to run here: `##` stands where the new key goes and `%%` where
// the old one is matched. For donor_grants and FKFund the text is "UPDATE donor_grants SET FKFund
// = ## WHERE FKFund=%%;", which UpdateCatalogue stores as a string in donor_lists.
std::string Remap(const char* table, const char* column) {
  return std::string("UPDATE ") + table + " SET " + column + " = ## WHERE " + column + "=%%;";
}

// The slots differ by list: "fund" has updateQuery1 to 3 overwritten, while "campaign" and
// "giftsource" get 2 to 4 and keep whatever updateQuery1 already holds.
void UpdateCatalogue() {
  Execute("UPDATE donor_lists SET updateQuery1 = " + Text(Remap("donor_grants", "FKFund")) +
          ", updateQuery2 = " + Text(Remap("donor_recurring_donation_profiles", "FKFund")) +
          ", updateQuery3 = " + Text(Remap("donor_list_membership_programs", "FKFund")) +
          ", EmptyValue = " + VToSQL(com::Variant(std::int32_t{0}), icNUMBER) + " WHERE [key] = " + Text("fund"));
  // Only the first element names its pair type; the second is a bare braced pair that takes its
  // type from the first.
  for (const auto& [key, column] : {std::pair<const char*, const char*>{"campaign", "FKCampaign"}, {"giftsource", "FKAppeal"}})
    Execute("UPDATE donor_lists SET updateQuery2 = " + Text(Remap("donor_grants", column)) +
            ", updateQuery3 = " + Text(Remap("donor_recurring_donation_profiles", column)) +
            ", updateQuery4 = " + Text(Remap("donor_list_membership_programs", column)) + " WHERE [key] = " + Text(key));
  RegisterLookupList(LetterCategoriesRegistration());
  ListRegistration groups;
  groups.displayName = "Donor Groups";
  groups.key = "group";
  groups.description = "Groups that can be assigned to a donor";
  groups.table = "donor_list_group";
  groups.special = true;
  groups.shortForm = true;
  RegisterLookupList(groups);
  for (const char* key : {"honorarium", "smartlistcategories"})
    Execute("UPDATE donor_lists SET [ReadOnly] = " + VToSQL(com::Variant(false), icBOOLEAN) + " WHERE [key] = " + Text(key));
}

// Both columns are dropped before they are added, so a second run starts afresh and loses any
// filing or order set in between.
void FileLetters() {
  InstallLookupList(LetterCategoriesList());
  for (const char* column : {"FKCategory", "Order"}) DropColumn("donor_mailing_templates", column);
  Execute(Server() ? "ALTER TABLE [donor_mailing_templates] ADD [FKCategory] [int] NULL DEFAULT (0), [order] [int] NULL DEFAULT (0)"
                   : "ALTER TABLE [donor_mailing_templates] ADD [FKCategory] int NULL DEFAULT 0, [order] int NULL DEFAULT 0");
  // Each letter starts at its own Id, so letter 7 gets order 7 and no two letters tie.
  Execute("UPDATE [donor_mailing_templates] SET [order] = Id");
  Execute("UPDATE [donor_mailing_templates] SET [FKcategory] = 1");
}

// A pledge's original amount is the sum of its payments' expected amounts, written by one
// aggregate on both engines; every other gift, and a pledge without payments, holds 0.
void AddOriginalPledgeAmounts() {
  DropColumn("donor_gifts", "OriginalPledgeAmount");
  Execute(Server() ? "ALTER TABLE [donor_gifts] ADD [OriginalPledgeAmount] [money] NULL DEFAULT (0)"
                   : "ALTER TABLE [donor_gifts] ADD [OriginalPledgeAmount] CURRENCY NULL DEFAULT 0");
  // Adding a nullable column with a default leaves the existing rows Null, so the 0 has to be
  // written. The next update reaches only pledges that have payments; the other gifts keep this
  // value.
  Execute("UPDATE donor_gifts SET OriginalPledgeAMount = 0");
  // On the server the inner join to the grouped payments passes over a pledge without payments,
  // which so stays at 0. A pledge with payments expected at 100, 100 and 50 gets 250.
  Execute(Server() ? "UPDATE donor_gifts SET OriginalPledgeAmount = [SQ1].ExpectedPledgeAmt FROM donor_gifts INNER JOIN (SELECT "
                     "donor_gifts_payments.GiftId, SUM(donor_gifts_payments.expectedamount) AS ExpectedPledgeAmt FROM "
                     "donor_gifts_payments INNER JOIN donor_gifts ON donor_gifts_payments.GiftId = donor_gifts.id WHERE "
                     "donor_gifts.Pledge <> 0 GROUP BY donor_gifts_payments.GiftId) AS [SQ1] ON donor_gifts.id = "
                     "[SQ1].GiftId WHERE donor_gifts.Pledge <> 0"
                   : "UPDATE donor_gifts SET originalpledgeamount = (SELECT Sum(donor_gifts_payments.expectedamount) FROM "
                     "donor_gifts_payments WHERE donor_gifts_payments.giftid = donor_gifts.id) WHERE donor_gifts.pledge <> 0 "
                     "AND donor_gifts.id IN (SELECT giftid FROM donor_gifts_payments)");
  Execute(Server() ? "CREATE NONCLUSTERED INDEX [idx_OriginalPledgeAmount] ON [dbo].[donor_gifts] ([OriginalPledgeAmount] ASC)"
                   : "CREATE INDEX idx_OriginalPledgeAmount ON donor_gifts ([OriginalPledgeAmount])");
}

// Old "setup" rows go first, so a rerun makes no duplicates; a holder with none of the three
// source rights does not get "setup" back. Grouping gives one row per role or user: a role holding
// "customize" with right id 12 and "other" with 15 gets a single "setup" row with 12, the lowest.
void GrantSetupRight() {
  const std::string del = Server() ? "DELETE FROM " : "DELETE * FROM ";
  const std::string setup = " WHERE mapZoneKey = 'settings' AND mapOperationKey = 'setup'";
  const std::string sources = " WHERE mapZoneKey = 'settings' AND mapOperationKey IN ('customize', 'database', 'other')";
  Execute(del + "INTERNAL_rolemap" + setup);
  Execute("INSERT INTO INTERNAL_rolemap (mapRoleId, mapRightId, mapOperationKey, mapZoneKey) SELECT mapRoleId, "
          "Min(mapRightId), 'setup', 'settings' FROM INTERNAL_rolemap" + sources + " GROUP BY mapRoleId");
  Execute(del + "INTERNAL_usermap" + setup);
  Execute("INSERT INTO INTERNAL_usermap (mapUserId, mapOperationKey, mapZoneKey) SELECT mapUserId, 'setup', 'settings' FROM "
          "INTERNAL_usermap" + sources + " GROUP BY mapUserId");
}

}  // namespace

// The order matters: the gift list view of gate 37 selects OriginalPledgeAmount, which gate 36
// adds. The gift views also need the grant, event and reservation keys that earlier sub-steps put
// on donor_gifts.
void FinalizeSchema30(SchemaStep& s) {
  if (s.Gate(33)) UpdateCatalogue();
  if (s.Gate(34)) FileLetters();
  if (s.Gate(35)) AddDonorListViews();
  if (s.Gate(36)) AddOriginalPledgeAmounts();
  if (s.Gate(37)) AddGiftViews();
  if (s.Gate(38)) GrantSetupRight();
}

}  // namespace benivo::modUpgrade
