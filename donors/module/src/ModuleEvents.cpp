// The donors module's Execute: its commands (maps, actions and files of the dialogs), the
// host's broadcasts (theme changes) and the host events of the event bus, with the
// registrations those events ask for: the donor list type, the class extensions, the start-page
// widgets and the report chooser's entries. The security zones are in SecurityZones.cpp.
#include <array>

#include "com/error.h"
#include "com/late.h"
#include "com/strings.h"
#include "donorsmodule/DonorServices.h"
#include "donorsmodule/Module.h"
#include "donorsmodule/SmartListView.h"
#include "host.h"

namespace donors::module {

using namespace host;

namespace {

// Turns string keys into calls on late-bound host objects: OnCommand picks by URL and OnEvent by
// event key, and a string that matches no branch has no effect. Handlers that need an event's
// arguments fetch them through EventData() instead of taking parameters. The constant tables here
// supply the widgets and reports, and the one data member touched is view_, made on the first list
// event. Registration and later use are tied by key, so a widget added under its kWidgets key is
// found by that same key when its content or options are asked for.
constexpr std::int32_t kStyleSystemMenu = 0x80000;

// An id from a query string: digits only.
std::int32_t QueryId(com::IDispatch* queryString) {
  const std::string id = QueryValue(com::Variant(queryString), "id");
  // Nine digits at most keeps the number inside 32 bits: 999999999 fits, while a ten-digit id such
  // as 2147483648 would make stoi throw. The digit test also turns away signs, blanks and tails
  // like "12abc", which stoi alone would read as 12. Leading zeros pass, so "007" gives 7.
  if (id.empty() || id.size() > 9 || id.find_first_not_of("0123456789") != std::string::npos)
    com::Raise(5, "DonorsModule.Module", "The command needs the number of a record as its id.");
  return std::stoi(id);
}

// Couples what the host needs to register a widget with the module's own access flag. The flag is
// checked at registration and again in FindWidget, so both paths treat the widget alike.
struct Widget {
  modkit::WidgetEntry entry;
  bool needsEditRight;
};
// The pages are named by the module's folder as it is installed, "donor" (file names are
// case-sensitive here).
constexpr std::array<Widget, 4> kWidgets = {{
    {{"donor-stats", "Donor Statistics", 1, "DonorStats", "../donor/widget-donors-info.htm"}, false},
    {{"donor-recent", "Recent Donors", 1, "DonorRecent", "../donor/widget-donors-recent.htm"}, false},
    {{"smartentry-pages", "SmartEntry Pages", 1, "SmartEntryPages", "../donor/widget-smartentry-pages.htm"}, true},
    {{"social-feeds", "Social News Feed", 2, "SocialFeeds", "../donor/widget-social-feeds.htm"}, false},
}};

// Either right is enough. Both are asked before the "or", so the donations check runs even when
// the donors check has already succeeded; a single || expression would skip it.
bool MayEditDonorsOrDonations() {
  const bool donors = IsAllowed("donors/edit");
  const bool donations = IsAllowed("donations/edit");
  return donors || donations;
}

// Returns a pointer into kWidgets, which stays valid for the whole run, or null. Null covers three
// cases the callers don't tell apart: an unknown key, a key not in the order list, and a widget
// whose edit right the user lacks. As the table's keys are distinct, the order list decides which
// keys are accepted and in what sequence they are compared, not which row is found.
const Widget* FindWidget(const std::string& key, std::initializer_list<const char*> order) {
  for (const char* k : order)
    if (key == k)
      for (const auto& w : kWidgets)
        if (key == w.entry.key) return w.needsEditRight && !MayEditDonorsOrDonations() ? nullptr : &w;
  return nullptr;
}

// A row of the report chooser. The donations flag decides whether the report is added with the
// operation "donations/view" or with an empty one.
struct ReportEntry {
  const char* key;
  const char* name;
  bool donations;
};
// The row order is the order in which a list's reports are added. It is also the one source of
// names and flags for kDonorReports, so keys must stay unique: a repeated key would be added twice
// for a donor.
constexpr ReportEntry kListReports[] = {
    {"donor-list", "Donor List", false},
    {"donor-summary", "Donor Summary", false},
    {"giftsandpledges-by-campaign", "Pledges And Gifts by Campaign", true},
    {"donation-list", "Received Pledges And Gifts", true},
    {"donation-history", "Donation History", true},
    {"top-donations", "Top Donations", true},
    {"donation-history-by-metric", "Donation History by Selected Metric", true},
    {"donation-recurring-profiles-by-metric", "Donation Recurring Profiles by Selected Metric", true},
    {"donation-history-by-profile", "Donation History by Donor Profile", true},
    {"donation-history-by-donortype", "Donation History by Donor Category", true},
    {"donation-history-by-campaign", "Donation History by Campaign", true},
    {"donation-history-by-fund", "Donation History by Fund", true},
    {"donation-history-by-source", "Donation History by Appeal", true},
    {"donation-history-by-frontstream-event", "Donation History by Fundraising Event", true},
    {"donation-history-by-frontstream-team", "Donation History by Fundraising Team", true},
    {"donation-history-by-frontstream-fundraiser", "Donation History by Fundraiser", true},
    {"donation-softcredits", "Donation Soft-Credit Recognition", true},
    {"donation-summary-by-fund-appeal", "Donation Summary by Fund/Appeal", true},
    {"pledge-list", "Pledge List", true},
    {"pledge-history", "Pledge History", true},
    {"open-pledges", "Unfulfilled Pledges", true},
    {"expected-donations", "Upcoming Payments", true},
    {"pastdue-payments", "Past Due Payments", true},
    {"pledge-balances", "Pledge Balances", true},
    {"topten-donors", "Top Donors", true},
    {"lybunt-donors", "Recently Lapsed Donors (LYBUNT)", true},
    {"sybunt-donors", "Lapsed Donors (SYBUNT)", true},
    {"donor-growth", "Donor Growth", false},
    {"new-donors", "Source of New Donors", false},
    {"donors-by-giving-level", "Donors By Giving Level", true},
    {"donors-by-profile", "Donors By Profile", false},
    {"donors-by-type", "Donors By Category", false},
    {"donors-per-group", "Donors Per Group", false},
    {"donors-per-user", "Donor Assignments", false},
    {"donor-relationships", "Donor Relationships", false},
    {"donor-addresses-premium", "Donor Addresses", false},
    {"donor-phones-emails", "Donor Phones/Emails", false},
    {"donor-tasks", "Donor Tasks", false},
    {"donor-notes", "Donor Notes", false},
    {"honorarium-notifications", "Honorarium/Memorial Notifications", false},
    {"varedidadid-team-members", "Fundraising Team Members", false},
    {"varedidadid-event-participants", "Fundraising Event Participants", false},
};
// The reports offered when the event is not for a list, in their own order. These are keys only;
// one without a row in kListReports would be dropped silently.
constexpr const char* kDonorReports[] = {
    "donor-summary", "donor-tasks", "donor-notes", "giftsandpledges-by-campaign", "donation-list", "donation-history",
    "top-donations", "donation-history-by-metric", "donation-recurring-profiles-by-metric",
    "donation-history-by-campaign", "donation-history-by-fund", "donation-history-by-source",
    "donation-history-by-frontstream-event", "donation-history-by-frontstream-team",
    "donation-history-by-frontstream-fundraiser", "donation-softcredits", "donation-summary-by-fund-appeal",
    "pledge-list", "pledge-history", "open-pledges", "expected-donations", "pastdue-payments", "pledge-balances"};

}  // namespace

// Made on first use and then kept in view_, so the list events share one object. Callers get a
// reference and must not keep it beyond the module's life.
SmartListView& Module::View() {
  if (!view_) view_ = com::MakeObject<SmartListView>();
  return *view_;
}

// URLs are compared exactly. The dialog commands start with a slash and the summary reset does
// not, so the spelling here must match what the sender uses.
void Module::OnCommand(const std::string& url, com::IDispatch* queryString) {
  if (url == "/maps" || url == "/maps-multiple") {
    const bool multiple = url == "/maps-multiple";
    // The query string goes on to the window unread, so these commands need no id, unlike the
    // action and file commands below.
    com::Call(Context(), "LoadWindow", kUiModule, std::string(multiple ? "maps-multiple.htm" : "maps.htm"),
              std::string(multiple ? "mapsmultiple" : "maps"), com::Variant(queryString), std::string("Benivo Maps"),
              std::int32_t{600}, std::int32_t{480}, kStyleSystemMenu);
  } else if (url == "/view-action" || url == "/view-file") {
    // The dialogs have no verbs of their own for these: an action or a file record opens in
    // the edit-action dialog, whose file group shows the file page.
    const com::Variant dialog =
        com::Call(com::Get(host::Services(), "Dialogs"), "NewDialog", std::string("editaction"));
    // QueryId runs after the dialog object is made but before Create, so a missing or non-numeric
    // id ends the command with error 5 and Create is not reached.
    com::Put(dialog, "ActionId", QueryId(queryString));
    com::Call(dialog, "Create");
  } else if (url == "individual-summary-reset") {
    // The donor manager passes the reset on to the SDK's donor registry; what fails there
    // reaches the caller.
    com::Call(com::Get(host::Services(), "DonorManage"), "ResetDonorSummary");
  }
}

// The tests exclude one another, so their order does not matter. Two pairs of keys share a
// handler, with the flag telling the second step from the first: widgets-load registers the
// widgets, widgets-content fills one of them.
void Module::OnEvent(const std::string& key) {
  if (key == "application-signin") OnSignin();
  else if (key == "application-modules-initialized") RegisterClassExtensions();
  else if (key == "widgets-load") HandleWidgetsEvent(false);
  else if (key == "widgets-content") HandleWidgetsEvent(true);
  else if (key == "widgets-options") HandleWidgetOptionsEvent(false);
  else if (key == "widgets-options-action") HandleWidgetOptionsEvent(true);
  else if (key == "smartlist-showactionmenu") View().ShowActionMenu(com::Variant("donors"));
  else if (key == "smartlist-handleactionmenu") View().HandleActionMenu(com::Variant("donors"));
  else if (key == "smartlist-handledefaultaction") View().HandleDefaultAction(com::Variant("donors"));
  else if (key == "smartlist-previewtab-content") View().ShowPreviewTab(com::Variant("donors"));
  else if (key == "smartlist-loadtypes") RegisterDonorSmartListType();
  else if (key == "reports-chooser-dialog") AddChooserReports();
  else if (key == "security-zones-load") AddSecurityZones();
  // The report categories are the base's (donor-reports.xml); smartlist-modifytypes,
  // smartlist-deleterecord and any other key: nothing.
}

void Module::OnSignin() {
  // Only emptiness is tested below, so any text in this setting, even "0" or "false", switches the
  // address update off.
  const std::string setting =
      Text(com::Call(com::Get(App(), "Document"), "Setting", std::string("do-not-run-automatic-seasonal address-update")));
  // A failure of the update ends the handling here and goes back to the event bus.
  if (setting.empty()) com::Call(com::Get(host::Services(), "ContactManage"), "UpdateDonorsMailingAddress");
  // Reached whether the update ran or was switched off.
  UpdateDonorToolbarButton();
}

// The result depends on which modules are loaded at the time of the call, which is why it hangs on
// application-modules-initialized and not on sign-in.
void Module::RegisterClassExtensions() {
  const com::Variant donors = com::Get(Sdk(), "Donors");
  // Takes a new extension object for each class; the class name is both its ClassName and its key
  // in the collection.
  auto add = [&](const char* className, const char* progId) {
    const com::Variant extension = com::Call(donors, "GetNewExtension");
    com::Put(extension, "ClassName", std::string(className));
    com::Put(extension, "ProgId", std::string(progId));
    com::Call(com::Get(donors, "DonorExtensions"), "Add", extension, std::string(className));
  };
  add("DonationStats", "DonorsModule.DonationStats");
  // Without this test the donors would get an extension whose ProgId belongs to a module that is
  // not loaded. The memberships test below does the same.
  if (com::Call(Modules(), "IsModuleLoaded", std::string("grants")).ToBool())
    add("GrantStats", "GrantsModule.DonorGrantStats");
  if (com::Call(Modules(), "IsModuleLoaded", std::string("memberships")).ToBool())
    add("MembershipStats", "MShipsModule.DonorMShipStats");
}

// Works in two phases. The load phase adds each widget the user may see; the content phase finds
// the one widget the event names and starts its page, checking the right again through FindWidget.
void Module::HandleWidgetsEvent(bool isContentEvent) {
  const com::Variant widgets = com::Get(Sdk(), "Widgets");
  if (!isContentEvent) {
    for (const auto& w : kWidgets) {
      // The rights are asked only for rows that carry the flag, as the && stops at the first
      // false.
      if (w.needsEditRight && !MayEditDonorsOrDonations()) continue;
      const com::Variant widget = NewWidget(widgets, w.entry);
      com::Call(com::Get(widgets, "Widgets"), "Add", widget, std::string(w.entry.key));
    }
    return;
  }
  const com::Variant data = EventData();
  // Both are named locals because Init takes them by reference; whatever it writes back ends with
  // this function.
  com::Variant location(Text(com::Get(data, "LocationKey")));
  com::Variant key(Text(com::Get(com::Get(data, "Widget"), "Key")));
  const Widget* found = FindWidget(key.ToString(), {"donor-stats", "social-feeds", "donor-recent", "smartentry-pages"});
  if (!found) return;
  com::Call(WidgetPage(found->entry.element), "Init", com::Ref(key), com::Ref(location));
}

// Leaves the two phases to the page: the flag and the event data are handed on as they are, and a
// key FindWidget refuses is ignored.
void Module::HandleWidgetOptionsEvent(bool isActionEvent) {
  const com::Variant data = EventData();
  const std::string key = Text(com::Get(com::Get(data, "Widget"), "Key"));
  const Widget* found = FindWidget(key, {"donor-stats", "donor-recent", "social-feeds", "smartentry-pages"});
  if (found) WidgetHandlesOptions(found->entry.element, isActionEvent, data);
}

void Module::AddChooserReports() {
  com::Variant data = EventData();
  const bool list = com::Get(data, "IsEntitySmartList").ToBool();
  if (Text(com::Get(data, "EntityType")) != "donors") return;
  // For example, donor-growth goes in with an empty operation and top-donations with
  // "donations/view".
  auto add = [&](const char* key, const char* name, bool donations) {
    com::Variant n(std::string{name}), k(std::string{key}), op(std::string(donations ? "donations/view" : ""));
    AddReport(n, k, data, op);
  };
  if (list) {
    for (const auto& r : kListReports) add(r.key, r.name, r.donations);
    return;
  }
  // The outer loop sets the order, the inner one finds name and flag. So donor-tasks comes second
  // here although its row stands far down in kListReports.
  for (const char* key : kDonorReports)
    for (const auto& r : kListReports)
      if (std::string_view(r.key) == key) add(r.key, r.name, r.donations);
}

// Describes the donor list to the host: default columns, default parameters as XML, file paths and
// preview tabs. The type goes into Types before the tabs are filled in, and the tabs are still
// added through the same type variable.
void Module::RegisterDonorSmartListType() {
  const com::Variant sievra = com::Get(Sdk(), "Sievra");
  const com::Variant type = com::Call(sievra, "GetNewSmartListType");
  com::Put(type, "Key", std::string("donors"));
  com::Put(type, "Name", std::string("Donors"));
  com::Put(type, "RecordIdField", std::string("donor_queryid"));
  com::Put(type, "EntityDisplay", std::string("Donor"));
  com::Put(type, "EntityDisplayPlural", std::string("Donors"));
  std::string select = "<select>";
  for (const char* key : {"donor_queryid", "donor_donorId", "donor_display", "donor_address", "donor_citystate",
                          "donor_phone", "donor_entitytype"})
    select += std::string("<field key=\"") + key + "\" />";
  com::Put(type, "DefaultSelectXML", select + "</select>");

  // The XML is joined from plain strings with no escaping. That works because the names and date
  // expressions hold no double quotes, ampersands or angle brackets; new text must keep to this.
  std::string params =
      "<params><orderby><field key=\"donor_display\" order=\"1\" direction=\"ASC\" /></orderby><customperiods active=\"true\">";
  // The sql and jet fields give the same start date in two dialects; one of them is used, by the
  // kind of database.
  struct Period {
    const char* key;
    const char* name;
    const char* sql;
    const char* jet;
  };
  // These are texts for the database to evaluate. Each steps back from now and then cuts off the
  // time of day, so on 30 April at 14:30 "Last 30 Days" starts on 31 March at 00:00.
  constexpr Period periods[] = {
      {"9", "Last 30 Days", "CONVERT(DATETIME,CONVERT(INT,CONVERT(FLOAT,CONVERT(DATETIME,DateAdd(d, -30, GetDate())))))",
       "DateValue(DateAdd('d', -30, Now()))"},
      {"10", "Last 3 Months", "CONVERT(DATETIME,CONVERT(INT,CONVERT(FLOAT,CONVERT(DATETIME,DateAdd(m,-3,GetDate())))))",
       "DateValue(DateAdd('m',-3,Now()))"},
      {"11", "Last 6 Months", "CONVERT(DATETIME,CONVERT(INT,CONVERT(FLOAT,CONVERT(DATETIME,DateAdd(m,-6,GetDate())))))",
       "DateValue(DateAdd('m',-6,Now()))"},
      {"12", "Last 12 Months", "CONVERT(DATETIME,CONVERT(INT,CONVERT(FLOAT,CONVERT(DATETIME,DateAdd(m,-12,GetDate())))))",
       "DateValue(DateAdd('m',-12,Now()))"},
  };
  const bool sqlServer = IsSqlServer();
  // Midnight today plus a day less a second, so the end is today at 23:59:59 and the whole current
  // day counts. The four periods share it.
  const std::string end = sqlServer ? "DateAdd(s,-1,DateAdd(d,1,CONVERT(DATETIME,CONVERT(INT,CONVERT(FLOAT,GetDate())))))"
                                    : "DateAdd('s',-1,DateAdd('d',1,DateValue(Now())))";
  // The bound must match the rows of periods. The first pass writes period1 with id 1 and key 9:
  // the id follows the position, the key comes from the table.
  for (int i = 0; i < 4; ++i) {
    const std::string n = std::to_string(i + 1);
    params += "<period" + n + " id=\"" + n + "\" type=\"1\" key=\"" + periods[i].key + "\" startdate=\"" +
              (sqlServer ? periods[i].sql : periods[i].jet) + "\" enddate=\"" + end + "\" name=\"" + periods[i].name +
              "\" campaigns=\"\" appeals=\"\" funds=\"\"/>";
  }
  params += "</customperiods><customdistance active=\"true\">";
  for (int i = 1; i <= 4; ++i) {
    const std::string n = std::to_string(i);
    params += "<distance" + n + " id=\"" + n + "\" name=\"Distance From Location " + n +
              "\" distoption=\"zip\" distance=\"mi\" zip=\"\" longitude=\"0\" latitude=\"0\" slongitude=\"0\" "
              "slatitude=\"0\"/>";
  }
  // Closes the elements opened in the pieces above; a new section must go in before this tail.
  com::Put(type, "DefaultParamsXML", params + "</customdistance></params>");
  const std::string cache = Text(com::Get(App(), "CacheDir"));
  // The list files are installed in the cache folder's "Lists", spelt as on disk.
  const std::string lists = cache + "/Lists/";
  com::Put(type, "RecordXMLPath", lists + "donor-record.xml");
  const com::Variant fields = com::Get(type, "DefaultSelectFields");
  for (const char* key : {"donor_display", "donor_donorid", "donor_queryid", "donor_address", "donor_citystate",
                          "donor_phone", "donor_entitytype"})
    com::Call(fields, "Add", std::string(key), std::string(key));
  // Chosen by the same test as the date expressions, so schema and dialect stay in step.
  com::Put(type, "SchemaPath", lists + (IsSqlServer() ? "builder-sql.xml" : "builder.xml"));
  // The key "donors" must equal the Key set above and the name OnEvent passes to the list view.
  com::Call(com::Get(sievra, "Types"), "Add", type, std::string("donors"));
  struct Tab {
    const char* key;
    const char* title;
    const char* page;
    bool donations;
  };
  constexpr Tab tabs[] = {
      {"donor-summary", "Summary", "../donor/widget-donors-preview-summary.htm", false},
      {"donor-contact", "Contact Info", "../donor/widget-donors-preview-contact.htm", false},
      {"donor-donationhistory", "Giving History", "../donor/widget-donors-preview-donationhistory.htm", true},
      {"donor-donations", "Donations", "../donor/widget-donors-preview-donations.htm", true},
  };
  for (const auto& t : tabs) {
    const com::Variant tab = com::Call(sievra, "GetNewTab");
    com::Put(tab, "Key", std::string(t.key));
    com::Put(tab, "Title", std::string(t.title));
    com::Put(tab, "Content", WidgetObject(std::string("DonorPreviewPanel-") + t.key, t.page));
    com::Put(tab, "DeferredContent", true);
    // Tabs without donations leave Operation unset, where the chooser's reports pass an empty
    // string.
    if (t.donations) com::Put(tab, "Operation", std::string("donations/view"));
    com::Call(com::Get(type, "PreviewTabs"), "Add", tab, std::string(t.key));
  }
}

}  // namespace donors::module
