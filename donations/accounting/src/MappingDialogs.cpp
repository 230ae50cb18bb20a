#include "accounting/MappingDialogs.h"

#include "Shared.h"

namespace donations::accounting {

namespace {

DialogProperty P(const char* name) { return DialogProperty{name}; }

constexpr std::int32_t kHeight = 575, kWidth = 675;

// The open page's title and heading, then the lists by reference (the page edits the caller's).
std::vector<DialogInput> Inputs(std::initializer_list<std::pair<const char*, const char*>> lists) {
  std::vector<DialogInput> inputs{{"title", "Title", "Title"}, {"heading", "Heading", "Heading"}};
  for (const auto& [key, property] : lists) inputs.push_back({key, property, property, false, true});
  return inputs;
}

// The mapping and import dialogs load under the restore point "subdialog" when given no cookie.
DialogPlan Subdialog(DialogPlan plan) {
  plan.loadCookie = "subdialog";
  return plan;
}

}  // namespace

const DialogPlan& MapAccountsToQBPlan() {
  static const DialogPlan plan = Subdialog(MethodsAfter(kMethodsLast, DialogPlan{
      "DialogMapAccountsToQB", "dialog-map-accountsto-QB.htm", kHeight, kWidth,
      {P("Title"), P("Heading"), P("UnmappedAccounts"), P("MappedAccounts")},
      Inputs({{"unmappedaccounts", "UnmappedAccounts"}, {"mappedaccounts", "MappedAccounts"}}),
      {},
      [](DialogController& c) {
        // The export reports a failed test itself and answers empty: the instructions come
        // first. A failure to reach it goes to the caller of Create or Load.
        const bool done =
            com::Call(com::Get(host::Module("Donation"), "QBManage"), "IsFirstTimeQBMappingCompleted").ToBool();
        if (!done) c.Template().SetContentFile("dialog-mapto-QB-instructions.htm");
      },
      nullptr,
      false}));
  return plan;
}

const DialogPlan& AddQBAccountsPlan() {
  static const DialogPlan plan = Subdialog(MethodsAfter(kMethodsLast, DialogPlan{"DialogAddQBAccounts", "dialog-add-QB-accounts.htm", kHeight, kWidth,
                               {P("Title"), P("Heading"), P("AccountsToImport")},
                               Inputs({{"accountstoimport", "AccountsToImport"}}), {}, nullptr, nullptr, false}));
  return plan;
}

const DialogPlan& MapClassesToQBPlan() {
  static const DialogPlan plan = Subdialog(MethodsAfter(kMethodsLast, DialogPlan{"DialogMapClassesToQB", "dialog-map-classesto-QB.htm", kHeight, kWidth,
                               {P("Title"), P("Heading"), P("UnmappedClasses"), P("MappedClasses")},
                               Inputs({{"unmappedclasses", "UnmappedClasses"}, {"mappedclasses", "MappedClasses"}}),
                               {}, nullptr, nullptr, false}));
  return plan;
}

const DialogPlan& AddQBClassesPlan() {
  static const DialogPlan plan = Subdialog(MethodsAfter(kMethodsLast, DialogPlan{"DialogAddQBClasses", "dialog-add-QB-classes.htm", kHeight, kWidth,
                               {P("Title"), P("Heading"), P("ClassesToImport")},
                               Inputs({{"classestoimport", "ClassesToImport"}}), {}, nullptr, nullptr, false}));
  return plan;
}

}  // namespace donations::accounting
