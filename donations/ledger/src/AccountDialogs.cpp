// The account and fund dialog controllers' tables: what each hands "dialog-edit-account.htm"
// or "dialog-edit-fund.htm" and reads back.
#include "ledger/DialogController.h"

namespace donations {

namespace {
// Describes the four dialogs as constant data: the properties a controller offers, the values
// handed to the page, and the names read back into properties. Adding and editing share one page,
// so the fixed "action" text, which has no property behind it, tells the page which of the two is
// meant. P covers a property that needs nothing but its name.
DialogProperty P(const char* name) { return DialogProperty{name}; }
}  // namespace

const DialogPlan& AddAccountPlan() {
  // Of the properties only the title and heading are handed over; the account's own fields are
  // just read back.
  static const DialogPlan plan = MethodsAfter(kMethodsLast, DialogPlan{
      "DialogAddAccount", "dialog-edit-account.htm", 0, 0,
      {P("Title"), P("Heading"), P("AccountId"), P("AccountName"), P("AccountType"), P("Visible")},
      {{"title", "Title", "Title"}, {"heading", "Heading", "Heading"}, {"action", nullptr, "Action", true, false, "add"}},
      {{"AccountId", "AccountId"}, {"AccountName", "AccountName"}, {"AccountType", "AccountType"}, {"Visible", "Visible"}}});
  return plan;
}

const DialogPlan& EditAccountPlan() {
  // Unlike the add plan, this one hands over the current id, name and type, and ListId travels
  // both ways so the answer can be matched to its list entry.
  static const DialogPlan plan = MethodsAfter(kMethodsLast, DialogPlan{
      "DialogEditAccount", "dialog-edit-account.htm", 0, 0,
      {P("Title"), P("Heading"), P("ListId"), P("AccountId"), P("AccountName"), P("AccountType"), P("Visible")},
      {{"title", "Title", "Title"},
       {"heading", "Heading", "Heading"},
       {"listid", "ListId", "ListId", true},
       {"accountid", "AccountId", "AccountId", true},
       {"accountname", "AccountName", "AccountName", true},
       {"accounttype", "AccountType", "AccountType", true},
       {"action", nullptr, "Action", true, false, "edit"}},
      {{"listid", "ListId"}, {"AccountId", "AccountId"}, {"AccountName", "AccountName"}, {"AccountType", "AccountType"}}});
  return plan;
}

const DialogPlan& AddFundPlan() {
  // Index is spelled out instead of using P because it starts as a 16-bit -1 when the caller sets
  // none. List, Position and Index go to the page but are not read back, while FundAccts goes both
  // ways.
  static const DialogPlan plan = MethodsAfter(kMethodsLast, DialogPlan{
      "DialogAddFund", "dialog-edit-fund.htm", 0, 0,
      {P("Title"), P("Heading"), P("FundName"), P("Class"), P("FundDesc"), P("FundAccts"), P("Visible"), P("List"),
       P("Position"), DialogProperty{"Index", PropKind::Any, com::Variant(std::int16_t{-1})}},
      {{"title", "Title", "Title"},
       {"heading", "Heading", "Heading"},
       {"FundAccts", "FundAccts", nullptr, false, true},
       {"List", "List", nullptr, false, true},
       {"position", "Position", "Position", true},
       {"Index", "Index", "Index", true},
       {"action", nullptr, "Action", true, false, "add"}},
      {{"FundName", "FundName"}, {"Class", "Class"}, {"FundAccts", "FundAccts"}, {"Visible", "Visible"}}});
  return plan;
}

const DialogPlan& EditFundPlan() {
  // Here Index has no starting value of its own, unlike in the add plan. ListId, FundName, Class,
  // FundAccts and Visible are handed over and read back, so a new editable field needs an entry in
  // all three lists.
  static const DialogPlan plan = MethodsAfter(kMethodsLast, DialogPlan{
      "DialogEditFund", "dialog-edit-fund.htm", 0, 0,
      {P("Title"), P("Heading"), P("ListId"), P("FundName"), P("Class"), P("FundAccts"), P("Visible"), P("List"),
       P("Position"), P("Index")},
      {{"title", "Title", "Title"},
       {"heading", "Heading", "Heading"},
       {"listid", "ListId", "ListId"},
       {"FundAccts", "FundAccts", nullptr, false, true},
       {"fundname", "FundName", "FundName", true},
       {"class", "Class", "Class", true},
       {"visible", "Visible", "Visible", true},
       {"List", "List", nullptr, false, true},
       {"position", "Position", "Position", true},
       {"Index", "Index", "Index", true},
       {"action", nullptr, "Action", true, false, "edit"}},
      {{"ListId", "ListId"}, {"FundName", "FundName"}, {"Class", "Class"}, {"FundAccts", "FundAccts"}, {"Visible", "Visible"}}});
  return plan;
}

}  // namespace donations
