// The add-in's tests' host: the volunteers data's test host (a real document of this build's
// back end, the real managers on a scripted services object whose dialogs are recorded) with the
// add-in's own workflow object and host-event entry, the shell's navigations and prompts
// recorded, and the donors module's page model scripted with the three tabs.
#pragma once

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "addin/Handler.h"
#include "addin/Workflow.h"
#include "com/collection.h"
#include "com/enum.h"
#include "com/late.h"
#include "script/ScriptControl.h"
#include "testing/page_scripts.h"
#include "volunteers_fixture.h"

namespace volunteers::testing {

using com::Variant;

class AddinDb : public VolunteersDb {
 protected:
  void SetUp() override {
    VolunteersDb::SetUp();
    app->Child("Modules")->Child("volunteer")->On("Objects", [this](std::span<Variant> a) {
      return com::EqualsNoCase(a[0].Deref().ToString(), "Workflow") ? Variant(workflow.get()) : Variant(services.get());
    });
    auto shell = app->Child("Shell");
    shell->On("Navigate", [this](std::span<Variant> a) {
      navigated.push_back(a[0].Deref().ToString());
      return Variant();
    });
    shell->On("MsgPrompt", [this](std::span<Variant> a) {
      prompts.push_back(a[2].Deref().ToString() + ": " + a[0].Deref().ToString());
      return Variant(promptAnswer);
    });
    shell->On("DoEvents", [](std::span<Variant>) { return Variant(); });
    // The donors module's donor: its display name from the table (none for a missing donor).
    app->Child("Modules")->Child("donor")->Child("DonorManage")->On("GetDonor", [this](std::span<Variant> a) {
      const std::string id = std::to_string(a[0].Deref().ToInt32());
      if (Text("SELECT COUNT(*) FROM donor_donors WHERE id = " + id) == "0") return Variant::Nothing();
      auto d = com::MakeObject<Fake>("Donor");
      d->Set("Display", Variant(Text("SELECT Display FROM donor_donors WHERE id = " + id)));
      return Variant(static_cast<com::IDispatch*>(d.get()));
    });
    // The donors module's page model: the donor shown and its three tabs, each with sections.
    page->On("GetNewSection", [](std::span<Variant>) {
      auto s = com::MakeObject<Fake>("Section");
      s->Set("Rows", Variant(com::MakeObject<com::Collection>().get()));
      return Variant(s.get());
    });
    page->On("GetNewSectionRow", [](std::span<Variant>) { return Variant(com::MakeObject<Fake>("Row").get()); });
    for (const char* key : {"summary", "detail", "relationship"}) {
      auto tab = com::MakeObject<Fake>("Tab");
      tab->Set("Sections", Variant(com::MakeObject<com::Collection>().get()));
      tabs[key] = tab;
    }
    page->Child("Tabs")->On("Item", [this](std::span<Variant> a) { return Variant(tabs.at(a[0].Deref().ToString()).get()); });
    app->Child("Modules")->Child("Benivo")->Child("Donors")->Set("DetailsPage", Variant(page.get()));
  }
  void ShowDonor(std::int32_t donor) { page->Child("Donor")->Set("Id", Variant(donor)); }
  // The shell's user-error report (the one the document makes of another user's lock): kept in
  // userErrors, and raised with its text when `stops`, as a page that takes the stop does.
  void UserReportsStop(bool stops) {
    app->Child("Shell")->On("ErrorUser", [this, stops](std::span<Variant> a) -> Variant {
      userErrors.push_back(a[0].Deref().ToString());
      if (stops) throw com::ComError(com::DISP_E_EXCEPTION, "Shell", a[0].Deref().ToString());
      return Variant();
    });
  }

  // Fires `key` (with `data`) at the add-in's entry as the engine does.
  void Fire(const std::string& key, const Variant& data = Variant()) {
    auto ev = com::MakeObject<Fake>("Event");
    ev->Set("Key", Variant(key));
    ev->Set("Data", data);
    Variant ref(ev.get());
    handler->EventHandler(ref);
  }
  // The rows (name: value) of the section `key` of `tab`, in order; empty when it has none.
  std::vector<std::string> SectionRows(const std::string& tab, const std::string& key) {
    std::vector<std::string> rows;
    com::ForEach(com::Get(Variant(tabs.at(tab).get()), "Sections"), [&](const Variant& s) {
      if (com::Get(s, "Key").ToString() != key) return;
      com::ForEach(com::Get(s, "Rows"), [&](const Variant& r) {
        rows.push_back(com::Get(r, "Name").ToString() + ": " + com::Get(r, "Value").ToString());
      });
    });
    return rows;
  }

  // The scripts of the add-in's page `name` on the script host, the services object with the
  // real managers handed to them as the program does.
  com::ComPtr<script::ScriptControl> PageOnHost(const std::string& name) {
    const std::filesystem::path pages = std::filesystem::path(BV_VOLUNTEERS_DIR) / "pages";
    auto control = com::MakeObject<script::ScriptControl>();
    control->SetLanguage("JavaScript");
    control->AddObject("services", services.get(), false);
    control->AddCode("var window = this; window.external = { Modules: { volunteer: { Objects: function () { return services; } } } };");
    control->AddCode(testing_support::PageScripts(
        pages / name, {{"../provider/provider.js", std::filesystem::path(BV_CORE_PAGES_DIR) / "provider.js"},
                       {"../donation/donation.js", std::filesystem::path(BV_LEDGER_PAGES_DIR) / "donation.js"}}));
    return control;
  }
  // The ids (`member`) of the records the script `expression` answers, in order.
  static std::vector<std::int32_t> IdsOf(script::ScriptControl& page, const std::string& expression,
                                         const std::string& member) {
    const std::string joined =
        page.Eval("(" + expression + ").map(function (r) { return r." + member + "; }).join(' ')").ToDisplayString();
    std::vector<std::int32_t> ids;
    for (std::size_t at = 0; at < joined.size();) {
      const std::size_t end = std::min(joined.find(' ', at), joined.size());
      ids.push_back(std::stoi(joined.substr(at, end - at)));
      at = end + 1;
    }
    return ids;
  }

  com::ComPtr<addin::Workflow> workflow = com::MakeObject<addin::Workflow>();
  com::ComPtr<addin::Handler> handler = com::MakeObject<addin::Handler>();
  com::ComPtr<Fake> page = com::MakeObject<Fake>("DetailsPage");
  std::map<std::string, com::ComPtr<Fake>> tabs;
  std::vector<std::string> navigated, prompts;
  std::int32_t promptAnswer = 7;  // No
};

}  // namespace volunteers::testing
