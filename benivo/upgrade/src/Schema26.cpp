// The step to schema 26: the last-backup setting, the donor list query, empty custom field
// values, the second and third contact columns with the procedures that fill them, the payment
// queries that count gifts of no amount, two saved-list filters, and the tables of mailing field
// definitions and SmartEntry page designs with the three standard designs.
#include <algorithm>
#include <string>
#include <vector>

#include "com/convert.h"
#include "com/late.h"
#include "procedures/accessors.h"
#include "procedures/common.h"
#include "schema/StandardData.h"
#include "upgrade/ContactProcedures.h"
#include "upgrade/SchemaChanges.h"
#include "upgrade/SchemaStep.h"
#include "upgrade/StoredQueries.h"
#include "upgrade/UpgradeSql.h"
#include "upgrade/modUpgrade.h"

namespace benivo::modUpgrade {

using com::Variant;

namespace {

std::string Text(const std::string& s) { return VToSQL(Variant(s), icSTRING); }

// The donor columns of the second and third address, phone and e-mail address: name and size
// (0 for a whole number).
struct ContactColumn {
  std::string name;
  int size;
};

// Builds 34 columns: eleven address columns for "2", the same eleven for "3", then three each for
// Phone2, Phone3, Email2 and Email3. AddContactColumns uses the one list for dropping, adding and
// filling, so a column added here gets all three.
std::vector<ContactColumn> ContactColumns() {
  std::vector<ContactColumn> columns;
  for (const char* n : {"2", "3"})
    for (const auto& [name, size] : std::vector<std::pair<std::string, int>>{
             {"FKAddress", 0}, {"addressName", 50}, {"addresslines", 205}, {"citystate", 105}, {"address#line1", 100},
             {"address#line2", 100}, {"city", 50}, {"state", 50}, {"zip", 50}, {"dpbc", 12}, {"country", 50}}) {
      std::string column = name;
      // A # marks where the number belongs inside a name: "address#line1" becomes "address2line1",
      // while "city", having no mark, becomes "city2".
      const auto mark = column.find('#');
      if (mark == std::string::npos) column += n;
      else column.replace(mark, 1, n);
      columns.push_back({column, size});
    }
  for (const char* kind : {"Phone", "Email"})
    for (const char* n : {"2", "3"}) {
      // Wrapping one side in std::string compares the characters; two plain const char* would
      // compare addresses. The names for Phone and "2" come out as FKPhone2, phoneName2 and
      // phone2.
      const std::string lower = kind == std::string("Phone") ? "phone" : "email";
      columns.push_back({std::string("FK") + kind + n, 0});
      columns.push_back({lower + "Name" + n, 50});
      columns.push_back({lower + n, 100});
    }
  return columns;
}

// Goes through the custom field definitions of donors and then of gifts, and gives fields of types
// 2 and 6 a real value where their column is empty. The column name is built from the field's id,
// so the definitions decide which columns are touched.
void FillEmptyCustomValues() {
  Variant customFields = com::Get(com::Get(com::Get(modQuorvane::GetApplication(), "Modules"), "Provider"), "CustomFields");
  const struct {
    const char* method;
    const char* table;
  } kinds[] = {{"Definitions", "donor_donors"}, {"Definitions2", "donor_gifts"}};
  for (const auto& kind : kinds) {
    // The two methods take different arguments, three for Definitions and two for Definitions2, so
    // they cannot share one call.
    Variant definitions = std::string(kind.method) == "Definitions"
                              ? com::Call(customFields, kind.method, true, std::string(), false)
                              : com::Call(customFields, kind.method, true, false);
    const std::int32_t count = com::Get(definitions, "Count").ToInt32();
    // Items are counted from 1, so the loop includes count itself.
    for (std::int32_t i = 1; i <= count; ++i) {
      Variant field = com::Call(definitions, "Item", i);
      // Hidden fields are passed over, and their columns keep their empty values.
      if (!com::Get(field, "Visible").ToBool()) continue;
      const Variant id = com::Get(field, "id");
      const std::int32_t type = com::Get(field, "FieldType").ToInt32();
      // Type 2 keeps a number in an FKCustom column, where both 0 and Null become 1.
      if (type == 2) {
        const std::string column = NumberedName("FKCustom", id, 0, 1000000);
        Execute(std::string("UPDATE ") + kind.table + " SET " + column + " = 1 WHERE " + column + " = 0 OR " + column +
                " IS NULL");
      } else if (type == 6) {
        // Type 6 keeps text in a Custom column. Just the empty string becomes 'No'; a Null does
        // not match the comparison and stays Null.
        const std::string column = NumberedName("Custom", id, 0, 1000000);
        Execute(std::string("UPDATE ") + kind.table + " SET " + column + " = 'No' WHERE " + column + " = \"\"");
      }
    }
  }
}

void Prepare(SchemaStep& s) {
  if (s.Gate(1)) FixLastBackupSetting();
  if (s.Gate(2))
    Execute("UPDATE donor_lists SET [description] = " +
            Text("The name of the user or person who is responsible for a donor") + " WHERE [key] = " + Text("assignedto"));
  if (s.Gate(3)) ReplaceStoredQuery("vw_donor_list_query_simple", kSchema26);
  if (s.Gate(4)) Execute("ALTER TABLE donor_list_defaultvalues ALTER COLUMN [defaultvalue] MEMO WITH COMPRESSION ");
  if (s.Gate(5)) FillEmptyCustomValues();
  // In the list installed by the step to schema 25 the blank entry comes first, and that step also
  // writes 1 for a payment without a card. Repeating this update does no harm, since it touches
  // nothing but zeros.
  if (s.Gate(6)) Execute("UPDATE donor_gifts_payments SET [creditCardType] = 1 WHERE [creditCardType] = 0");
}

// One pass over the columns drops any earlier copy and collects the two column lists; a single
// ALTER and a single UPDATE then do the rest. For city2 the parts are "city2 nvarchar(50) WITH
// COMPRESSION NOT NULL DEFAULT """ and "city2 = """.
void AddContactColumns() {
  const auto columns = ContactColumns();
  std::string add, reset;
  for (const auto& c : columns) {
    // The drop fails where the column does not exist, and that is ignored. Where it does exist,
    // its contents are lost, which lets the ALTER below start from a table without these names.
    ExecuteIgnoringErrors("ALTER TABLE donor_donors DROP " + c.name);
    add += (add.empty() ? "" : ",") + c.name +
           (c.size ? " nvarchar(" + std::to_string(c.size) + ") WITH COMPRESSION NOT NULL DEFAULT \"\"" : " INT NULL DEFAULT 0");
    reset += (reset.empty() ? "" : ", ") + c.name + (c.size ? " = \"\"" : " = 0");
  }
  Execute("ALTER TABLE donor_donors ADD " + add);
  // A column default serves rows inserted later, so the donors already in the table are given
  // their empty strings and zeros here.
  Execute("UPDATE donor_donors SET " + reset);
}

// The columns come before the procedures, because the procedures fill them.
void ContactInformation(SchemaStep& s) {
  if (s.Gate(7)) AddContactColumns();
  if (s.Gate(8))
    for (const char* n : {"2", "3"}) {
      ExecuteIgnoringErrors(std::string("DROP VIEW sp_donor_contactInfo_update") + n);
      Execute(ContactProcedure(n, false));
    }
  // For "state" the stored statement sets FKstate to ## where FKstate is %%. It is quoted by hand,
  // which works as long as neither key contains an apostrophe. updateQuery2 receives a bare name,
  // not a statement.
  if (s.Gate(9))
    for (const char* key : {"state", "country"}) {
      const std::string column = std::string("FK") + key;
      Execute("UPDATE donor_lists SET updateQuery1='UPDATE donor_ContactInfo_addresses SET " + column + " = ## WHERE " +
              column + "=%%;', updateQuery2='UpdateDonorsContactInformation', updateQuery3='' WHERE key=" + Text(key));
    }
}

void ZeroDollarDonations(SchemaStep& s) {
  if (s.Gate(10))
    for (const char* query :
         {"vw_donor_gift_lastpayment_query", "vw_donor_gift_payment_summary_query", "vw_donor_gift_topgift_query"})
      ReplaceStoredQuery(query, kSchema26);
  // The date expressions are stored as text and not worked out here. They reach from 30 years
  // before the current day to 23:59:59 on the day 30 years after it: one day is added and one
  // second taken off, so that the last day counts in full. The update also changes [filter], so a
  // converted row no longer meets its own WHERE.
  if (s.Gate(11))
    for (const char* parent : {"1002", "1918"})
      Execute("UPDATE donor_saved_lists_filters SET [description] = " + Text("payment date is 'All Dates'") +
              ", [filter] = 'payment-date', [context] = " +
              Text("payment-date:5:DateAdd(\"yyyy\",-30,Date()):DateAdd(\"s\",-1,DateAdd(\"d\",1,DateAdd(\"yyyy\",30,Date())))") +
              " WHERE parent = " + parent + " AND [filter] = 'actual-amount'");
}

void AddMailingDefinitions() {
  // Dropping first lets the CREATE succeed if the table is already there, at the cost of any rows
  // in it.
  ExecuteIgnoringErrors("DROP TABLE donor_list_mailing_definitions");
  Execute("CREATE TABLE donor_list_mailing_definitions (Id IDENTITY(1,1), [Value] MEMO WITH COMPRESSION NOT NULL "
          "DEFAULT \"\", CONSTRAINT PrimaryKey PRIMARY KEY (Id))");
}

// The three standard designs, as a new database has them.
void AddSmartEntryDesigns() { schema::InstallSmartEntryDesigns(DocumentTarget(), com::Now()); }

}  // namespace

bool UpgradeToSchema26(const std::string& startSchema) {
  SchemaStep step(26, startSchema, "Upgrading the database", 300);
  // Gate numbers run through the whole step, not through one function: Prepare holds 1 to 6,
  // ContactInformation 7 to 9, ZeroDollarDonations 10 and 11, and the last two stand here. A new
  // sub-step needs a number of its own.
  return step.Run([](SchemaStep& s) {
    s.Progress("preparing schema 26");
    Prepare(s);
    s.Progress("updating schema for 2nd and 3rd contact information");
    ContactInformation(s);
    s.Progress("updating schema for zero-dollar donations");
    ZeroDollarDonations(s);
    s.Progress("updating schema for mailing SmartFields and Customizable Tables");
    if (s.Gate(12)) AddMailingDefinitions();
    s.Progress("updating schema for SmartEntry page designs");
    if (s.Gate(13)) AddSmartEntryDesigns();
  });
}

}  // namespace benivo::modUpgrade
