// The donor smart-list view: menu items gated by rights, the actions behind them, and the
// preview tabs.
#include "donorsmodule/SmartListView.h"

#include "com/late.h"
#include "com/strings.h"
#include "host.h"

namespace donors::module {

using namespace host;

namespace {

// The menu takes the list type in any case; the handlers of the chosen item take only "donors".
bool IsDonorList(const com::Variant& data) {
  return com::EqualsNoCase(Text(com::Get(data, "ListContentType")), "donors");
}
bool IsExactlyDonorList(const com::Variant& data) { return Text(com::Get(data, "ListContentType")) == "donors"; }

// Adding to a mailing list is the one action whose road checks no right of its own (the edit
// page's route, the delete and both wizards check theirs): an event may carry its id without
// the menu item, so the action asks for the right itself.
constexpr std::int32_t kAddToMailingList = 726;

}  // namespace

void SmartListView::ShowActionMenu(const com::Variant&) {
  const com::Variant data = EventData();
  if (!IsDonorList(data)) return;
  const com::Variant menu = com::Get(data, "ActionMenu");
  auto item = [&](std::int32_t flags, const char* caption, std::int32_t id) {
    com::Call(menu, "AppendItem", flags, std::string(caption), id);
  };
  item(8192, "Show details", 710);
  if (IsAllowed("donors/edit")) item(0, "Edit Donor", 711);
  if (IsAllowed("donors/delete")) item(0, "Delete Donor", 715);
  item(2048, "", 0);
  item(0, "Add Note", 724);
  item(0, "View Tasks", 725);
  if (IsAllowed("mailings/managelists")) item(0, "Add to Mailing List", 726);
  if (IsAllowed("donations/edit")) {
    item(2048, "", 0);
    item(0, "Add Donation", 720);
    item(0, "Add Pledge", 730);
  }
}

void SmartListView::HandleActionMenu(const com::Variant&) {
  if (IsExactlyDonorList(EventData())) RunAction(com::Missing());
}

void SmartListView::HandleDefaultAction(const com::Variant&) {
  if (IsExactlyDonorList(EventData())) RunAction(com::Variant(std::int32_t{710}));
}

void SmartListView::RunAction(const com::Variant& actionId) {
  const com::Variant data = EventData();
  const std::int32_t id = actionId.IsMissing() ? com::Get(data, "ActionId").ToInt32() : actionId.ToInt32();
  // Every action reads the row's four fields first, whether or not it uses them.
  const std::int32_t position = com::Get(data, "Position").ToInt32();
  const std::int32_t entityId = com::Get(data, "EntityId").ToInt32();
  const com::Variant entityData = com::Get(data, "EntityData");
  const com::Variant browseList = com::Get(data, "BrowseList");
  if (id == kAddToMailingList && !IsAllowed("mailings/managelists")) {
    NotAuthorized("manage mailing lists");
    return;
  }
  auto donor = [] { return com::Get(Modules(), "Donor"); };
  // The row's donor goes under idMember. A follow-up's contact is its donor too: the add-action
  // dialog has no member of its own for a contact, so it is handed as DonorId, whom the dialog
  // makes an assignee of the new task.
  auto dialog = [&](const char* key, const char* group, const char* idMember) {
    const com::Variant d = com::Call(com::Get(donor(), "Dialogs"), "NewDialog", std::string(key));
    if (group) com::Put(d, "ActionGroup", std::string(group));
    com::Put(d, idMember, entityId);
    com::Call(d, "Create");
  };
  switch (id) {
    case 710: {
      com::Call(com::Get(com::Get(Modules(), "Sievra"), "ManageBrowseList"), "Browse", browseList, position,
                "quorvane://donor/details-donor?browse=" + Text(com::Get(browseList, "Key")));
      break;
    }
    case 711: com::Call(Shell(), "Navigate", "quorvane://donor/fulledit-donor?id=" + std::to_string(entityId)); break;
    case 715: {
      const com::Variant manage = com::Get(donor(), "DonorManage");
      const com::Variant small = com::Call(manage, "GetSmallDonor", entityId);
      com::Put(com::Get(small, "HistoryEntry"), "group", std::int32_t{6});
      com::Call(manage, "DeleteDonor", small, std::int32_t{0}, true);
      break;
    }
    case 720:
    case 730: {
      const com::Variant clipboard = com::Get(com::Get(Shell(), "Dialog"), "ClipBoard");
      com::Put(clipboard, "Value", std::string("donorId"), entityId);
      com::Put(clipboard, "Value", std::string("donor-entitytype"),
               com::Get(entityData, "Item", std::string("donor_entitytype")));
      com::Call(com::Get(com::Get(com::Get(Modules(), "Donation"), "Donations"), "Wizards"),
                id == 720 ? "StartDonationWizard" : "StartPledgeWizard");
      break;
    }
    case 723: dialog("addaction", "Follow-up", "DonorId"); break;
    case 724: dialog("addaction", "Note", "DonorId"); break;
    case 725: dialog("followups", nullptr, "DonorId"); break;
    case kAddToMailingList: com::Call(com::Get(donor(), "Dialogs"), "AddDonorToMailing", entityId); break;
    default: break;
  }
}

void SmartListView::ShowPreviewTab(const com::Variant&) {
  com::Call(Shell(), "DoEvents");
  const com::Variant data = EventData();
  const std::string key = Text(com::Get(com::Get(data, "PreviewTab"), "Key"));
  if (key != "donor-summary" && key != "donor-contact" && key != "donor-donations" && key != "donor-donationhistory")
    return;
  const com::Variant donor = com::Call(com::Get(com::Get(Modules(), "Donor"), "DonorManage"), "GetDonor",
                                       com::Get(data, "EntityId").ToInt32(), true);
  const com::Variant element =
      com::Call(com::Get(com::Get(Shell(), "Page"), "Document"), "getElementById", std::string("ListPreview"));
  com::Call(HostedPage(com::Get(com::Get(element, "PreviewPaneTab"), "firstChild")), "Init", donor);
}

const com::DispatchTable& SmartListView::Table() const {
  static const auto table = com::DispatchTable::Build<SmartListView>("SmartListView")
                                .Method("ShowActionMenu", &SmartListView::ShowActionMenu)
                                .Done();
  return table;
}

}  // namespace donors::module
