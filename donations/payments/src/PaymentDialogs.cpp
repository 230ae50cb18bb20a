// The payment dialog controllers' tables (see PaymentDialogs.h).
#include "payments/PaymentDialogs.h"

#include "com/error.h"
#include "com/late.h"
#include "payments/Attributes.h"
#include "payments/Payment.h"
#include "payments/PaymentCredit.h"
#include "modkit/DialogController.h"
#include "procedures/ListItems.h"

namespace donations {

namespace {

DialogProperty P(const char* name) { return DialogProperty{name}; }
template <class T>
bool Is(const com::Variant& v) {
  return dynamic_cast<T*>(v.Deref().RawDispatch()) != nullptr;
}
DialogProperty Obj(const char* name, bool (*accepts)(const com::Variant&)) {
  return DialogProperty{name, PropKind::Object, com::Variant(), true, accepts};
}

// The title, heading and action (and the held object, if any) handed again, and the page shown again.
void ShowAgain(DialogController& c, const char* page, const char* held = nullptr) {
  DialogController::SetClipValue("title", c.Value("Title"));
  DialogController::SetClipValue("heading", c.Value("Heading"));
  DialogController::SetClipValue("action", c.Value("Action"));
  if (held) DialogController::SetClipValue(held, c.Value(held));
  DialogController::GoNext(page);
}

// The edit page's donor picker ("attachdonor") has closed: a donor picked with OK joins the page's
// pending notify list "tempNotifyList" under its id, then the edit page comes back with its inputs
// and the held object ("Honorarium" or "PaymentType"). A picker or held object that cannot be
// read fails the step; only the addition to the list is allowed to fail quietly.
void AttachPickedDonor(DialogController& c, com::Variant& child, const com::Variant& cookie, com::Variant& allowClose,
                       const char* held, const char* page) {
  if (!(cookie.IsString() && cookie.RawString() == "attachdonor")) return;
  if (modkit::IsTrueReturn(DialogController::DialogReturnValue())) {
    auto item = com::MakeObject<benivo::ListItem>();
    item->SetDisplay(com::Get(child, "DonorName").ToString());
    item->SetFKEntityId(com::Get(child, "DonorId").ToInt32());
    item->SetFKListId(com::Get(c.Value(held), "id").ToInt32());
    item->SetIsNew(true);
    try {  // a donor already on the pending list, or no pending list: nothing to add
      com::Variant key = com::Get(child, "DonorId");
      com::Call(DialogController::ClipValue("tempNotifyList"), "Add", com::Variant(item), key);
    } catch (const com::ComError&) {
    }
  }
  ShowAgain(c, page, held);
  allowClose = com::Variant(false);
}

}  // namespace

const DialogPlan& EditPaymentCreditPlan() {
  static const DialogPlan plan = MethodsAfter(3, DialogPlan{
      "DialogEditPaymentCredit", "dialog-edit-paymentcredit.htm", 0, 0,
      {P("Title"), P("Heading"), P("Action"), DialogProperty{"IsPledgePayment", PropKind::Bool, com::Variant(false)},
       DialogProperty{"PaymentDonorId", PropKind::Int32, com::Variant(std::int32_t{0})},
       DialogProperty{"PaymentAmount", PropKind::Currency, com::Variant(com::Currency{0})},
       Obj("PaymentCredit", &Is<PaymentCredit>), Obj("PaymentCredits", &Is<PaymentCredits>)},
      {{"title", "Title", "Title"},
       {"heading", "Heading", "Heading"},
       {"action", "Action", "Action"},
       {"ispledgepayment", "IsPledgePayment", "IsPledgePayment"},
       {"paymentdonorid", "PaymentDonorId", "PaymentDonorId"},
       {"paymentamount", "PaymentAmount", "PaymentAmount"},
       {"paymentcredit", "PaymentCredit", "PaymentCredit", false, true},
       {"paymentcredits", "PaymentCredits", "PaymentCredits", false, true}},
      {},
      nullptr,
      [](DialogController&, com::Variant&, const com::Variant& cookie, com::Variant& allowClose) {
        if (cookie.IsString() && !cookie.RawString().empty()) {
          allowClose = com::Variant(false);
          DialogController::GoNext("dialog-edit-paymentcredit.htm");
        }
      },
      false});
  return plan;
}

const DialogPlan& ConfirmPayCreditPlan() {
  static const DialogPlan plan = MethodsAfter(3, DialogPlan{
      "DialogConfirmPayCredit", "dialog-confirm-paymentcredit-amount.htm", 0, 0,
      {P("Title"), P("Heading"), P("ConfirmationMessage"),
       DialogProperty{"IsFromPaymentSave", PropKind::Bool, com::Variant(false)},
       DialogProperty{"IsPledgePayment", PropKind::Bool, com::Variant(false)}},
      {{"title", "Title", "Title"},
       {"heading", "Heading", "Heading"},
       {"confirmationmessage", "ConfirmationMessage", "ConfirmationMessage"},
       {"isfrompaymentsave", "IsFromPaymentSave", "IsFromPaymentSave"},
       {"ispledgepayment", "IsPledgePayment", "IsPledgePayment"}},
      {},
      nullptr,
      nullptr,
      false});
  return plan;
}

const DialogPlan& EditPaymentFundsPlan() {
  static const DialogPlan plan = MethodsAfter(4, DialogPlan{
      "DialogEditPaymentFunds", "dialog-edit-payment-funds.htm", 0, 0,
      {P("Title"), P("Heading"), P("Pledge"), P("Payment")},
      {{"title", "Title", "Title"}, {"heading", "Heading", "Heading"}, {"pledge", "Pledge", "Pledge"}},
      {{"Payment", "Payment"}},
      [](DialogController& c) { DialogController::SetClipValue("Payment", c.Value("Payment")); }});
  return plan;
}

const DialogPlan& EditMatchPlan() {
  static const DialogPlan plan = MethodsAfter(3, DialogPlan{
      "DialogEditMatch", "dialog-edit-match.htm", 0, 0,
      {P("Title"), P("Heading"), P("Action"), DialogProperty{"DonorName", PropKind::Text, com::Variant("")},
       DialogProperty{"DonorId", PropKind::Int32, com::Variant(std::int32_t{0})},
       DialogProperty{"Amount", PropKind::Currency, com::Variant(com::Currency{0})}},
      {{"title", "Title", "Title"},
       {"heading", "Heading", "Heading"},
       {"action", "Action", "Action", true},
       {"donorname", "DonorName", "DonorName", true},
       {"donorid", "DonorId", "DonorId", true},
       {"amount", "Amount", "amount", true}},
      {{"donorname", "DonorName"}, {"donorid", "DonorId"}, {"amount", "Amount"}},
      nullptr,
      [](DialogController& c, com::Variant& child, const com::Variant& cookie, com::Variant& allowClose) {
        if (!(cookie.IsString() && cookie.RawString() == "matchedorg")) return;
        if (modkit::IsTrueReturn(DialogController::DialogReturnValue())) {
          c.SetValue("DonorName", com::Get(child, "DonorName"));
          c.SetValue("DonorId", com::Get(child, "DonorId"));
        }
        DialogController::SetClipValue("title", c.Value("Title"));
        DialogController::SetClipValue("heading", c.Value("Heading"));
        DialogController::SetClipValue("action", c.Value("Action"));
        DialogController::SetClipValue("DonorName", c.Value("DonorName"));
        DialogController::SetClipValue("DonorId", c.Value("DonorId"));
        DialogController::GoNext("dialog-edit-match.htm");
        allowClose = com::Variant(false);
      }});
  return plan;
}

const DialogPlan& DeleteMatchPlan() {
  static const DialogPlan plan = MethodsAfter(3, DialogPlan{
      "DialogDeleteMatch", "dialog-delete-match.htm", 0, 0,
      {P("Title"), P("Heading"), DialogProperty{"Action", PropKind::Any, com::Variant("")},
       DialogProperty{"DeleteAction", PropKind::Int16, com::Variant(std::int16_t{0})},
       DialogProperty{"GiftId", PropKind::Int32, com::Variant(std::int32_t{0}), false},
       DialogProperty{"PaymentId", PropKind::Int32, com::Variant(std::int32_t{0}), false}},
      {{"title", "Title", "Title"},
       {"heading", "Heading", "Heading"},
       {"action", "Action", "Action"},
       {"giftid", "GiftId", "GiftId", true},
       {"paymentid", "PaymentId", "PaymentId", true},
       {"deleteaction", "DeleteAction", "DeleteAction", true}},
      {{"deleteaction", "DeleteAction"}},
      nullptr,
      [](DialogController&, com::Variant&, const com::Variant&, com::Variant& allowClose) {
        allowClose = com::Variant(false);
      }});
  return plan;
}

const DialogPlan& EditPaymentTypePlan() {
  static const DialogPlan plan = MethodsAfter(6, DialogPlan{
      "DialogEditPaymentType", "dialog-edit-paymenttype.htm", 0, 0,
      {P("Title"), P("Heading"), P("Action"), P("List"), P("Position"), P("Index"), Obj("PaymentType", &Is<PaymentType>)},
      {{"title", "Title", "Title"},
       {"heading", "Heading", "Heading"},
       {"action", "Action", "Action", true},
       {"paymenttype", "PaymentType", nullptr, false, true},
       {"List", "List", nullptr, false, true},
       {"position", "Position", "Position", true},
       {"Index", "Index", "Index", true}},
      {{"PaymentType", "PaymentType"}},
      nullptr,
      [](DialogController& c, com::Variant& child, const com::Variant& cookie, com::Variant& allowClose) {
        AttachPickedDonor(c, child, cookie, allowClose, "PaymentType", "dialog-edit-paymenttype.htm");
      }});
  return plan;
}

const DialogPlan& EditHonorariumPlan() {
  static const DialogPlan plan = MethodsAfter(6, DialogPlan{
      "DialogEditHonorarium", "dialog-edit-honorarium.htm", 400, 490,
      {P("Title"), P("Heading"), P("Action"), P("List"), P("Position"), P("Index"), Obj("Honorarium", &Is<Honorarium>)},
      {{"title", "Title", "Title"},
       {"heading", "Heading", "Heading"},
       {"action", "Action", "Action", true},
       {"honorarium", "Honorarium", nullptr, false, true},
       {"List", "List", nullptr, false, true},
       {"position", "Position", "Position", true},
       {"Index", "Index", "Index", true}},
      {{"Honorarium", "Honorarium"}},
      nullptr,
      [](DialogController& c, com::Variant& child, const com::Variant& cookie, com::Variant& allowClose) {
        AttachPickedDonor(c, child, cookie, allowClose, "Honorarium", "dialog-edit-honorarium.htm");
      }});
  return plan;
}

const DialogPlan& SelectHonorListPlan() {
  static const DialogPlan plan = MethodsAfter(2, DialogPlan{
      "DialogSelectHonorList", "dialog-select-honorarium-list.htm", 550, 540,
      {P("Title"), P("Heading"),
       DialogProperty{"ListId", PropKind::Int32, com::Variant(std::int32_t{0}), true, nullptr, false},
       DialogProperty{"ListName", PropKind::Text, com::Variant("")},
       DialogProperty{"FromDate", PropKind::Date, com::Variant(com::Date{0}), true, nullptr, false},
       DialogProperty{"ToDate", PropKind::Date, com::Variant(com::Date{0}), true, nullptr, false}},
      {{"title", "Title", "Title"}, {"heading", "Heading", "Heading"}, {"listname", "ListName", "listname"}},
      {{"listid", "ListId", true}, {"listname", "ListName", true}, {"fromdate", "FromDate", true}, {"todate", "ToDate", true}}});
  return plan;
}

const DialogPlan& EditCampaignPlan() {
  static const DialogPlan plan = MethodsAfter(kMethodsLast, DialogPlan{
      "DialogEditCampaign", "dialog-edit-campaign.htm", 300, 600,
      {P("Title"), P("Heading"), P("Action"), P("Campaign_Name"), P("Campaign_Goal"), P("Campaign_TotalExpenses"),
       P("Campaign_StartDate"), P("Campaign_EndDate"), P("List"), P("Position"), P("Index")},
      {{"title", "Title", "Title"},
       {"heading", "Heading", "Heading"},
       {"action", "Action", "Action", true},
       {"campaign_name", "Campaign_Name", "Campaign_Name"},
       {"list", "List", "List", false, true},
       {"position", "Position", "Position", true},
       {"Index", "Index", "Index", true}},
      {},
      nullptr,
      [](DialogController& c, com::Variant&, const com::Variant& cookie, com::Variant& allowClose) {
        if (!(cookie.IsString() && cookie.RawString() == "attachdonor")) return;
        ShowAgain(c, "dialog-edit-campaign.htm");
        allowClose = com::Variant(false);
      },
      false});
  return plan;
}

}  // namespace donations
