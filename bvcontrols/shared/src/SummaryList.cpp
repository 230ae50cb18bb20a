// The summary list's definition, views, preferences, query and macros (see SummaryList.h).
#include "bvcontrols/SummaryList.h"

#include <cmath>

#include "bvcontrols/EntityMenu.h"
#include "bvcontrols/ListSupport.h"
#include "com/enum.h"
#include "com/error.h"
#include "com/late.h"
#include "com/registry.h"
#include "com/strings.h"
#include "grid/layout.h"
#include "script/ScriptControl.h"
#include "xml/node_list.h"
#include "xml/xpath.h"

namespace bvcontrols {

using com::Variant;

namespace {

// Shows one view of an XML definition file as a grid and runs the commands on its rows. Initialize
// sets app_ and picks a view the user may see, so it must come first; then LoadSettings, Clear,
// LoadData and FillGrid run in that order, and SwitchTo repeats them when the view menu names
// another view. view_, viewName_, viewMode_ and groupId_ decide which settings and query are used,
// and data_ is the record set bound to the grid. A mouse press sets the current row, and the field
// readers behind the commands read that row's record.
std::string Trim(std::string_view s) {
  const auto b = s.find_first_not_of(" \t\r\n");
  if (b == std::string_view::npos) return {};
  return std::string(s.substr(b, s.find_last_not_of(" \t\r\n") - b + 1));
}

std::string AttributeOf(const xml::Node& node, const char* name) { return AttributeText(node, name); }

// A late-bound answer is true only as a Boolean true or a number other than 0. Anything else
// counts as false, so an unexpected answer to a rights or module question refuses rather than
// allows.
bool IsTrue(const Variant& v) {
  const Variant& d = v.Deref();
  if (d.IsBool()) return d.RawBool();
  return d.IsNumber() && d.ToDouble() != 0;
}

// The search goes on behind the inserted text, so a replacement that itself contains the searched
// text is not replaced again and the loop ends. The searched text must not be empty: an empty one
// is found at every position.
void ReplaceAll(std::string& text, std::string_view what, std::string_view with) {
  for (std::size_t at = 0; (at = text.find(what, at)) != std::string::npos; at += with.size())
    text.replace(at, what.size(), with);
}

}  // namespace

// A preference that is Empty or Null comes back as an empty string, so callers test for "nothing
// stored" with empty() alone.
std::string SummaryList::Preference(const char* category, const std::string& name) const {
  const Variant value = com::Call(com::Get(app_, "Document"), "Preferences", std::string(category), name);
  return value.IsEmpty() || value.IsNull() ? std::string() : value.ToDisplayString();
}

void SummaryList::SetPreference(const char* category, const std::string& name, const Variant& value) const {
  com::Call(com::Get(app_, "Document"), "SetPreferences", std::string(category), name, value);
}

// The name goes in as an XPath literal, so a stored name with an apostrophe still finds its view.
com::ComPtr<xml::Node> SummaryList::FindView(const std::string& name) const {
  try {
    return definition_->SelectSingleNode("/summary/view[@name=" + xml::XPathLiteral(name) + "]");
  } catch (const com::ComError&) {
    // A query that fails counts as "no such view": Initialize then falls back to the first view,
    // and the group command beeps.
    return nullptr;
  }
}

// A view names its conditions itself: the module that must be loaded and the operation the user
// must be allowed. A condition left out is met, so a view with neither is open to everyone. The
// module is asked first, and the right is not looked up when it is not loaded.
bool SummaryList::Usable(const xml::Node& view) const {
  const std::string module = Trim(AttributeOf(view, "module"));
  if (!module.empty() && !IsTrue(com::Call(com::Get(app_, "Modules"), "IsModuleLoaded", module))) return false;
  const std::string operation = AttributeOf(view, "operation");
  return operation.empty() || IsTrue(com::Call(com::Get(app_, "Security"), "IsAllowed", operation));
}

// Errors raised here reach the caller, unlike those in SwitchTo: a definition that cannot be
// loaded or holds no usable view stops the control before any grid is filled.
void SummaryList::Initialize(const Variant& application, Variant& filepath, Variant& summaryKey) {
  app_ = application.Deref();
  LoadTheme();
  if (!definition_) definition_ = com::MakeObject<xml::Document>();
  // Loading must be synchronous, because the error check and the view queries below read the
  // document straight after Load.
  definition_->put_async(false);
  const std::string path = filepath.Deref().ToString();
  if (!definition_->Load(path) || definition_->LastError().errorCode != 0)
    com::Raise(9, "SummaryList.Initialize",
               "Definition file " + (definition_->url().empty() ? path : definition_->url()) +
                   " could not be loaded: " + definition_->LastError().reason);
  summaryKey_ = summaryKey.Deref().ToString();
  // Preference names are built from the summary key: for the key "gifts" the view is kept under
  // "view-gifts" and its mode under "view-gifts-viewmode". SwitchTo writes the same names, so both
  // places must agree.
  const std::string viewPreference = "view-" + summaryKey_;

  // The stored view, else the first one.
  viewName_ = Trim(Preference(kPreferenceCategory, viewPreference));
  view_ = viewName_.empty() ? nullptr : FindView(viewName_);
  if (!view_) {
    view_ = definition_->SelectSingleNode("/summary/view");
    viewName_ = view_ ? AttributeOf(*view_, "name") : std::string();
  }
  // One the user may not see (a right withdrawn, a module gone) gives way to the first usable.
  if (view_ && !Usable(*view_)) {
    // Cleared before the search, so that view_ is still null afterwards when no view is usable and
    // the check below can raise its error.
    view_ = nullptr;
    auto views = definition_->SelectNodes("/summary/view");
    for (std::int32_t i = 0; i < views->length(); ++i) {
      auto candidate = views->item(i);
      if (Usable(*candidate)) {
        view_ = candidate;
        viewName_ = AttributeOf(*candidate, "name");
        break;
      }
    }
  }
  if (!view_) com::Raise(9, "SummaryList.Initialize", "No view of " + path + " may be shown to you.");
  // Written back even when nothing changed; a stored name that was missing or no longer usable is
  // thereby replaced by the view really shown.
  SetPreference(kPreferenceCategory, viewPreference, Variant(viewName_));

  const std::string mode = Preference(kPreferenceCategory, viewPreference + "-viewmode");
  viewMode_ = mode.empty() ? viewModeSql : Variant(mode).ToInt32();
  // Group mode holds only when both the view name and the stored mode say so. If the stored mode
  // is left over from a group but another view was chosen above, the mode falls back to SQL and
  // the caption comes from the view.
  if (viewName_ != "group" || viewMode_ != viewModeGroup) {
    viewMode_ = viewModeSql;
    const std::string category = AttributeOf(*view_, "categorydisplay"), display = AttributeOf(*view_, "display");
    displayName_ = category.empty() ? display : category + " - " + display;
  } else {
    displayName_ = "<UNKNOWN GROUP>";
    try {
      const Variant id(Preference("userdata", "summary-list-view-" + summaryKey_ + "-groupid"));
      const Variant group = com::Call(com::Get(com::Get(com::Get(app_, "Modules"), "donor"), "GroupManage"), "GetGroup", id);
      if (group.IsObject() && !group.IsNothing()) {
        displayName_ = com::Get(group, "Name").ToDisplayString() + " Group";
        groupId_ = com::Get(group, "Id").ToInt32();
      }
    } catch (const com::ComError&) {
      // The group has gone, or the donors module does not answer: the unknown group.
    }
  }

  // The order matters: FillGrid reads settings_ and data_, and Clear loads the theme's layout into
  // the grid, which has to happen before FillGrid sets its own columns and heights.
  LoadSettings();
  Clear();
  LoadData();
  FillGrid();
}

// Needs view_, viewName_ and summaryKey_ to be set already. A fresh settings object is fetched
// each time, so nothing of the previous view's settings carries over.
void SummaryList::LoadSettings() {
  settings_ = com::Call(com::Get(app_, "Provider"), "GetSettings");
  auto settingsNode = view_->SelectSingleNode("settings");
  // The key joins summary and view, for instance "gifts-recent", so each view of each summary has
  // settings of its own. Without a settings element the installed part is an empty string.
  Variant blob(settingsNode ? settingsNode->xml() : std::string()), key(summaryKey_ + "-" + viewName_);
  com::Call(settings_, "Load", com::Ref(blob), com::Ref(key));
}

void SummaryList::Beep() const {
  try {
    com::Call(com::Get(app_, "Shell"), "MsgBeep");
  } catch (const com::ComError&) {
    // No shell to beep: the switch is refused all the same.
  }
}

// Fills the caller's menu with the usable views, those of a category in a popup, and adds the
// donor groups as a last popup. The ids given here are decoded by HandleViewMenuCommand: 1000 plus
// the view's position, or 10000 plus the group's id.
void SummaryList::FormatViewMenu(Variant& menuObj) {
  const Variant menu = menuObj.Deref();
  auto views = definition_->SelectNodes("/summary/view");
  std::string openCategory, openCaption, groupOperation;
  bool hasGroupView = false;
  Variant submenu;
  // A popup is appended only when its category ends, once its items are complete. It is called at
  // each change of category and once more after the loop, or the last category would be lost.
  auto closeCategory = [&] {
    if (!openCategory.empty()) com::Call(menu, "AppendPopup", std::int32_t{0}, openCaption, submenu);
  };
  for (std::int32_t i = 0; i < views->length(); ++i) {
    const auto view = views->item(i);
    const std::int32_t id = 1000 + i;  // every view keeps its id, shown or not
    const std::string name = AttributeOf(*view, "name");
    // Noted before the filter below, so the group popup can appear even when the group view has no
    // display text and no entry of its own.
    if (name == "group") {
      hasGroupView = true;
      groupOperation = AttributeOf(*view, "operation");
    }
    const std::string display = AttributeOf(*view, "display");
    if (!Usable(*view) || display.empty()) continue;
    const std::string category = AttributeOf(*view, "categoryname");
    // Only neighbouring views share a popup. With the categories A, A, B, A among the shown views,
    // the menu gets three popups, two of them for A; views without a category go straight into the
    // main menu.
    if (category != openCategory) {
      closeCategory();
      if (!category.empty()) submenu = Variant(com::ClassRegistry::Instance().CreateObject("QUORVANE.Flatmenu"));
      openCategory = category;
      openCaption = AttributeOf(*view, "categorydisplay");
    }
    const std::int32_t flags = name == viewName_ ? 520 : 0;
    com::Call(category.empty() ? menu : submenu, "AppendItem", flags, display, id);
  }
  closeCategory();
  if (!hasGroupView || !IsTrue(com::Call(com::Get(app_, "Security"), "IsAllowed", groupOperation))) return;
  const Variant groupsMenu(com::ClassRegistry::Instance().CreateObject("QUORVANE.Flatmenu"));
  const Variant groups =
      com::Call(com::Get(com::Get(com::Get(app_, "Modules"), "donor"), "GroupManage"), "GetGroups");
  const std::int32_t count = com::Get(groups, "Count").ToInt32();
  // The groups are counted from 1, unlike the view nodes above, which start at 0.
  for (std::int32_t i = 1; i <= count; ++i) {
    const Variant group = com::Call(groups, "Item", i);
    const std::int32_t groupId = com::Get(group, "Id").ToInt32();
    const std::int32_t flags = viewMode_ == viewModeGroup && groupId == groupId_ ? 520 : 0;
    // The offset keeps group ids apart from view ids: group 42 becomes 10042, while the third view
    // is 1002. This holds as long as the definition has no more than 9000 views and group ids are
    // not negative.
    com::Call(groupsMenu, "AppendItem", flags, com::Get(group, "Name").ToDisplayString(), groupId + 10000);
  }
  com::Call(menu, "AppendPopup", std::int32_t{0}, std::string("Donor Group"), groupsMenu);
}

// Turns a menu id back into a view or a group, sets mode and caption, and leaves storing the mode
// and reloading to SwitchTo.
void SummaryList::HandleViewMenuCommand(Variant& viewCommand) {
  const std::int32_t id = viewCommand.Deref().ToInt32();
  com::ComPtr<xml::Node> view;
  // The menu offers only usable views; the switch itself asks no rights. An id that leads to no
  // view only beeps, before anything changes.
  if (id >= 10000) {
    view = FindView("group");
    if (!view) return Beep();
    groupId_ = id - 10000;
    viewMode_ = viewModeGroup;
    SetPreference("userdata", "summary-list-view-" + summaryKey_ + "-groupid", Variant(groupId_));
    // From here on a failing step is skipped: a group that cannot be read leaves the caption
    // as it was.
    try {
      const Variant group = com::Call(com::Get(com::Get(com::Get(app_, "Modules"), "donor"), "GroupManage"), "GetGroup",
                                      groupId_);
      displayName_ = com::Get(group, "Name").ToDisplayString() + " Group";
    } catch (const com::ComError&) {
    }
  } else if (id >= 1000) {
    auto views = definition_->SelectNodes("/summary/view");
    // The id is a position in the definition, so this query must list the views just as
    // FormatViewMenu does. With five views, 1004 is the last valid id and 1005 beeps.
    if (id - 1000 >= views->length()) return Beep();
    view = views->item(id - 1000);
    viewMode_ = viewModeSql;
    const std::string category = AttributeOf(*view, "categorydisplay"), display = AttributeOf(*view, "display");
    displayName_ = category.empty() ? display : category + " - " + display;
  } else {
    return;  // below 1000 no view is named
  }
  SwitchTo(view);
}

// The view must not be null, since its name is read at once. Only COM errors are swallowed by the
// steps; other exceptions still leave the function.
void SummaryList::SwitchTo(const com::ComPtr<xml::Node>& view) {
  // The switch reports nothing to the page: a step that fails is skipped and the next runs.
  auto step = [](auto&& f) {
    try {
      f();
    } catch (const com::ComError&) {
    }
  };
  const std::string viewPreference = "view-" + summaryKey_;
  step([&] { SetPreference(kPreferenceCategory, viewPreference + "-viewmode", Variant(viewMode_)); });
  // View and name change before the settings are loaded, because LoadSettings takes the installed
  // settings from view_ and builds its key from viewName_.
  view_ = view;
  viewName_ = AttributeOf(*view, "name");
  step([&] { SetPreference(kPreferenceCategory, viewPreference, Variant(viewName_)); });
  step([&] { LoadSettings(); });
  step([&] { Clear(); });
  step([&] { LoadData(); });
  step([&] { FillGrid(); });
}

void SummaryList::Navigate(const std::string& url) const { com::Call(com::Get(app_, "Shell"), "Navigate", url); }

// Asks the database whether the payment has an actual date. A payment that is not found counts as
// not received.
bool SummaryList::PaymentReceived(std::int32_t paymentId) const {
  const std::string yes = com::Call(com::Get(app_, "Provider"), "VToSQL", true, std::int32_t{7}).ToDisplayString();
  const std::int32_t type = com::Call(com::Get(app_, "Provider"), "GetDocumentType").ToInt32();
  const std::string id = std::to_string(paymentId);
  // Both statements give the provider's own literal for true when actualDate is a date and 0
  // otherwise; only the syntax differs, CASE for document type 1 and IIf for the others. The id is
  // an integer turned into digits, so it needs no quoting.
  const std::string sql =
      type == 1 ? "SELECT CASE WHEN NOT IsDate(actualDate)=0 THEN " + yes +
                      " ELSE 0 END As PaymentReceived FROM donor_gifts_payments WHERE id = " + id
                : "SELECT IIf(IsDate(actualDate)," + yes + ",0) As PaymentReceived FROM donor_gifts_payments WHERE id = " + id;
  const Variant rs = com::Call(com::Get(app_, "Document"), "GetDataSet", sql);
  if (com::Get(rs, "EOF").ToBool()) return false;
  return com::Get(com::Get(rs, "Fields", std::string("PaymentReceived")), "Value").ToBool();
}

// Three outcomes for the current row: an unreceived pledge payment is only explained, a received
// one is removed from its pledge by gift id and payment id, and a plain donation is deleted by its
// gift id.
void SummaryList::DeleteDonation() {
  // Both ids are read before any prompt is shown, so the deletion acts on the record the user was
  // asked about.
  const std::int32_t id = FieldAsLong("id"), giftId = FieldAsLong("giftid");
  const Variant donations = com::Get(com::Get(com::Get(app_, "Modules"), "Donation"), "Donations");
  const Variant shell = com::Get(app_, "Shell");
  // The receipt is asked only once the deletion is offered.
  auto receipt = [&] { return IsTrue(com::Call(donations, "HasReceipt", id)); };
  if (FieldAsBoolean("pledge")) {
    if (!PaymentReceived(id)) {
      com::Call(shell, "MsgBox",
                std::string("To remove a pledge payment that has not been received, please edit \r\nthe pledge and remove "
                            "the scheduled payment."));
      return;
    }
    std::string message =
        "Deleting this pledge payment will void all transactions associated \r\nwith it and set the received amount to "
        "$0.00.\r\n\r\n";
    if (receipt())
      message += "Note:  This pledge payment already has a receipt number or date. \r\nYou may be voiding a previously "
                 "issued receipt by deleting this payment.\r\n\r\n";
    message += "Are you sure you want to delete this pledge payment?";
    // Only the answer 6 deletes; every other result of the prompt leaves the record as it is.
    if (com::Call(shell, "MsgPrompt", message, std::int32_t{36}, std::string("Delete this Pledge Payment")).ToInt32() == 6)
      com::Call(com::Get(com::Get(com::Get(app_, "Modules"), "Donation"), "Accounting"), "RemovePledgePayment", giftId, id);
    return;
  }
  std::string message = "Deleting this donation will void all transactions associated with it.\r\n\r\n";
  if (receipt())
    message += "Note:  This donation already has a receipt number or date. \r\nYou may be voiding a previously issued "
               "receipt by deleting this donation.\r\n\r\n";
  message += "Are you sure you want to delete this donation?";
  if (com::Call(shell, "MsgPrompt", message, std::int32_t{36}, std::string("Delete this Donation")).ToInt32() == 6)
    com::Call(donations, "Delete", giftId);
}

// On a pledge row the field "id" is what Donations.Delete expects, whereas DeleteDonation passes
// "giftid" to the same method. The extra true in the receipt question goes with the message about
// any of the pledge's payments.
void SummaryList::DeletePledge() {
  const std::int32_t id = FieldAsLong("id");
  const Variant donations = com::Get(com::Get(com::Get(app_, "Modules"), "Donation"), "Donations");
  std::string message =
      "Deleting this pledge will void all transactions associated with each of \r\nits payments.\r\n\r\n";
  if (IsTrue(com::Call(donations, "HasReceipt", id, true)))
    message += "Note:  This pledge already has at least one payment with a receipt number or date. \r\nYou may be "
               "voiding a previously issued receipt by deleting this pledge.\r\n\r\n";
  message += "Are you sure you want to delete this pledge?";
  if (com::Call(com::Get(app_, "Shell"), "MsgPrompt", message, std::int32_t{36}, std::string("Delete this Pledge")).ToInt32() ==
      6)
    com::Call(donations, "Delete", id);
}

// Acts on the current record of data_, so the row must have been made current first, as
// OnMouseDown does. An index not listed in the switch does nothing.
void SummaryList::RunRowCommand(std::int32_t index) {
  if (index == 0) return;
  const std::string id = std::to_string(FieldAsLong("id"));
  const Variant modules = com::Get(app_, "Modules");
  // Fetched only by the commands that use it, so plain navigation does not depend on the donor
  // module being there.
  auto donorModule = [&] { return com::Get(modules, "donor"); };
  auto giftWizard = [&](const char* start) {
    const Variant dialog = com::Get(com::Get(app_, "Shell"), "Dialog");
    const Variant clipboard = com::Get(dialog, "ClipBoard");
    // The start method is called without arguments, so the donor is handed over through the dialog
    // clipboard, which must be filled before the wizard starts.
    com::Put(clipboard, "Value", std::string("donorId"), FieldAsLong("id"));
    com::Put(clipboard, "Value", std::string("donorName"), FieldAsText("display"));
    com::Put(clipboard, "Value", std::string("profileType"), FieldAsLong("profile"));
    com::Put(clipboard, "Value", std::string("donor-entitytype"), FieldAsLong("entitytype"));
    com::Call(com::Get(com::Get(com::Get(modules, "Donation"), "Donations"), "Wizards"), start);
  };
  switch (index) {
    case 10: return Navigate("quorvane://donor/details-donor?id=" + id);
    case 11: return Navigate("quorvane://donor/fulledit-donor?id=" + id);
    case 15: {
      const Variant manage = com::Get(donorModule(), "DonorManage");
      const Variant donor = com::Call(manage, "GetSmallDonor", FieldAsLong("id"));
      com::Call(manage, "DeleteDonor", donor, std::int32_t{0}, true);
      return;
    }
    case 20: return giftWizard("StartDonationWizard");
    case 30: return giftWizard("StartPledgeWizard");
    case 24: {
      const Variant dialog = com::Call(com::Get(donorModule(), "Dialogs"), "NewDialog", std::string("addaction"));
      com::Put(dialog, "ActionGroup", std::string("Note"));
      com::Put(dialog, "DonorId", FieldAsLong("id"));
      com::Call(dialog, "Create");
      return;
    }
    case 25: {
      const Variant dialog = com::Call(com::Get(donorModule(), "Dialogs"), "NewDialog", std::string("followups"));
      com::Put(dialog, "DonorId", FieldAsLong("id"));
      com::Call(dialog, "Create");
      return;
    }
    case 26: com::Call(com::Get(donorModule(), "Dialogs"), "AddDonorToMailing", FieldAsLong("id")); return;
    case 210:
      return Navigate("quorvane://donation/details-donation?id=" + id + "&giftid=" + std::to_string(FieldAsLong("giftid")));
    case 211: {
      const std::string gift = std::to_string(FieldAsLong("giftid"));
      if (!FieldAsBoolean("pledge")) return Navigate("quorvane://donation/fulledit-donation?id=" + gift);
      // A received payment is edited by its own id; one still outstanding is part of the pledge's
      // schedule, so the pledge is opened by its gift id instead.
      return Navigate(PaymentReceived(FieldAsLong("id")) ? "quorvane://donation/fulledit-payment?id=" + id
                                                         : "quorvane://donation/fulledit-pledge?id=" + gift);
    }
    case 213: return Navigate("quorvane://donor/details-donor?id=" + std::to_string(FieldAsLong("donorId")));
    case 215: return DeleteDonation();
    case 410: return Navigate("quorvane://donation/details-pledge?id=" + id);
    case 411: return Navigate("quorvane://donation/fulledit-pledge?id=" + id);
    case 415: return DeletePledge();
    default: return;
  }
}

SummaryList::SummaryList() { grid_.SetGroupBoxText(""); }

// The qualifier is needed because the member's own name hides the free function inside the class.
std::string SummaryList::ThemeFolder() const { return bvcontrols::ThemeFolder(app_); }

void SummaryList::LoadTheme() {
  const std::string folder = ThemeFolder();
  grid::LoadLayoutFile(grid_, folder + "/listview.sgl");  // the theme must have its list look
  grid_.SetGroupBoxText("");  // a summary is never grouped by the user: no group box
  // The theme's settings are kept once loaded, while the layout file above is read on each call,
  // since Clear relies on it to bring the grid back to the theme's look.
  if (themeSettings_.IsEmpty()) themeSettings_ = LoadThemeSettings(app_, folder);
}

void SummaryList::Clear() {
  LoadTheme();
  grid_.SetEnabled(true);
}

std::int32_t SummaryList::RecordCount() const { return static_cast<std::int32_t>(grid_.DataRowCount()); }

namespace {

// Restores the grid's redraw when a fill fails half-way.
struct RedrawOff {
  explicit RedrawOff(grid::Grid& g) : grid(g) { grid.SetRedraw(false); }
  ~RedrawOff() { grid.SetRedraw(true); }
  grid::Grid& grid;
};

template <class F>
void Step(F&& f) {
  try {
    f();
  } catch (const com::ComError&) {
    // from here on a failing step is skipped and the next one runs
  }
}

}  // namespace

// Returns false when another fill began while messages were handled. If this fill is number 3 and
// the page switches the view, the nested FillGrid raises fills_ to 4, and the caller has to stop
// without touching the grid again.
bool SummaryList::LetMessagesThrough(std::uint64_t fill) {
  Step([&] { com::Call(com::Get(app_, "Shell"), "DoEvents"); });
  return fill == fills_;
}

// Rebuilds the grid from settings_ and data_: row height first, then the columns, the data source,
// and last the widths and heights that depend on them. Without a record set it returns at once and
// leaves the grid as it is.
void SummaryList::FillGrid() {
  if (!data_.IsObject() || data_.IsNothing()) return;
  // The page's messages run twice during a fill: the page may drop the control meanwhile, or
  // switch its view, whose own fill then stands and this one stops.
  const com::ComPtr<SummaryList> keep(this);
  const std::uint64_t fill = ++fills_;
  // Declared after the reference that keeps the control alive, so it is destroyed first and
  // switches redraw on while the grid still exists. This also covers the early returns.
  RedrawOff redraw(grid_);
  grid_.ClearDataSource();
  grid_.GroupBy("");
  grid_.RemoveAllColumns();
  const std::int32_t height = com::Call(settings_, "GetValue", std::string("rows"), std::string("height"), std::int32_t{0}).ToInt32();
  // The height in the settings is multiplied by 10, so 25 gives 250, and 0 or no value gives 300.
  // A height from the theme wins over both and is taken as it is, without the factor.
  double rowHeight = height != 0 ? height * 10.0 : 300.0;
  if (themeSettings_.IsObject()) {
    const Variant themeHeight = com::Call(themeSettings_, "GetValue", std::string("rows"), std::string("height"), std::string());
    if (!themeHeight.IsNull() && !Trim(themeHeight.ToDisplayString()).empty()) rowHeight = themeHeight.ToDouble();
  }
  grid_.SetDefaultRowHeight(rowHeight);

  bool autoHeight = false;
  Step([&] { autoHeight = com::Call(settings_, "GetValue", std::string("rows"), std::string("autosize"), false).ToBool(); });
  // Stays 1, which leaves the widths unscaled, when there are no theme settings or the conversion
  // fails.
  double factor = 1;
  if (themeSettings_.IsObject())
    Step([&] {
      factor = com::Call(com::Get(app_, "Provider"), "GetXMLInValue",
                         com::Call(themeSettings_, "GetValue", std::string("columns"), std::string("relwidth"), std::string()),
                         std::int32_t{1}, std::int32_t{5})
                   .ToDouble();
    });
  std::vector<std::string> autoWidth;
  Step([&] {
    const Variant list = com::Call(settings_, "GetValue", std::string("columns"), std::string("autosize"), std::string());
    const std::string text = list.IsNull() ? std::string() : list.ToDisplayString();
    // Splits at the commas without trimming: "name,city" gives "name" and "city", while a blank
    // after the comma would become part of the key. An empty text adds no key, which later skips
    // the width distribution altogether.
    for (std::size_t at = 0; !text.empty();) {
      const std::size_t comma = text.find(',', at);
      autoWidth.push_back(text.substr(at, comma == std::string::npos ? std::string::npos : comma - at));
      if (comma == std::string::npos) break;
      at = comma + 1;
    }
  });
  if (!LetMessagesThrough(fill)) return;

  std::int32_t lastAlignment = 1;
  Step([&] {
    com::ForEach(com::Get(settings_, "ColumnDefinitions"), [&](const Variant& def) {
      // Hidden and forbidden columns are left out entirely, so they also have no effect on the
      // spacer decision made from lastAlignment.
      if (!com::Call(def, "IsAllowed").ToBool() || !com::Get(def, "Visible").ToBool()) return;
      const std::string field = com::Get(def, "field").ToString();
      grid::Column& c = grid_.AddColumn(field);
      c.caption = com::Get(def, "Caption").ToDisplayString();
      c.dataField = field;
      c.sortType = 1;  // rows sort by what they show
      c.sortText = SummaryCellText;
      Step([&] {
        // The settings count -1, 0 and 1 where the grid counts 2, 0 and 1. Any other order leaves
        // the indicator at its default.
        const std::int32_t order = com::Get(def, "SortOrder").ToInt32();
        if (order == -1) c.sortIndicator = 2;
        else if (order == 0) c.sortIndicator = 0;
        else if (order == 1) c.sortIndicator = 1;
      });
      // Used when the definition gives no readable type; it leads to alignment 1.
      std::int32_t dataType = 8;
      Step([&] { dataType = com::Get(def, "DataType").ToInt32(); });
      c.alignment = (dataType >= 2 && dataType <= 7) || dataType == 14 ? 3 : 1;
      lastAlignment = c.alignment;
      // A width of 12 with a theme factor of 1.5 becomes 12 * 1.5 * 10 = 180. If the width cannot
      // be read, the column keeps its default.
      Step([&] { c.width = static_cast<float>(com::Get(def, "Width").ToDouble() * factor * 10.0); });
      Step([&] { c.controlKind = com::Get(def, "Control").ToInt32(); });
      c.dataType = dataType;
      // Only these two control kinds get a value list, either from a query or from the text of
      // Source.
      if (c.controlKind != 3 && c.controlKind != 4) return;
      Step([&] {
        const Variant sourceValue = com::Get(def, "Source");
        const std::string source = sourceValue.IsNull() ? std::string() : sourceValue.ToDisplayString();
        if (source.empty()) return;
        // The saved Source only tells that a query is wanted; its own text is not executed. A
        // column without an installed statement gets no items.
        if (com::EqualsNoCase(source.substr(0, 7), "SELECT ")) {
          // A statement runs only as the installed definition has it, never from a saved copy.
          auto node = view_->SelectSingleNode("settings/columns/column[@field=" + xml::XPathLiteral(field) + "]");
          const std::string installed = node ? AttributeOf(*node, "src") : std::string();
          if (installed.empty()) return;
          AddQueryItems(c.values, app_, installed);
        } else {
          c.values.AddFromText(source);
        }
      });
    });
  });
  // The spacer has an empty key, by which OnHeadClick recognises it and does not sort.
  if (lastAlignment == 3) grid_.AddColumn("").width = 10;  // room after a right-aligned last column
  grid_.SetHeadingRows(1);
  grid_.SetHeadingHeight(325);
  Step([&] { grid_.SetDataSource(data_); });
  if (!LetMessagesThrough(fill)) return;
  if (!autoWidth.empty()) {
    // The autosize columns are set to 0 first, so that the sum below holds only the widths of the
    // fixed columns.
    for (const auto& key : autoWidth)
      if (grid::Column* c = grid_.FindColumn(key); c && c->width > 0) c->width = 0;
    double used = 0;
    for (std::size_t i = 0; i < grid_.ColumnCount(); ++i) used += std::trunc(grid_.ColumnAt(i).width);
    const win::RECT r = ElementRect();
    // An element 600 wide gives 600 * 15 = 9000. With 5000 used by fixed columns, 4000 is left,
    // and two autosize keys get 2000 each. The divisor is the number of keys listed, so a key
    // without a column still takes a share, which stays empty.
    const double left = std::round((r.right - r.left) * 15.0 - used);
    for (const auto& key : autoWidth)
      // Columns wider than the grid leave no room: a share below 0 would be a negative width.
      if (grid::Column* c = grid_.FindColumn(key)) c->width = std::max(0.0, left / static_cast<double>(autoWidth.size()));
  }
  if (autoHeight) {
    // Wrapped text shows only when its rows are as tall as their lines.
    grid_.SetWordWrap(true);
    // Comes after the widths are final, because they decide where the text wraps and so how many
    // lines a row needs.
    grid_.FitRowHeights(0, static_cast<std::int64_t>(grid_.TotalRowCount()));
  }
  for (std::size_t i = 0; i < grid_.ColumnCount(); ++i) grid_.ColumnAt(i).showButton = false;
  // The code above writes straight into the column objects, so this call has to follow the last of
  // those changes.
  grid_.ColumnsChanged();
}

std::int16_t SummaryList::CompareRows(std::int64_t row1, std::size_t column1, std::int64_t row2,
                                      std::size_t column2) const {
  return CompareCellTexts(grid_, row1, column1, row2, column2);
}

// A column whose indicator is 1 is sorted with 2; from 0 or 2 it is sorted with 1. Positions
// outside the columns are ignored.
void SummaryList::OnHeadClick(std::int32_t column) {
  if (column < 0 || static_cast<std::size_t>(column) >= grid_.ColumnCount()) return;
  const grid::Column& c = grid_.ColumnAt(static_cast<std::size_t>(column));
  if (c.key.empty()) return;  // the spacer column
  grid_.Sort(c.key, c.sortIndicator == 1 ? 2 : 1, 1);
}

// The title is optional: a missing or empty argument gives "Print Preview". The caption of the
// current view goes along as a separate argument.
void SummaryList::PrintPreview(const Variant& printTitle) {
  const Variant& t = printTitle.Deref();
  const std::string title = t.IsMissing() || t.IsEmpty() ? std::string("Print Preview") : t.ToDisplayString();
  com::Call(com::Get(com::Get(app_, "Modules"), "Reports"), "PrintPreview", GridDispatch(), title, displayName_);
}

// Opens the details page for the current row, not for the position in hit, which only serves to
// rule out the heading and the group box.
void SummaryList::OnDoubleClick(const HitInfo& hit) {
  if (hit.area == grid::kAreaHeading || hit.area == grid::kAreaGroupBox || grid_.DataRowCount() == 0) return;
  if (!grid_.RecordAt(grid_.CurrentRow())) return;  // no row is current
  // Read as they stand, not through the forgiving readers: a view whose rows lack these fields
  // fails here rather than opening a record without an id.
  auto field = [&](const char* name) { return com::Get(com::Get(data_, "Fields", std::string(name)), "Value"); };
  // Donations need both ids in the address and pledges only their own; every other type is opened
  // as a donor.
  const std::int32_t type = field("summarytype").ToInt32();
  const std::string id = field("id").ToDisplayString();
  if (type == kEntityDonation)
    return Navigate("quorvane://donation/details-donation?id=" + id + "&giftid=" + field("giftid").ToDisplayString());
  if (type == kEntityPledge) return Navigate("quorvane://donation/details-pledge?id=" + id);
  Navigate("quorvane://donor/details-donor?id=" + id);
}

void SummaryList::OnMouseDown(std::int32_t button, std::int32_t, const HitInfo& hit) {
  // A press on a data row makes it the current row: the record set follows, and the double
  // click and the row commands act on that row.
  if (hit.area != grid::kAreaCell || grid_.RowKind(hit.position) != grid::kRowData) return;
  // Must come before the menu is built: FieldAsLong reads "summarytype" from the record the grid
  // has just moved to. Any button gets this far, but only button 2 opens the menu.
  grid_.SetCurrentRow(hit.position);
  if (button != 2) return;
  if (!menu_.IsObject()) menu_ = Variant(com::ClassRegistry::Instance().CreateObject("QUORVANE.Flatmenu"));
  // The menu builder receives a copy, so whatever it does with its argument, app_ keeps its value.
  Variant app = app_;
  modDonorControl::BuildEntityMenu(menu_, static_cast<std::int16_t>(FieldAsLong("summarytype")), app);
  const win::POINT pt = PointerPosition();
  com::ComPtr<SummaryList> keep(this);  // a command may drop the page's last reference
  const Variant chosen = com::Call(menu_, "Track", pt.x, pt.y);
  const std::int32_t id = chosen.IsEmpty() ? 0 : chosen.ToInt32();
  if (id <= 0) return;  // dismissed
  // The grid is disabled while the command runs, and enabled again however it ends.
  struct Disabled {
    explicit Disabled(grid::Grid& g) : grid(g) { grid.SetEnabled(false); }
    ~Disabled() { grid.SetEnabled(true); }
    grid::Grid& grid;
  } disabled(grid_);
  RunRowCommand(id);
}

// In SQL mode the macros in the query are run; in group mode only %groupid% is filled in and no
// macro is executed.
void SummaryList::LoadData() {
  // The query is the installed definition's own, never the user's saved copy of the settings.
  auto sqlNode = view_->SelectSingleNode("settings/dataset/sql");
  std::string query = sqlNode ? sqlNode->text() : std::string();
  if (viewMode_ == viewModeSql) {
    query = Trim(MacroReplace(query));
  } else {
    // With group 42, "id = %groupid%" becomes "id = 42". The value is an integer, so it cannot
    // bring any other text into the query.
    ReplaceAll(query, "%groupid%", std::to_string(groupId_));
    query = Trim(query);
  }
  if (query.empty()) return;
  data_ = com::Call(com::Get(app_, "Document"), "GetDataSet", query, std::int32_t{1}, std::int32_t{3});
}

// Cuts the text at each "%%" and takes the pieces in turn as plain text and macro. "n = %%=1+2%%"
// gives "n = ", the macro "=1+2" and an empty rest, and the result is "n = 3". An opening mark
// without a closing one makes all the remaining text a macro.
std::string SummaryList::MacroReplace(const std::string& text) {
  if (Trim(text).empty()) return {};
  if (text.find("%%") == std::string::npos) return text;
  com::ComPtr<script::ScriptControl> engine;
  std::string result;
  bool macro = false;
  for (std::size_t at = 0;;) {
    const std::size_t next = text.find("%%", at);
    const std::string piece = text.substr(at, next == std::string::npos ? std::string::npos : next - at);
    if (!macro) {
      result += piece;
    } else {
      // The engine is created at the first macro and reused for the rest of this call, so later
      // macros see the global variables of earlier ones. The next call starts with a new engine.
      if (!engine) {
        engine = com::MakeObject<script::ScriptControl>();
        engine->SetLanguage("JavaScript");
        engine->SetAllowUI(false);
        engine->AddObject("App", app_.ToDispatch().get(), false);
      }
      // The macro hands its value back through the session, as the pages' own macros do. Each
      // script body starts with an empty ReturnValue: one that sets none hands back nothing, not
      // what an earlier macro of the same call left in it.
      const std::string hand = std::string("App.Session[\"put:Value\"](\"") + kReturnValue + "\", ";
      // A piece starting with "=" is an expression, and its parentheses keep one with a comma a
      // single argument. Any other piece is a script body; the line break after it keeps a closing
      // // comment from swallowing the code that hands the value back. An empty piece takes this
      // second way and yields nothing.
      const std::string statement = !piece.empty() && piece[0] == '='
                                        ? hand + "(" + piece.substr(1) + "));"
                                        : "var ReturnValue = undefined;\n" + piece + "\n;" + hand + "ReturnValue);";
      try {
        engine->ExecuteStatement(statement);
      } catch (const com::ComError& e) {
        com::Raise(9, "SummaryList.MacroReplace",
                   "Error executing macro.\r\n\r\n" + piece + "\r\n\r\nError Description: " + e.description());
      }
      // Read at once after each macro, since all of them use the same session key and the next
      // would overwrite the value.
      const Variant value = com::Get(com::Get(app_, "Session"), "Value", std::string(kReturnValue));
      result += value.IsEmpty() || value.IsNull() ? std::string() : value.ToDisplayString();
    }
    if (next == std::string::npos) break;
    at = next + 2;
    macro = !macro;
  }
  return result;
}

// The value goes through its trimmed display text before conversion, so padded text fields work
// too. A missing field, or no current record, gives false instead of an error.
bool SummaryList::FieldAsBoolean(const std::string& name) const {
  try {
    return Variant(Trim(com::Get(com::Get(data_, "Fields", name), "Value").ToDisplayString())).ToBool();
  } catch (const com::ComError&) {
    return false;
  }
}

// Null and unreadable fields both come back as an empty string, so the caller cannot tell them
// apart.
std::string SummaryList::FieldAsText(const std::string& name) const {
  try {
    const Variant v = com::Get(com::Get(data_, "Fields", name), "Value");
    return v.IsNull() ? std::string() : Trim(v.ToDisplayString());
  } catch (const com::ComError&) {
    return {};
  }
}

// 0 stands for a field that is missing or cannot be converted as well as for a real 0.
std::int32_t SummaryList::FieldAsLong(const std::string& name) const {
  try {
    return Variant(Trim(com::Get(com::Get(data_, "Fields", name), "Value").ToDisplayString())).ToInt32();
  } catch (const com::ComError&) {
    return 0;
  }
}

const com::DispatchTable& SummaryList::Table() const {
  using S = SummaryList;
  // Built on the first call and then shared by all instances, so it may hold member pointers but
  // nothing that belongs to one control. The strings are the names late-bound callers use;
  // renaming one breaks those callers without a compile error.
  static const auto table = com::DispatchTable::Build<S>("SummaryList")
      .Method("Initialize", &S::Initialize)
      .Inherit(GridControl::Members())
      .Method("Clear", &S::Clear)
      .Get("RecordCount", &S::RecordCount)
      .Get("DisplayName", &S::DisplayName)
      .Method("FormatViewMenu", &S::FormatViewMenu)
      .Method("PrintPreview", &S::PrintPreview)
      .Method("HandleViewMenuCommand", &S::HandleViewMenuCommand)
      .Method("MacroReplace", &S::MacroReplace)
      .Done();
  return table;
}

}  // namespace bvcontrols
