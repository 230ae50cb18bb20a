// The donation and pledge rows of smart lists: their menu (each entry gated by its right), the
// actions behind it (each asks its right again, since an event may carry any action id), the
// delete prompts with their receipt notes, and the preview tab.
//
// An action acts only on a row of the list type whose menu holds it: a "pledges" row's id is a
// gift id and a "donations" row's a payment id, so a donation action on a pledge row (or the
// reverse) would read or delete the wrong record.
#include "lists/SmartListView.h"

#include "ListHost.h"
#include "ado/row_reader.h"
#include "com/late.h"
#include "com/strings.h"
#include "procedures/common.h"

namespace donations {

using namespace listhost;

namespace {

constexpr ActionMenuEntry kDonationsMenu[] = {
    {210, "Show details", SmartListView::kBold, "donations/view"},
    {211, "Edit Donation", 0, "donations/edit"},
    {215, "Delete Donation", 0, "donations/delete"},
    {0, "", SmartListView::kSeparator, ""},
    {213, "View donor", 0, ""},
};
constexpr ActionMenuEntry kPledgesMenu[] = {
    {410, "Show details", SmartListView::kBold, "donations/view"},
    {411, "Edit Pledge", 0, "donations/edit"},
    {415, "Delete Pledge", 0, "donations/delete"},
    {0, "", SmartListView::kSeparator, ""},
    {413, "View donor", 0, ""},
};

constexpr const char* kCrLf = "\r\n";

// The list types are compared as written: "Donations" is no type of this module.
std::string ListType(const com::Variant& data) { return Text(com::Get(data, "ListContentType")); }

com::Variant RowField(const com::Variant& entityData, const char* key) {
  return com::Get(entityData, "Item", std::string(key)).Deref();
}

bool Ask(const std::string& message, const char* title) {
  return com::Call(Shell(), "MsgPrompt", message, std::int32_t{36}, std::string(title)).ToInt32() == 6;
}

bool HasReceipt(std::int32_t id, bool pledge) {
  return pledge ? com::Call(Donations(), "HasReceipt", id, true).ToBool()
                : com::Call(Donations(), "HasReceipt", id).ToBool();
}

// Whether the payment was received (its actualDate holds a date); no row counts as not.
bool PaymentReceived(std::int32_t paymentId) {
  const std::string yes = benivo::modCommon::VToSQL(com::Variant(true), benivo::icBOOLEAN);
  const std::string id = benivo::modCommon::VToSQL(com::Variant(paymentId), benivo::icNUMBER);
  const std::string sql =
      host::IsSqlServer()
          ? "SELECT CASE WHEN NOT IsDate(actualDate) = 0 THEN " + yes +
                " ELSE 0 END As PaymentReceived FROM donor_gifts_payments WHERE id = " + id
          : "SELECT IIf(IsDate(actualDate)," + yes + ",0) As PaymentReceived FROM donor_gifts_payments WHERE id = " + id;
  ado::RowReader rows(host::Query(sql));
  return !rows.AtEnd() && rows.Value("PaymentReceived").ToBool();
}

// The page of the gift a payment was given on: a pledge's payment opens its pledge, any other
// its gift, each by the gift's id (the gift pages take no payment's). The payment is read, not
// the row's fields: a list opened by a double click hands over no row. A payment gone meanwhile
// is said so and opens nothing.
void ShowPaymentsGift(std::int32_t paymentId) {
  const std::string id = benivo::modCommon::VToSQL(com::Variant(paymentId), benivo::icNUMBER);
  ado::RowReader rows(host::Query("SELECT donor_gifts.id As GiftId, donor_gifts.pledge As Pledge FROM donor_gifts_payments "
                                  "INNER JOIN donor_gifts ON donor_gifts.id = donor_gifts_payments.giftid "
                                  "WHERE donor_gifts_payments.id = " + id));
  if (rows.AtEnd()) {
    com::Call(Shell(), "MsgBox", std::string("This donation could not be found. It may have been deleted."));
    return;
  }
  const std::string gift = std::to_string(rows.Value("GiftId").ChangeType(com::VT_I4).ToInt32());
  const com::Variant pledge = rows.Value("Pledge");
  const bool isPledge = !pledge.IsNull() && !pledge.IsEmpty() && pledge.ToBool();
  Navigate(std::string(isPledge ? "quorvane://donation/details-pledge?id=" : "quorvane://donation/details-donation?id=") +
           gift);
}

void DeleteDonationOrPayment(std::int32_t entityId, const com::Variant& row) {
  if (!RowField(row, "donation_pledge").ToBool()) {
    std::string message = std::string("Deleting this donation will void all transactions associated with it.") + kCrLf + kCrLf;
    if (HasReceipt(entityId, false))
      message += std::string("Note:  This donation already has a receipt number or date. ") + kCrLf +
                 "You may be voiding a previously issued receipt by deleting this donation." + kCrLf + kCrLf;
    message += "Are you sure you want to delete this donation?";
    if (Ask(message, "Delete this Donation"))
      com::Call(Donations(), "Delete", RowField(row, "donation_id").ChangeType(com::VT_I4).ToInt32());
    return;
  }
  if (!PaymentReceived(entityId)) {
    com::Call(Shell(), "MsgBox",
              std::string("To remove a pledge payment that has not been received, please edit ") + kCrLf +
                  "the pledge and remove the scheduled payment.");
    return;
  }
  std::string message = std::string("Deleting this pledge payment will void all transactions associated ") + kCrLf +
                        "with it and set the received amount to $0.00." + kCrLf + kCrLf;
  if (HasReceipt(entityId, false))
    message += std::string("Note:  This pledge payment already has a receipt number or date. ") + kCrLf +
               "You may be voiding a previously issued receipt by deleting this payment." + kCrLf + kCrLf;
  message += "Are you sure you want to delete this pledge payment?";
  if (Ask(message, "Delete this Pledge Payment"))
    com::Call(com::Get(Services(), "Accounting"), "RemovePledgePayment",
              RowField(row, "donation_id").ChangeType(com::VT_I4).ToInt32(), entityId);
}

void DeletePledge(std::int32_t entityId) {
  std::string message = std::string("Deleting this pledge will void all transactions associated with each of ") + kCrLf +
                        "its payments." + kCrLf + kCrLf;
  if (HasReceipt(entityId, true))
    message += std::string("Note:  This pledge already has at least one payment with a receipt number or date. ") + kCrLf +
               "You may be voiding a previously issued receipt by deleting this pledge." + kCrLf + kCrLf;
  message += "Are you sure you want to delete this pledge?";
  if (Ask(message, "Delete this Pledge")) com::Call(Donations(), "Delete", entityId);
}

// The page a hosted frame shows (its window, whose functions the module calls), or the element
// itself when it answers them.
com::Variant HostedPage(const com::Variant& element) {
  if (com::HasMember(element, "contentWindow")) return com::Get(element, "contentWindow");
  return element;
}

}  // namespace

std::vector<ActionMenuEntry> SmartListView::MenuOf(const std::string& listType) {
  const std::string& type = listType;
  if (type == "donations") return {std::begin(kDonationsMenu), std::end(kDonationsMenu)};
  if (type == "pledges") return {std::begin(kPledgesMenu), std::end(kPledgesMenu)};
  return {};
}

void SmartListView::ShowActionMenu(const com::Variant&) {
  const com::Variant data = EventData();
  const std::vector<ActionMenuEntry> entries = MenuOf(ListType(data));
  if (entries.empty()) return;
  const com::Variant menu = com::Get(data, "ActionMenu");
  for (const ActionMenuEntry& e : entries)
    if (!*e.right || host::IsAllowed(e.right)) com::Call(menu, "AppendItem", e.flags, std::string(e.text), e.id);
}

void SmartListView::HandleActionMenu(const com::Variant&) {
  if (!MenuOf(ListType(EventData())).empty()) RunAction(com::Missing());
}

void SmartListView::HandleDefaultAction(const com::Variant&) {
  const std::string type = ListType(EventData());
  if (type == "donations") RunAction(com::Variant(std::int32_t{210}));
  else if (type == "pledges") RunAction(com::Variant(std::int32_t{410}));
}

void SmartListView::RunAction(const com::Variant& actionId) {
  const com::Variant data = EventData();
  const std::int32_t id =
      actionId.IsMissing() ? com::Get(data, "ActionId").ChangeType(com::VT_I4).ToInt32() : actionId.ToInt32();
  (void)com::Get(data, "Position").ChangeType(com::VT_I4);
  const std::int32_t entityId = com::Get(data, "EntityId").ChangeType(com::VT_I4).ToInt32();
  const com::Variant row = com::Get(data, "EntityData");
  (void)com::Get(data, "BrowseList");
  const ActionMenuEntry* entry = nullptr;
  for (const ActionMenuEntry& e : MenuOf(ListType(data)))
    if (e.id == id && id != 0) entry = &e;
  if (!entry || (*entry->right && !host::IsAllowed(entry->right))) return;
  const auto field = [&](const char* key) { return std::to_string(RowField(row, key).ChangeType(com::VT_I4).ToInt32()); };
  switch (id) {
    case 210: ShowPaymentsGift(entityId); break;
    case 211:
      if (!RowField(row, "donation_pledge").ToBool())
        Navigate("quorvane://donation/fulledit-donation?id=" + field("donation_id"));
      else if (PaymentReceived(entityId))
        Navigate("quorvane://donation/fulledit-payment?id=" + std::to_string(entityId));
      else
        Navigate("quorvane://donation/fulledit-pledge?id=" + field("donation_id"));
      break;
    case 213:
    case 413: Navigate("quorvane://donor/details-donor?id=" + field("donor_donorid")); break;
    case 215: DeleteDonationOrPayment(entityId, row); break;
    case 410: Navigate("quorvane://donation/details-pledge?id=" + std::to_string(entityId)); break;
    case 411: Navigate("quorvane://donation/fulledit-pledge?id=" + std::to_string(entityId)); break;
    case 415: DeletePledge(entityId); break;
    default: break;
  }
}

void SmartListView::ShowPreviewTab(const com::Variant&) {
  com::Call(Shell(), "DoEvents");
  const com::Variant data = EventData();
  const std::string key = Text(com::Get(com::Get(data, "PreviewTab"), "Key"));
  if (key != "donation-summary" && key != "pledge-summary") return;
  const std::int32_t entityId = com::Get(data, "EntityId").ChangeType(com::VT_I4).ToInt32();
  const com::Variant element =
      com::Call(com::Get(com::Get(Shell(), "Page"), "Document"), "getElementById", std::string("ListPreview"));
  com::Call(HostedPage(com::Get(com::Get(element, "PreviewPaneTab"), "firstChild")), "Init", entityId);
}

const com::DispatchTable& SmartListView::Table() const {
  static const auto table = com::DispatchTable::Build<SmartListView>("SmartListView")
                                .Method("ShowActionMenu", &SmartListView::ShowActionMenu)
                                .Done();
  return table;
}

}  // namespace donations
