// The campaign code table and the gift sources (see Campaigns.h).
#include "lists/Campaigns.h"

#include <vector>

#include "ado/row_reader.h"
#include "com/convert.h"
#include "com/error.h"
#include "com/safearray.h"
#include "ledger/Host.h"
#include "procedures/common.h"
#include "procedures/text.h"

namespace donations {

namespace {

constexpr std::int32_t kCode = 1717;

// Every value that comes from a caller goes into a statement through this helper; `kind` picks the
// literal form (text, number, boolean), so it must match the column's type. Ids are integers and
// go in through Num.
std::string Lit(const com::Variant& v, std::int32_t kind) { return benivo::modCommon::VToSQL(v, kind); }
std::string Num(std::int32_t n) { return std::to_string(n); }

// Raises unless the user has the right. Save and Delete call it before anything else, so a refused
// user causes no query; List and GiftSources do not call it.
void RequireChange(const char* member) {
  if (!host::IsAllowed("settings/customize"))
    com::Raise(kCode, member, "Based on your current security settings, you are not authorized to change campaigns.");
}

// An amount as money: empty is 0, anything else must be a number of at least 0.
com::Currency Amount(const com::Variant& v, const char* what) {
  // A string of blanks counts as empty too: "  " gives 0 and never reaches the conversion, which
  // could refuse it.
  if (!host::Present(v) || (v.IsString() && benivo::TrimBlanks(v.RawString()).empty())) return com::Currency{0};
  com::Currency c{0};
  try {
    // A failed conversion is raised again with a message that names the field through `what`, so
    // the user learns which of the three amounts to correct.
    c = v.ToCurrency();
  } catch (const com::ComError&) {
    com::Raise(kCode, "Save", std::string("Type the ") + what + " as an amount, for example 1000.00.");
  }
  if (c.scaled < 0) com::Raise(kCode, "Save", std::string("The ") + what + " cannot be below zero.");
  return c;
}

}  // namespace

com::Variant Campaigns::List() {
  std::vector<com::Variant> values;
  // The column order here is the order of the six values in the flat array, and the code below
  // reads by position: a changed SELECT needs the loop and kCampaignColumns changed with it.
  ado::RowReader rows(host::Query(
      "SELECT id, [value], goal, budgetedexpenses, actualexpenses, visible FROM donor_campaigns ORDER BY [order], [value]"));
  for (; !rows.AtEnd(); rows.MoveNext()) {
    values.emplace_back(rows.Value(0).ToInt32());
    values.emplace_back(host::Present(rows.Value(1)) ? rows.Value(1).ToString() : std::string());
    // Goal, budgeted and actual expenses. A null adds 0 instead of being skipped, since each row
    // must add exactly six values: row r starts at index 6 * r.
    for (int i = 2; i <= 4; ++i)
      values.emplace_back(host::Present(rows.Value(i)) ? rows.Value(i).ToCurrency() : com::Currency{0});
    values.emplace_back(host::Present(rows.Value(5)) && rows.Value(5).ToBool());
  }
  return com::Variant(com::SafeArray::FromVector(std::move(values)));
}

std::int32_t Campaigns::Save(std::int32_t id, const std::string& name, const com::Variant& goal,
                             const com::Variant& budgeted, const com::Variant& actual, bool visible) {
  RequireChange("Save");
  const std::string trimmed = benivo::TrimBlanks(name);
  if (trimmed.empty()) com::Raise(kCode, "Save", "Please enter a name for the campaign.");
  // All three amounts are checked before the first query, so a bad one stops the save with nothing
  // written.
  const com::Currency g = Amount(goal, "goal"), b = Amount(budgeted, "budgeted expenses"), a = Amount(actual, "actual expenses");
  {
    // The campaign's own row is left out, so saving campaign 7 under its unchanged name finds no
    // duplicate. The trimmed name is both compared and stored.
    ado::RowReader rows(host::Query("SELECT id FROM donor_campaigns WHERE [value] = " + Lit(com::Variant(trimmed), benivo::icSTRING) +
                                    " AND id <> " + Num(id)));
    if (!rows.AtEnd())
      com::Raise(kCode, "Save", "A campaign named '" + trimmed + "' already exists; give this campaign another name.");
  }
  // In the column order of the INSERT below. The UPDATE spells out its own pairs, so a new column
  // goes in both.
  const std::string values = Lit(com::Variant(trimmed), benivo::icSTRING) + ", " + Lit(com::Variant(g), benivo::icNUMBER) +
                             ", " + Lit(com::Variant(b), benivo::icNUMBER) + ", " + Lit(com::Variant(a), benivo::icNUMBER) +
                             ", " + Lit(com::Variant(visible), benivo::icBOOLEAN);
  if (id == 0) {
    host::Execute("INSERT INTO donor_campaigns ([value], goal, budgetedexpenses, actualexpenses, visible) VALUES (" + values + ")");
    // Read straight after the INSERT, before another statement can change the last identity.
    return host::LastIdentity().ToInt32();
  }
  host::Execute("UPDATE donor_campaigns SET [value] = " + Lit(com::Variant(trimmed), benivo::icSTRING) +
                ", goal = " + Lit(com::Variant(g), benivo::icNUMBER) + ", budgetedexpenses = " +
                Lit(com::Variant(b), benivo::icNUMBER) + ", actualexpenses = " + Lit(com::Variant(a), benivo::icNUMBER) +
                ", visible = " + Lit(com::Variant(visible), benivo::icBOOLEAN) + " WHERE id = " + Num(id));
  return id;
}

void Campaigns::Delete(std::int32_t id) {
  RequireChange("Delete");
  // Both tables are checked before the DELETE; the first row found in either raises and leaves the
  // campaign in place.
  for (const char* sql : {"SELECT Id FROM donor_gifts WHERE FKCampaign = ",
                          "SELECT Id FROM donor_recurring_donation_profiles WHERE FKCampaign = "}) {
    ado::RowReader rows(host::Query(sql + Num(id)));
    if (!rows.AtEnd())
      com::Raise(kCode, "Delete", "The campaign is used by gifts or recurring profiles and cannot be removed; hide it instead.");
  }
  host::Execute("DELETE FROM donor_campaigns WHERE id = " + Num(id));
}

com::Variant Campaigns::GiftSources(const std::optional<bool>& includeHidden) {
  std::vector<com::Variant> values;
  // An omitted argument means visible sources only. Comparing with 0 accepts true stored as -1 or
  // 1; a null `visible` fails the condition, so that source is left out as well.
  ado::RowReader rows(host::Query(std::string("SELECT id, [value] FROM donor_list_gifts_sources") +
                                  (includeHidden.value_or(false) ? "" : " WHERE NOT visible = 0") + " ORDER BY [order], [value]"));
  for (; !rows.AtEnd(); rows.MoveNext()) {
    values.emplace_back(rows.Value(0).ToInt32());
    values.emplace_back(host::Present(rows.Value(1)) ? rows.Value(1).ToString() : std::string());
  }
  return com::Variant(com::SafeArray::FromVector(std::move(values)));
}

const com::DispatchTable& Campaigns::Table() const {
  static const auto table = com::DispatchTable::Build<Campaigns>("Campaigns")
                                .Method("List", &Campaigns::List)
                                .Method("Save", &Campaigns::Save)
                                .Method("Delete", &Campaigns::Delete)
                                .Method("GiftSources", &Campaigns::GiftSources)
                                .Done();
  return table;
}

}  // namespace donations
