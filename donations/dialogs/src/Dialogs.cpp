// The donations dialog facade: the key table with NewDialog, and the members that open a page
// of the module directly. Controllers of the ledger, the payments, the recurring profiles and
// this folder are made here; the accounting-export dialogs belong to a part of the module that
// registers them by ProgID ("Donations.<class>"), and until it does their keys answer that the
// dialog is not available.
#include "dialogs/Dialogs.h"

#include <iterator>
#include "modkit/UserModule.h"

#include "com/error.h"
#include "com/late.h"
#include "com/registry.h"
#include "com/strings.h"
#include "dialogs/DonationDialogs.h"
#include "ledger/DialogController.h"
#include "ledger/Host.h"
#include "payments/PaymentDialogs.h"
#include "procedures/accessors.h"
#include "procedures/text.h"
#include "recurring/RecurringDialogs.h"

namespace donations {

using com::Variant;

namespace {

// Answers a dialog key with a new controller, and runs the module's pages itself for the other
// members. Those members follow one pattern: put the inputs on the host dialog's clipboard, wait
// in OpenPage, take the answer, then clear what was stored. The clipboard belongs to the host and
// is shared, so the order counts: results lying on it must be read before ClearClipboard, while
// ReturnValue is a property of the dialog itself and is also read afterwards. Nothing is cached
// here; each access goes through host::App() again.
template <class T>
com::ComPtr<com::IDispatch> Make() {
  // Every instantiation has the same signature, so one column of the key table can hold the makers
  // of unrelated controller classes.
  return com::ComPtr<com::IDispatch>(com::MakeObject<T>());
}

// Keys must be written in lower case without outer blanks, because NewDialog lowers and trims the
// caller's key and then compares exactly: a row spelled "AddFund" would never match. The class
// name serves the ProgID and the error text; a row with a maker never uses it. Two keys may share
// a class, as the donation and pledge details do.
const DialogKeyRow kKeys[] = {
    {"selecthonorariumlist", "DialogSelectHonorList", Make<DialogSelectHonorList>},
    {"transferdonations", "DialogTransferDonation", Make<DialogTransferDonation>},
    {"addfund", "DialogAddFund", Make<DialogAddFund>},
    {"editfund", "DialogEditFund", Make<DialogEditFund>},
    {"addaccount", "DialogAddAccount", Make<DialogAddAccount>},
    {"editaccount", "DialogEditAccount", Make<DialogEditAccount>},
    {"editpaymentfunds", "DialogEditPaymentFunds", Make<DialogEditPaymentFunds>},
    {"edithonorarium", "DialogEditHonorarium", Make<DialogEditHonorarium>},
    {"editpaymenttype", "DialogEditPaymentType", Make<DialogEditPaymentType>},
    {"editcampaign", "DialogEditCampaign", Make<DialogEditCampaign>},
    {"editmatch", "DialogEditMatch", Make<DialogEditMatch>},
    {"deletematch", "DialogDeleteMatch", Make<DialogDeleteMatch>},
    {"mapaccountstoqb", "DialogMapAccountsToQB", nullptr},
    {"addqbaccounts", "DialogAddQBAccounts", nullptr},
    {"mapclassestoqb", "DialogMapClassesToQB", nullptr},
    {"addqbclasses", "DialogAddQBClasses", nullptr},
    {"receiptmailing", "DialogReceiptMailing", Make<DialogReceiptMailing>},
    {"clearreceipt", "DialogClearReceipt", Make<DialogClearReceipt>},
    {"changereceipt", "DialogChangeReceipt", Make<DialogChangeReceipt>},
    {"editpaymentcredit", "DialogEditPaymentCredit", Make<DialogEditPaymentCredit>},
    {"confirmpaymentcredit", "DialogConfirmPayCredit", Make<DialogConfirmPayCredit>},
    {"donorgiftsmailing", "DialogDonorGiftsMailing", Make<DialogDonorGiftsMailing>},
    {"editrecurringprofile", "DialogEditRecurring", Make<DialogEditRecurring>},
    {"frontstreamedittransaction", "DialogFGEditTransaction", Make<DialogFGEditTransaction>},
    {"selectrecurringprofile", "DialogSelectRecurring", Make<DialogSelectRecurring>},
    {"deleterecurringprofile", "DialogDeleteRecurring", Make<DialogDeleteRecurring>},
    {"customizerecurringprofiledetails", "DialogCustRecurringDtl", Make<DialogCustRecurringDtl>},
    {"customizedonationdetails", "DialogCustDonationDtl", Make<DialogCustDonationDtl>},
    {"customizepledgedetails", "DialogCustDonationDtl", Make<DialogCustDonationDtl>},
};

constexpr std::int32_t kUiModule = 1;
// The answer of PromptForChanges when its page closes without setting a return value; the same
// number as vbAbort.
constexpr std::int32_t kRetAbort = 3;

Variant Shell() { return com::Get(host::App(), "Shell"); }
Variant HostDialog() { return com::Get(Shell(), "Dialog"); }
Variant Clipboard() { return com::Get(HostDialog(), "ClipBoard"); }

// Deref first, so that a by-reference argument from an automation caller reaches the clipboard as
// the value it refers to.
void Store(const std::string& key, const Variant& value) { com::Put(Clipboard(), "Value", key, value.Deref()); }
// An object by reference, so the page edits the caller's own; anything else as a value.
void StoreRef(const std::string& key, const Variant& value) {
  // Automation tells assigning a value from assigning an object reference (Let and Set in Visual
  // Basic); a plain Put of an object may be taken as its default value, so objects need PutRef.
  if (value.Deref().IsObject()) com::PutRef(Clipboard(), "Value", key, value.Deref());
  else Store(key, value);
}
Variant Read(const std::string& key) { return com::Get(Clipboard(), "Value", key); }
void ClearClipboard() { com::Call(HostDialog(), "ClearClipboard"); }
Variant ReturnValue() { return com::Get(HostDialog(), "ReturnValue"); }

// Opens a page of this module modally; without a size the host chooses it.
void OpenPage(const std::string& page, const std::string& title, std::int32_t width = 0, std::int32_t height = 0) {
  // The context is fetched for each page, and a missing one raises 91 here, before any call is
  // made on it.
  auto context = benivo::modQuorvane::GetModuleContext();
  if (!context) com::Raise(91, "Dialogs", "The donations module has no context yet.");
  // The width alone decides: with a width of 0 a height passed along is ignored, and the call
  // leaves out both arguments instead of sending zeros.
  if (width) com::Call(context, "LoadDialog", kUiModule, page, title, width, height);
  else com::Call(context, "LoadDialog", kUiModule, page, title);
}

// Empty and Null answer False; any other value by the automation rules.
bool AsBoolean(const Variant& value) {
  const Variant& v = value.Deref();
  if (v.IsEmpty() || v.IsNull()) return false;
  return v.ToBool();
}

// Only an argument the caller left out counts as not given. Empty, Null and an empty text are
// given values, so TextOr does not replace them with its fallback.
bool Given(const Variant& v) { return !v.Deref().IsMissing(); }
std::string TextOr(const Variant& v, const char* fallback) { return Given(v) ? v.Deref().ToDisplayString() : fallback; }

// A settings page a caller names must be a page of this module: a plain file name, never a
// path out of the module's folder, an address or a query.
bool IsModulePageName(const std::string& page) { return modkit::IsModulePageFile(page); }

}  // namespace

const DialogKeyRow* DialogKeyTable(std::size_t& count) {
  // The count comes from the array itself, so adding a row needs no second change. The returned
  // rows have static storage and stay valid for the whole run.
  count = std::size(kKeys);
  return kKeys;
}

Variant Dialogs::NewDialog(Variant& DialogClass) {
  const Variant& given = DialogClass.Deref();
  std::string key;
  // Missing, Empty and Null leave the key empty; no row has an empty key, so they end in the same
  // report as an unknown key.
  if (!given.IsMissing() && !given.IsEmpty() && !given.IsNull()) key = given.ToDisplayString();
  // " EditFund " becomes "editfund" and finds its row; the error text below shows the key in this
  // form too.
  key = benivo::TrimBlanks(com::ToLower(key));
  for (const auto& row : kKeys) {
    if (key != row.key) continue;
    // Each call makes a new controller, so two callers with the same key share no properties.
    if (row.make) return Variant(row.make());
    const std::string progId = "Donations." + std::string(row.className);
    // Looked up at call time, so a class registered after start is found without a change to the
    // table.
    if (com::ClassRegistry::Instance().IsRegistered(progId)) return Variant(com::CreateObject(progId));
    // A known key without a class raises an error, whereas an unknown key is reported through the
    // shell and answers Nothing. Callers must be ready for both.
    com::Raise(kErrorCode, std::string(ErrorSource()),
               "The dialog \"" + key + "\" (" + row.className + ") is not available in this version.");
  }
  com::Call(Shell(), "ErrorUnexpected", std::string("A valid dialog key must be provided."));
  return Variant::Nothing();
}

Variant Dialogs::PromptForChanges(const Variant& Message, const Variant& Title, const Variant& Height) {
  const std::string message = TextOr(Message, "Do you want to save your changes?");
  const std::string title = TextOr(Title, "Save Changes");
  // A given height passes through text and back to a number, so 150 and "150" both open the page
  // 150 high; an omitted one gives 120.
  const Variant height(TextOr(Height, "120"));
  Store("message", Variant(message));
  Store("title", Variant(title));
  OpenPage("dialog-prompt-for-changes.htm", title, 330, height.ToInt32());
  // Blanks just the two entries set above instead of clearing the clipboard, so other entries on
  // it outlast the prompt.
  Store("message", Variant());
  Store("title", Variant());
  Variant answer = ReturnValue();
  // Tells a page closed without an answer from one that answered False: the first gives 3, the
  // second passes through unchanged.
  return answer.IsEmpty() ? Variant(kRetAbort) : answer;
}

bool Dialogs::ExportLedger(const Variant& LedgerList, const Variant& Title) {
  Store("title", Title);
  // By reference, so the page works on the caller's own list object.
  StoreRef("LedgerList", LedgerList);
  OpenPage("dialog-ledger-export1.htm", Title.Deref().ToDisplayString());
  ClearClipboard();
  return AsBoolean(ReturnValue());
}

bool Dialogs::PostTransactions(const Variant& DateFrom, const Variant& DateTo, const Variant& Title,
                               const Variant& BatchID) {
  Store("title", Title);
  Store("DateFrom", DateFrom);
  Store("DateTo", DateTo);
  std::string page = "dialog-post-transactions-options.htm";
  // A batch id selects the second page and is stored only then. An Empty or Null batch id still
  // counts as given; leaving the argument out is what opens the options page.
  if (Given(BatchID)) {
    Store("BatchId", BatchID);
    page = "dialog-post-transactions2.htm";
  }
  OpenPage(page, "Post Transactions", 550, 500);
  ClearClipboard();
  return AsBoolean(ReturnValue());
}

Variant Dialogs::CustomizeSettings(Variant& Settings, const Variant& Title, const Variant& PageHint,
                                   const Variant& customPage) {
  const std::string page = TextOr(customPage, "dialog-settings-customize.htm");
  // Checked before anything is stored, so a refused name leaves the clipboard as it was and opens
  // no page. The default page name takes the same check.
  if (!IsModulePageName(page))
    com::Raise(kErrorCode, std::string(ErrorSource()), "The settings page \"" + page + "\" is not a page of this module.");
  StoreRef("settings", Settings);
  Store("page-hint", PageHint);  // as given, an omitted hint too (a page reads it as no hint)
  OpenPage(page, TextOr(Title, "Customize Settings"), 550, 350);
  ClearClipboard();
  return ReturnValue();
}

namespace {
// Add and edit open the same page; "action" and the index tell it which of the two is meant. The
// list goes by reference, the rest as values.
void StoreCampaignField(const Variant& title, const Variant& table, const Variant& list, const Variant& index,
                        const Variant& position, const char* action) {
  Store("fieldname", title);
  Store("fieldtable", table);
  StoreRef("list", list);
  Store("index", index);
  Store("position", position);
  Store("action", Variant(action));
}
}  // namespace

bool Dialogs::AddCampaignField(Variant& Name, Variant& Goal, Variant& BudgetedExpenses, Variant& ActualExpenses,
                               Variant& Visible, const Variant& Title, const Variant& Table, Variant& List,
                               const Variant& Position) {
  // An added field has no place in the list yet, so the index is -1. The five field values are
  // results only: what the caller holds in them is not sent to the page.
  StoreCampaignField(Title, Table, List, Variant(std::int32_t{-1}), Position, "add");
  OpenPage("dialog-edit-campaign.htm", "Add " + Title.Deref().ToDisplayString(), 600, 275);
  const Variant answer = ReturnValue();
  // The caller's variables are written only on a true answer; after a cancel they keep what they
  // held. The reads must come before ClearClipboard, which would take the results away.
  if (AsBoolean(answer)) {
    // Assigning through Deref writes into the variable the caller passed by reference instead of
    // replacing the reference.
    Name.Deref() = Read("name");
    Goal.Deref() = Read("goal");
    BudgetedExpenses.Deref() = Read("budgetedexpenses");
    ActualExpenses.Deref() = Read("actualexpenses");
    Visible.Deref() = Read("visible");
  }
  ClearClipboard();
  return AsBoolean(answer);
}

bool Dialogs::EditCampaignField(Variant& Name, Variant& Goal, Variant& BudgetedExpenses, Variant& ActualExpenses,
                                Variant& Visible, const Variant& Title, const Variant& Table, Variant& List,
                                const Variant& Index, const Variant& Position) {
  StoreCampaignField(Title, Table, List, Index, Position, "edit");
  // Unlike adding, editing sends the current values first, so the page can show them.
  Store("name", Name);
  Store("goal", Goal);
  Store("budgetedexpenses", BudgetedExpenses);
  Store("actualexpenses", ActualExpenses);
  Store("visible", Visible);
  OpenPage("dialog-edit-campaign.htm", "Edit " + Title.Deref().ToDisplayString(), 600, 275);
  // Kept in a local, so the test that guards the write-back and the result returned below rest on
  // one and the same answer.
  const Variant answer = ReturnValue();
  if (AsBoolean(answer)) {
    Name.Deref() = Read("name");
    Goal.Deref() = Read("Goal");
    BudgetedExpenses.Deref() = Read("BudgetedExpenses");
    ActualExpenses.Deref() = Read("ActualExpenses");
    Visible.Deref() = Read("visible");
  }
  ClearClipboard();
  return AsBoolean(answer);
}

const com::DispatchTable& Dialogs::Table() const {
  // Built once, on the first call, and shared by all instances. Automation callers find the
  // members by these names, so renaming one here breaks them even though the C++ still compiles.
  static const auto t = com::DispatchTable::Build<Dialogs>("Dialogs")
                            .Method("NewDialog", &Dialogs::NewDialog)
                            .Method("PromptForChanges", &Dialogs::PromptForChanges)
                            .Method("ExportLedger", &Dialogs::ExportLedger)
                            .Method("PostTransactions", &Dialogs::PostTransactions)
                            .Method("CustomizeSettings", &Dialogs::CustomizeSettings)
                            .Method("AddCampaignField", &Dialogs::AddCampaignField)
                            .Method("EditCampaignField", &Dialogs::EditCampaignField)
                            .Done();
  return t;
}

}  // namespace donations
