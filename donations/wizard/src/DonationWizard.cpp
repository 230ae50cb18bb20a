// The gift wizard's start: the four start members (the right, the donor, its entity type, the
// caller's ids) and the begin members that open the first page of a new gift, donation, payment
// or pledge, with the donor lock and the search for an open pledge. The dispatch table lists
// the public members in their slot order.
#include "wizard/DonationWizard.h"

#include "WizardHost.h"
#include "ado/row_reader.h"
#include "com/error.h"
#include "com/late.h"
#include "ledger/Host.h"
#include "procedures/common.h"

namespace donations {

using namespace wizard;

namespace {

constexpr const char* kLockMessage =
    "<<LOCKUSER>> is currently editing this donor.<br><br>Please wait until this user is done to add a donation";
constexpr const char* kCallerIds[] = {"donation-grantId", "donation-membershipId", "donation-eventId",
                                      "donation-reservationId"};

struct CallerIds {
  std::int32_t grant = 0, membership = 0, event = 0, reservation = 0;
};

bool IsObject(const com::Variant& v) { return v.IsObject() && !v.IsNothing(); }

}  // namespace

namespace wizard {

void PreparePayments(const std::string& page) {
  const bool gift = page == "dialog-add-gift1.htm", pledge = page == "dialog-add-pledge1.htm";
  const bool payment = page == "dialog-add-payment1.htm";
  if (!gift && !pledge && !payment) return;
  if (Text(Clip("action")) == "editgift" || IsObject(Clip("allPayments"))) return;
  com::Variant all = com::Get(Donations(), "Payments");
  if (payment) {
    const std::int32_t giftId = Long(Clip("giftId"));
    if (giftId <= 0) return;
    com::Call(all, "Load", giftId, false);
  }
  SetClip("allPayments", all);
  if (!IsObject(Clip("nextPayment"))) {
    if (gift) SetClip("nextPayment", com::Call(all, "AddPayment"));
    if (payment) SetClip("nextPayment", com::Call(all, "NextPayment"));
  }
}

}  // namespace wizard

DonationWizard::DonationWizard() : schedule_(DefaultWizardSchedule()) {}

const com::DispatchTable& DonationWizard::Table() const {
  static const auto table = com::DispatchTable::Build<DonationWizard>("DonationWizard")
                                .Method("StartDonationWizard", &DonationWizard::StartDonationWizard)
                                .Method("StartGiftWizard", &DonationWizard::StartGiftWizard)
                                .Method("StartPaymentWizard", &DonationWizard::StartPaymentWizard)
                                .Method("StartPledgeWizard", &DonationWizard::StartPledgeWizard)
                                .Method("BeginNewGift", &DonationWizard::BeginNewGift)
                                .Method("BeginNewDonation", &DonationWizard::BeginNewDonation)
                                .Method("BeginNewPayment", &DonationWizard::BeginNewPayment)
                                .Method("BeginNewPledge", &DonationWizard::BeginNewPledge)
                                .Method("NewPledgePaymentWizard", &DonationWizard::NewPledgePaymentWizard)
                                .Method("EditPledgePaymentWizard", &DonationWizard::EditPledgePaymentWizard)
                                .Method("EditGiftPaymentWizard", &DonationWizard::EditGiftPaymentWizard)
                                .Method("ApplySpecificPaymentWizard", &DonationWizard::ApplySpecificPaymentWizard)
                                .Method("AcknowledgeSpecificPaymentWizard",
                                        &DonationWizard::AcknowledgeSpecificPaymentWizard)
                                .Method("AcknowledgeDonationWizard", &DonationWizard::AcknowledgeDonationWizard)
                                .Method("OnDialogClose", &DonationWizard::OnDialogClose)
                                .Method("OnInitialize", &DonationWizard::OnInitialize)
                                .Method("DialogChildComplete", &DonationWizard::DialogChildComplete)
                                .Done();
  return table;
}

// ---- start members ----

void DonationWizard::StartDonationWizard() {
  if (host::CheckRight("donations/edit", "Add Donation", "add a donation")) StartWizard("Add a Donation", "");
}

void DonationWizard::StartGiftWizard() {
  if (host::CheckRight("donations/edit", "Add Donation", "add a donation")) StartWizard("Add a Gift", "gift");
}

void DonationWizard::StartPaymentWizard() {
  if (host::CheckRight("donations/edit", "Apply Payment", "apply a payment")) StartWizard("Apply a Payment", "payment");
}

void DonationWizard::StartPledgeWizard() {
  if (host::CheckRight("donations/edit", "Add Pledge", "add a pledge")) StartWizard("Add a Pledge", "pledge");
}

com::Variant DonationWizard::GetWizardParameter(const std::string& name) const {
  com::Variant v = QueryValue(name);
  return v.IsEmpty() ? Clip(name) : v;
}

void DonationWizard::StartWizard(const std::string& title, const std::string& wizardType) {
  SetClip("title", com::Variant(title));
  SetClip("wizard-type", com::Variant(wizardType));
  // The caller's ids, read before the donor dialogs run: each of them empties the clipboard
  // when it closes, so everything is written back once the donor is known.
  std::int32_t ids[4];
  for (int i = 0; i < 4; ++i) ids[i] = Long(Clip(kCallerIds[i]));
  const std::string returnToCaller = Text(Clip("donation-return-to-caller"));

  std::int32_t donorId = 0, entityType = 0;
  com::Variant given = GetWizardParameter("donorId");
  // A donor id of 0 (or an empty text) names no donor, like a missing one: going on would lock
  // and open a gift for a donor that does not exist, so the user chooses one.
  if (Long(given) == 0) {
    com::Variant dialog = com::Call(DonorDialogs(), "NewDialog", std::string("getdonor"));
    com::Put(dialog, "Title", title);
    com::Put(dialog, "Heading", std::string("Select the Donor First"));
    com::Put(dialog, "AllowNew", true);
    com::Put(dialog, "AllowAdvanced", true);
    if (!Flag(com::Call(dialog, "Create"))) return;
    donorId = Long(com::Get(dialog, "DonorId"));
    entityType = Long(com::Get(dialog, "EntityType"));
  } else {
    donorId = Long(given);
    com::Variant type = GetWizardParameter("donor-entitytype");
    entityType = Absent(type) ? Long(com::Get(com::Call(DonorManage(), "GetDonor", donorId), "EntityType")) : Long(type);
  }
  if (!ConfirmDonorEntity(donorId, entityType, true)) return;

  SetClip("title", com::Variant(title));
  SetClip("wizard-type", com::Variant(wizardType));
  SetClip("donorId", com::Variant(donorId));
  SetClip("donor-entitytype", com::Variant(entityType));
  for (int i = 0; i < 4; ++i) SetClip(kCallerIds[i], com::Variant(ids[i]));
  SetClip("donation-return-to-caller", com::Variant(returnToCaller));

  com::Variant no(false);
  const std::string type = Lower(wizardType);
  if (type == "pledge") BeginNewPledge(no);
  else if (type == "gift") BeginNewGift(no);
  else if (type == "payment") BeginNewPayment(no);
  else if (type.empty()) BeginNewDonation(no);
}

bool DonationWizard::ConfirmDonorEntity(std::int32_t donorId, std::int32_t entityType, bool /*unused*/) {
  if (entityType == 0) return true;
  if (entityType != 1) return false;
  com::Variant dialog = com::Call(DonorDialogs(), "NewDialog", std::string("convertentitytype"));
  com::Put(dialog, "DonorId", donorId);
  return Flag(com::Call(dialog, "Create"));
}

// ---- the first page ----

void DonationWizard::PrepareFirstPage() {
  com::Variant dialog = Dialog();
  com::PutRef(dialog, "Handler", com::Variant(static_cast<com::IDispatch*>(this)));
  com::Put(dialog, "WaitForClose", false);
  SetClip("donorId", GetWizardParameter("donorId"));
}

void DonationWizard::OpenFirstPage(const std::string& page, bool openInExisting, bool hostSize) {
  PreparePayments(page);
  if (openInExisting) {
    GoNext(page);
    return;
  }
  LoadDialog(page, Text(Clip("title")), hostSize ? 0 : m_DialogWidth, hostSize ? 0 : m_DialogHeight);
}

bool DonationWizard::TakeDonorLock() {
  com::Variant donor = com::Call(DonorManage(), "GetDonor", Clip("donorId"));
  SetClip("display", com::Get(donor, "Display"));
  return LockDonor(Long(com::Get(donor, "id")));
}

bool DonationWizard::LockDonor(std::int32_t donorId) {
  // Lets go of a lock an earlier run left behind.
  SetClip("AddDonationLock", com::Variant::Nothing());
  com::Variant message{std::string(kLockMessage)};
  com::Variant lock = com::Call(host::Document(), "GetLock", std::string("donor"), donorId, message);
  if (!lock.IsObject() || lock.IsNothing() || !Flag(com::Get(lock, "Locked"))) return false;
  SetClip("AddDonationLock", lock);
  return true;
}

bool DonationWizard::HasOpenPledge(std::int32_t donorId, std::int32_t grantId, std::int32_t membershipId,
                                   std::int32_t eventId) {
  // The donor's gifts on the gift list (deleted gifts left out) that are neither deleted nor
  // closed, by end date: the first one of the grant, membership and event the caller handed in
  // (0 for any) whose openPledge is 1 is an open pledge.
  com::Variant list = com::Call(Donations(), "ItemList");
  com::Put(list, "baseFilter", "(donorId=" + host::Sql(com::Variant(donorId), benivo::icNUMBER) +
                                   " And [deleted]=0 And [closed]=0)");
  com::Put(list, "BaseSort", std::string("endDate ASC"));
  com::Put(list, "CursorType", 3);
  ado::RowReader rows(com::Get(list, "Recordset"));
  if (rows.AtEnd()) return false;
  const std::size_t grant = rows.Column("FKGrantId"), membership = rows.Column("FKMembershipId"),
                    event = rows.Column("FKEventId"), open = rows.Column("openPledge");
  const auto matches = [&](std::int32_t given, std::size_t column) {
    return given == 0 || given == Long(rows.Value(column));
  };
  bool found = false;
  for (; !rows.AtEnd(); rows.MoveNext()) {
    if (matches(grantId, grant) && matches(membershipId, membership) && matches(eventId, event) &&
        Long(rows.Value(open)) == 1) {
      found = true;
      break;
    }
  }
  rows.Close();
  return found;
}

void DonationWizard::BeginNewGift(com::Variant& OpenInExisting) {
  PrepareFirstPage();
  // The pledge search may lead to a payment that rewrites the pledge's schedule, so this run
  // holds the donor's lock as the donation and pledge runs do.
  if (!TakeDonorLock()) return;
  OpenFirstPage("dialog-search-open-pledges1.htm", Flag(OpenInExisting));
}

void DonationWizard::BeginNewDonation(com::Variant& OpenInExisting) {
  PrepareFirstPage();
  SetClip("title", com::Variant("Add a Donation"));
  CallerIds ids{Long(GetWizardParameter(kCallerIds[0])), Long(GetWizardParameter(kCallerIds[1])),
                Long(GetWizardParameter(kCallerIds[2])), Long(GetWizardParameter(kCallerIds[3]))};
  if (!TakeDonorLock()) return;
  const bool openPledge = ids.reservation == 0 && HasOpenPledge(Long(Clip("donorId")), ids.grant, ids.membership, ids.event);
  if (!openPledge) {
    SetClip("donation-softid", Clip("donorId"));
    SetClip("wizard-type", com::Variant("gift"));
    OpenFirstPage("dialog-add-gift1.htm", Flag(OpenInExisting));
  } else {
    OpenFirstPage("dialog-choose-donation-type.htm", Flag(OpenInExisting));
  }
}

void DonationWizard::BeginNewPayment(com::Variant& OpenInExisting) {
  PrepareFirstPage();
  if (!TakeDonorLock()) return;  // as in BeginNewGift: the payment rewrites the schedule
  com::Variant giftId = GetWizardParameter("giftId");
  // A pledge id of 0 names no pledge: the user picks one rather than paying on nothing.
  if (Long(giftId) == 0) {
    OpenFirstPage("dialog-search-open-pledges1.htm", Flag(OpenInExisting), true);
  } else {
    SetClip("giftId", giftId);
    OpenFirstPage("dialog-add-payment1.htm", Flag(OpenInExisting));
  }
}

void DonationWizard::BeginNewPledge(com::Variant& OpenInExisting) {
  PrepareFirstPage();
  SetClip("title", com::Variant("Add Pledge"));
  if (!TakeDonorLock()) return;
  SetClip("donation-softid", Clip("donorId"));
  SetClip("wizard-type", com::Variant("pledge"));
  OpenFirstPage("dialog-add-pledge1.htm", Flag(OpenInExisting));
}

}  // namespace donations
