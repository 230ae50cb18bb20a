// The step to schema 25: two one-time repairs, the suffix and credit card code lists with their
// registrations, the payments' card codes turned into ids of the new list, and users' full names
// made unique.
#include <string>

#include "com/late.h"
#include "procedures/accessors.h"
#include "procedures/common.h"
#include "procedures/text.h"
#include "upgrade/SchemaChanges.h"
#include "upgrade/SchemaStep.h"
#include "upgrade/UpgradeSql.h"
#include "upgrade/modUpgrade.h"

namespace benivo::modUpgrade {

using com::Variant;

namespace {

// The result supplies its own quotes, so callers join it straight after an equals sign or a comma.
std::string Text(const std::string& s) { return VToSQL(Variant(s), icSTRING); }

void PrepareSchema25() {
  RunOnce("fix_donor_lists_contact_type_update_query", [] {
    // The text stored here is itself a statement, kept in the contacttype row and not run at this
    // point. ## stands where the new value goes and %% where the value being replaced goes.
    Execute("UPDATE donor_lists SET updateQuery1 = " +
            Text("UPDATE donor_donors SET FKcontactType = ## WHERE FKcontactType=%%;") + " WHERE [key] = " +
            Text("contacttype"));
  });
  // A gift with donorId 7 and FKcreditId 9 gets FKcreditId 7. Where either column is Null the
  // comparison is not true, so the row keeps what it has.
  RunOnce("fix_donations_creditid_mismatch",
       [] { Execute("UPDATE donor_gifts SET FKcreditId=donorid WHERE FKcreditId<>donorId"); });
}

void AddSuffixes() {
  InstallCodeList("donor_list_suffixes", {{"", true, 1}, {"Jr.", false, 2}, {"Sr.", false, 3}}, "suffix",
                  ListRegistrationInsert("Suffixes", "suffix", "Donor Suffixes (e.g. Jr., Sr.)", "donor_list_suffixes", nullptr));
}

void ConvertCreditCards() {
  // The update further down writes 1, 5 and 6. Those are the places of the blank entry, Visa and
  // Master Card in this list counted from 1, not their third numbers, so the order of the entries
  // and that update have to stay in step.
  InstallCodeList("donor_list_creditcards",
                  {{"", true, 1},
                   {"American Express", false, 4},
                   {"Discover", false, 5},
                   {"Other", false, 6},
                   {"Visa", false, 2},
                   {"Master Card", false, 3}},
                  "creditcards",
                  ListRegistrationInsert("Credit Card Types", "creditcard", "Credit Card Types (e.g. Visa, Master Card)",
                               "donor_list_creditcards",
                               "UPDATE donor_gifts_payments SET creditCardType = ## WHERE creditCardType=%%;"));
  Variant payments = com::Get(
      com::Get(com::Get(com::Get(modQuorvane::GetApplication(), "Modules"), "Donation"), "Donations"), "Payments");
  // The subtypes whose payments carry card fields; ids are whole numbers read from the table.
  std::string cardTypes;
  Variant rs = com::Call(Document(), "GetDataSet", std::string("SELECT [id], [fields] FROM donor_list_gifts_payment_subtype"));
  // Without a usable recordset cardTypes stays empty, and the conversion takes the branch that
  // ignores the payment type.
  if (rs.IsObject() && !rs.IsNothing()) {
    for (; !com::Get(rs, "EOF").ToBool(); com::Call(rs, "MoveNext")) {
      const Variant fields(ValueText(com::Get(com::Call(rs, "Fields", std::string("fields")), "Value")));
      // The comma goes in front of each id but the first, so ids 2 and 5 give "2,5", ready to
      // stand inside IN( ).
      if (com::Call(payments, "AreFieldsInFieldString", fields, std::int32_t{3}).ToBool())
        cardTypes += (cardTypes.empty() ? "" : ",") +
                     std::to_string(com::Get(com::Call(rs, "Fields", std::string("id")), "Value").ToInt32());
    }
    com::Call(rs, "Close");
  }
  // An empty list would make IN(), which is not valid SQL, hence the second form. With "2,5", code
  // 0 becomes 5 for payment type 2 and 1 for payment type 3, code 1 becomes 6, and code 4 stays.
  // One statement tests the old value throughout; split in two, a fresh 1 could be turned into 6.
  // For the same reason the conversion must not run twice over the same payments.
  if (!cardTypes.empty())
    Execute("UPDATE donor_gifts_payments SET creditCardType = IIf(paymentType NOT IN(" + cardTypes +
            ") And creditCardType=0,1,IIf(paymentType IN(" + cardTypes +
            ") And creditCardType=0,5,IIf(creditCardType=1,6,creditCardType)))");
  else
    Execute("UPDATE donor_gifts_payments SET creditCardType = IIf(creditCardType=0,1,IIf(creditCardType=1,6,creditCardType))");
}

void MakeUserNamesUnique() {
  // Duplicates have to go first, because a unique index cannot be created while two users share a
  // full name.
  RenameDuplicates({"INTERNAL_users", "fullname", "userid", "active", 80, "fullName"});
  // The index may not exist yet, so a failed drop is ignored; the create that follows runs through
  // the plain Execute.
  ExecuteIgnoringErrors("DROP INDEX [idx_fullname] ON INTERNAL_users");
  Execute("CREATE UNIQUE INDEX idx_fullname ON INTERNAL_users ([fullname])");
}

}  // namespace

bool UpgradeToSchema25(const std::string& startSchema) {
  SchemaStep step(25, startSchema, "Upgrading the database", 200);
  // Progress is reported whether or not the gate after it lets the work run.
  return step.Run([](SchemaStep& s) {
    s.Progress("preparing schema 25");
    if (s.Gate(1)) PrepareSchema25();
    s.Progress("add donor suffixes table");
    if (s.Gate(2)) AddSuffixes();
    s.Progress("conversion of credit card types");
    if (s.Gate(3)) ConvertCreditCards();
    s.Progress("remove duplicate users");
    if (s.Gate(4)) MakeUserNamesUnique();
  });
}

}  // namespace benivo::modUpgrade
