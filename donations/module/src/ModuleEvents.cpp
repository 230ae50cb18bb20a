// The donations module's Execute: the host's theme broadcast and the host events of the event
// bus, with the registrations those events ask for: the donation and pledge list types with their
// preview tabs, the start-page widgets, the report chooser's entries and the report categories;
// the recurring profiles' refresh at sign-in; and the donation lists' row events, passed to the
// lists' view. The security zones are in SecurityZones.cpp.
#include <array>
#include <vector>

#include "com/error.h"
#include "com/registry.h"
#include "com/strings.h"
#include "donationsmodule/DonationServices.h"
#include "donationsmodule/Module.h"
#include "hostlink.h"

namespace donations::module {

using namespace hostlink;

namespace {

// The class of the donation lists' row menus, default action and preview tabs.
constexpr const char* kSmartListViewProgId = "Donations.SmartListView";
// The setting is a negative switch: OnSignin tests only whether it is empty, so any text in it,
// even "0" or "false", turns the refresh off.
constexpr const char* kRecurringSetting = "do-not-run-recurring-donation-profile-current-period-update";

// Pairs what registration needs with what filling the widget needs, so LoadWidgets can serve both
// events from one table.
struct Widget {
  modkit::WidgetEntry entry;
  const char* extra;  // the third Init argument of the thermometers, or null
};
// The three thermometers share one page file and differ by key, element and third argument. The
// element name is what finds the page again when its content is loaded or its options are handled,
// so it must stay distinct for each row.
constexpr std::array<Widget, 8> kWidgets = {{
    {{"donor-donations", "Donations", 2, "DonorDonations", "../donation/widget-donors-donations.htm"}, nullptr},
    {{"donor-donationhistory", "Donation History", 2, "DonorDonationHistory",
      "../donation/widget-donors-donationhistory.htm"},
     nullptr},
    {{"donor-expectedpayments", "Expected Payments", 2, "DonorExpectedPayments",
      "../donation/widget-donors-expectedpayments.htm"},
     nullptr},
    {{"campaign-dollars", "Campaigns", 2, "CampaignDollars", "../donation/widget-campaign-dollars.htm"}, nullptr},
    {{"campaign-analysis", "Campaign Analysis", 2, "CampaignAnalysis", "../donation/widget-campaign-analysis.htm"},
     nullptr},
    {{"campaign-thermometer", "Campaign Thermometer 1", 1, "CampaignThermometer",
      "../donation/widget-campaign-thermometer.htm"},
     ""},
    {{"campaign-thermometer2", "Campaign Thermometer 2", 1, "CampaignThermometer2",
      "../donation/widget-campaign-thermometer.htm"},
     "2"},
    {{"campaign-thermometer3", "Campaign Thermometer 3", 1, "CampaignThermometer3",
      "../donation/widget-campaign-thermometer.htm"},
     "3"},
}};

// Null means the key is not in this module's table. The widget events can carry such a key, and
// both callers then do nothing.
const Widget* FindWidget(const std::string& key) {
  for (const auto& w : kWidgets)
    if (key == w.entry.key) return &w;
  return nullptr;
}

struct ReportEntry {
  const char* key;
  const char* name;
};
// The order of the rows carries meaning: LoadChooserReports offers the whole table for donations
// but only its tail for pledges. A new report for donations alone must go above "pledge-list", and
// a new one for both lists below it.
constexpr ReportEntry kReports[] = {
    {"giftsandpledges-by-campaign", "Pledges And Gifts by Campaign"},
    {"donation-list", "Received Pledges And Gifts"},
    {"donation-history", "Donation History"},
    {"top-donations", "Top Donations"},
    {"donation-history-by-metric", "Donation History by Selected Metric"},
    {"donation-history-by-profile", "Donation History by Donor Profile"},
    {"donation-history-by-donortype", "Donation History by Donor Category"},
    {"donation-history-by-campaign", "Donation History by Campaign"},
    {"donation-history-by-fund", "Donation History by Fund"},
    {"donation-history-by-source", "Donation History by Appeal"},
    {"donation-history-by-frontstream-event", "Donation History by Fundraising Event"},
    {"donation-history-by-frontstream-team", "Donation History by Fundraising Team"},
    {"donation-history-by-frontstream-fundraiser", "Donation History by Fundraiser"},
    {"donation-softcredits", "Donation Soft-Credit Recognition"},
    {"donation-summary-by-fund-appeal", "Donation Summary by Fund/Appeal"},
    {"pledge-list", "Pledge List"},
    {"pledge-history", "Pledge History"},
    {"open-pledges", "Unfulfilled Pledges"},
    {"expected-donations", "Upcoming Payments"},
    {"pastdue-payments", "Past Due Payments"},
    {"pledge-balances", "Pledge Balances"},
};
// Must grow or shrink with the pledge rows at the end. With 21 rows the pledge part starts at
// index 21 - 6 = 15, which is "pledge-list"; a count left too small would drop that report from
// the pledge chooser.
constexpr std::size_t kPledgeReports = 6;  // the last rows of the table

// One row describes one list type together with its single preview tab. The field names in select
// feed both the default XML and the default field collection, so the two cannot drift apart.
struct ListType {
  const char* key;
  const char* name;
  const char* idField;
  const char* display;
  const char* plural;
  std::vector<const char*> select;
  const char* recordFile;
  const char* tab;
  const char* tabPage;
  bool withSchema;
};

// The two lists differ in what a record is: donations are identified by "payment_queryid" and
// pledges by "donation_queryid". That field also has to be among the selected ones, as it is in
// both rows.
const std::vector<ListType>& ListTypes() {
  static const std::vector<ListType> types = {
      {"donations", "Donations", "payment_queryid", "Donation", "Donations",
       {"payment_queryid", "donation_created", "donation_pledge", "donation_id", "donation_paymentid",
        "donation_payment_general_date", "donor_donorid", "donor_profile"},
       "donation-record.xml", "donation-summary", "../donation/widget-donations-preview-summary.htm", true},
      {"pledges", "Pledges", "donation_queryid", "Pledge", "Pledges",
       {"donation_queryid", "donation_created", "donation_pledge", "donation_id", "donor_donorid", "donor_profile"},
       "pledge-record.xml", "pledge-summary", "../donation/widget-pledges-preview-summary.htm", false},
  };
  return types;
}

// A file of the lists folder, where the builds install the list files: "Lists" directly under the
// cache folder, spelt as on disk (file names are case-sensitive here).
std::string ListsFile(const std::string& name) {
  return Text(com::Get(App(), "CacheDir")) + "/Lists/" + name;
}

}  // namespace

// The view is created on first use and kept in view_, so the menu, default action and preview
// events all work on one object. The returned pointer is borrowed: the module keeps the ownership.
com::IDispatch* Module::View() {
  if (!view_) view_ = com::CreateObject(kSmartListViewProgId);
  return view_.get();
}

// Menu handling, default action and preview tab go through this typed interface, whereas OnEvent
// calls ShowActionMenu late-bound by name.
ISmartListViewEvents& Module::ViewEvents() {
  com::ComPtr<ISmartListViewEvents> events = com::ComPtr<com::IDispatch>(View()).As<ISmartListViewEvents>();
  // A view that lacks the interface is reported as E_NOINTERFACE here, before the null pointer
  // could be dereferenced below.
  if (!events) com::Check(com::E_NOINTERFACE);
  return *events;  // the view keeps it: view_ holds the object
}

// Keys are compared exactly and at most one branch runs. The key is all that arrives as an
// argument; handlers that need details, such as the widget or the entity type, fetch them with
// EventData().
void Module::OnEvent(const std::string& key) {
  // This is the list key "donations", not the module name "donation". The four list events that go
  // to the view all pass it.
  const com::Variant moduleKey(std::string("donations"));
  if (key == "application-signin") OnSignin();
  else if (key == "widgets-load") LoadWidgets(false);
  else if (key == "widgets-content") LoadWidgets(true);
  else if (key == "widgets-options") HandleWidgetOptions(false);
  else if (key == "widgets-options-action") HandleWidgetOptions(true);
  else if (key == "smartlist-showactionmenu") com::Call(com::Variant(View()), "ShowActionMenu", moduleKey);
  else if (key == "smartlist-handleactionmenu") ViewEvents().HandleActionMenu(moduleKey);
  else if (key == "smartlist-handledefaultaction") ViewEvents().HandleDefaultAction(moduleKey);
  else if (key == "smartlist-previewtab-content") ViewEvents().ShowPreviewTab(moduleKey);
  else if (key == "smartlist-loadtypes") LoadSmartListTypes();
  else if (key == "reports-chooser-dialog") LoadChooserReports();
  else if (key == "security-zones-load") LoadSecurityZones();
  // The report categories are the base's (donation-reports.xml); application-modules-initialized,
  // smartlist-modifytypes, smartlist-deleterecord and any other key: nothing.
}

// The refresh comes first, so the toolbar button is updated only after it has succeeded or was
// switched off by the setting.
void Module::OnSignin() {
  const std::string setting = Text(com::Call(host::Document(), "Setting", std::string(kRecurringSetting)));
  // The refresh reports the profiles it could not bring up to date itself; should it fail as a
  // whole, the failure ends the handling here and goes back to the event bus.
  if (setting.empty())
    com::Call(GetServices()->GetManager(DonationServices::Donations), "UpdateRecurringProfilesCurrentPeriod");
  UpdateToolbarAction();
}

// For each row a new type object is filled, added to the Types collection and given its preview
// tab. The host supplies the empty objects, so this needs the Sievra object to be ready when the
// event arrives.
void Module::LoadSmartListTypes() {
  const com::Variant sievra = com::Get(Sdk(), "Sievra");
  for (const auto& t : ListTypes()) {
    const com::Variant type = com::Call(sievra, "GetNewSmartListType");
    com::Put(type, "Key", std::string(t.key));
    com::Put(type, "Name", std::string(t.name));
    com::Put(type, "RecordIdField", std::string(t.idField));
    com::Put(type, "EntityDisplay", std::string(t.display));
    com::Put(type, "EntityDisplayPlural", std::string(t.plural));
    // For pledges this starts as <select><field key="donation_queryid" /> and continues with the
    // other five fields. The names go in unescaped, so the table must hold plain field names
    // without quotes or angle brackets.
    std::string select = "<select>";
    for (const char* f : t.select) select += std::string("<field key=\"") + f + "\" />";
    com::Put(type, "DefaultSelectXML", select + "</select>");
    // Both types get the same ascending order by "donation_queryid", although the donations type
    // has "payment_queryid" as its record id.
    com::Put(type, "DefaultParamsXML",
             std::string("<params><orderby><field key=\"donation_queryid\" order=\"1\" direction=\"ASC\" />"
                         "</orderby></params>"));
    com::Put(type, "RecordXMLPath", ListsFile(t.recordFile));
    const com::Variant fields = com::Get(type, "DefaultSelectFields");
    // The same fields are also entered into the type's own collection, each name serving as both
    // item and key; a name listed twice in the table would therefore be added under the same key
    // twice.
    for (const char* f : t.select) com::Call(fields, "Add", std::string(f), std::string(f));
    // Only the donations row asks for a schema, and which file it gets depends on the database in
    // use. The pledges type keeps whatever SchemaPath it was created with.
    if (t.withSchema)
      com::Put(type, "SchemaPath", ListsFile(host::IsSqlServer() ? "builder-donations-sql.xml" : "builder-donations.xml"));
    // The collection key is read back from the object, so the entry and the type's own Key agree.
    com::Call(com::Get(sievra, "Types"), "Add", type, com::Get(type, "Key"));
    const com::Variant tab = com::Call(sievra, "GetNewTab");
    com::Put(tab, "Key", std::string(t.tab));
    com::Put(tab, "Title", std::string("Summary"));
    // The tab key completes the element name, giving "DonorPreviewPanel-donation-summary" for
    // donations and "DonorPreviewPanel-pledge-summary" for pledges, so the two panels do not share
    // an element.
    com::Put(tab, "Content", WidgetObject(std::string("DonorPreviewPanel-") + t.tab, t.tabPage));
    com::Put(tab, "DeferredContent", true);
    // The preview asks for the same right as the widgets and the chooser's reports, so someone who
    // may not view donations meets one rule in all three places.
    com::Put(tab, "Operation", std::string("donations/view"));
    com::Call(com::Get(type, "PreviewTabs"), "Add", tab, com::Get(tab, "Key"));
  }
}

// Serves two events: with false it registers all eight widgets, with true it fills the one widget
// the event names. The second step relies on the first having used the same table, as it looks the
// widget up by the key registered there.
void Module::LoadWidgets(bool content) {
  if (!content) {
    const com::Variant widgets = com::Get(Sdk(), "Widgets");
    for (const auto& w : kWidgets) {
      const com::Variant widget = NewWidget(widgets, w.entry, "donations/view");
      com::Call(com::Get(widgets, "Widgets"), "Add", widget, com::Get(widget, "Key"));
    }
    return;
  }
  const com::Variant data = EventData();
  // Location and key are copied into named, changeable variants because Init takes them by
  // reference through com::Ref, which needs variables that outlive the call.
  com::Variant location(Text(com::Get(data, "LocationKey")));
  com::Variant key(Text(com::Get(com::Get(data, "Widget"), "Key")));
  const Widget* found = FindWidget(key.ToString());
  // An unknown key ends the handling before any page is asked for, so a widget outside the table
  // is left untouched.
  if (!found) return;
  const com::Variant page = WidgetPage(found->entry.element);
  // The test is on the pointer and not on the text. "campaign-thermometer" has an empty but
  // non-null extra and still gets the three-argument Init, "campaign-thermometer2" gets it with
  // "2", and "campaign-dollars", whose extra is null, gets the two-argument form.
  if (found->extra) {
    com::Variant extra{std::string(found->extra)};
    com::Call(page, "Init", com::Ref(key), com::Ref(location), com::Ref(extra));
  } else {
    com::Call(page, "Init", com::Ref(key), com::Ref(location));
  }
}

// One lookup serves both option events; the flag tells WidgetHandlesOptions whether
// "widgets-options-action" (true) or "widgets-options" (false) was raised.
void Module::HandleWidgetOptions(bool action) {
  const com::Variant data = EventData();
  const Widget* found = FindWidget(Text(com::Get(com::Get(data, "Widget"), "Key")));
  if (found) WidgetHandlesOptions(found->entry.element, action, data);
}

// Adds nothing unless the event concerns an entity list of type "donations" or "pledges"; for
// other types the chooser is left as it was.
void Module::LoadChooserReports() {
  com::Variant data = EventData();
  if (!IsTrue(com::Get(data, "IsEntitySmartList"))) return;
  const std::string type = Text(com::Get(data, "EntityType"));
  // Zero means the whole table, which is right for donations; only the pledges branch moves the
  // start.
  std::size_t first = 0;
  if (type == "pledges")
    first = std::size(kReports) - kPledgeReports;
  else if (type != "donations")
    return;
  // For pledges the loop runs over indexes 15 to 20 and adds six reports, for donations over 0 to
  // 20 and adds all 21, the pledge reports included.
  for (std::size_t i = first; i < std::size(kReports); ++i) {
    com::Variant n(std::string(kReports[i].name)), k(std::string(kReports[i].key)), op(std::string("donations/view"));
    AddReport(n, k, data, op);
  }
}

}  // namespace donations::module
