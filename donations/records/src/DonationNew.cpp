// New gifts with their default values, and default gift or pledge rows written directly. The
// default chain decides fund, campaign, gift source, honorarium, directed purpose and payment
// type from the linked records (grant, membership program, event reservation and event,
// recurring profile), then the configured defaults, then fixed fallbacks; a value is taken
// only when it is active in its code table.
#include "Host.h"
#include "Sql.h"
#include "com/convert.h"
#include "com/enum.h"
#include "com/error.h"
#include "com/late.h"
#include "procedures/clock.h"
#include "procedures/common.h"
#include "procedures/text.h"
#include "records/DonationFields.h"
#include "records/DonationManage.h"

namespace donations {

namespace {

// Collects the defaults while the sources are asked in turn. An empty string means "not decided
// yet", and the first acceptable value stays, so the order of the calls is the order of
// precedence.
struct Chain {
  std::string fund, campaign, source, honorarium, purpose, paymentType;
  // Set by GetNewDonation only. While it is false, paymentType stays empty and no source is asked
  // for it.
  bool withPaymentType = false;
  // Read only by Configured, so it must be filled before RunDefaultsAndFallbacks; RunLinkedSources
  // does not need it.
  com::Variant defaultValues;

  // Leaves a decided value alone; otherwise tries the candidate, with Null and Empty read as no
  // text.
  void Take(std::string& value, const com::Variant& candidate, const char* table) {
    if (!value.empty()) return;
    value = candidate.IsNull() || candidate.IsEmpty() ? std::string() : candidate.ToString();
    // An inactive code is cleared again so that the next source gets its turn. If a grant names
    // fund 12, which is inactive, and the membership program names fund 7, which is active, the
    // gift gets fund 7.
    if (!com::Call(com::Get(host::Module("Provider"), "DefaultValues"), "IsDefaultValueActive", value, std::string(table))
             .ToBool())
      value.clear();
  }
  // The member names are parameters because the linked records differ: grants, programs and
  // profiles use FKFund, events and activities FKFundId.
  void TakeThree(const com::Variant& rec, const char* fundMember, const char* campaignMember, const char* sourceMember) {
    Take(fund, com::Get(rec, fundMember), "donor_funds");
    Take(campaign, com::Get(rec, campaignMember), "donor_campaigns");
    Take(source, com::Get(rec, sourceMember), "donor_list_gifts_sources");
  }
  // Treats the general codes as undecided, so that a later, more specific source can replace them.
  // A grant's campaign "1" is cleared here; an event's campaign "5" would then be taken, and if
  // nothing else turns up the fallback puts "1" back.
  void Drop(bool afterProfile) {
    if (fund == "0") fund.clear();
    if (campaign == "1") campaign.clear();
    if (source == "1") source.clear();
    // Honorarium and payment type are filled from no linked record but the recurring profile, so
    // they need clearing only after it.
    if (afterProfile) {
      if (honorarium == "0") honorarium.clear();
      if (paymentType == "0") paymentType.clear();
    }
  }
  // The configured value goes through Take and must be active too. No Drop follows, so a
  // configured campaign "1" stands.
  void Configured(std::string& value, const char* key, const char* table) {
    if (!value.empty()) return;
    Take(value, com::Get(com::Call(defaultValues, "ItemByKey", std::int32_t{2}, std::string(key)), "DefaultValue"), table);
  }
};

// Asks the linked records in order of precedence: grant, membership program, the reservation's
// activities, event, recurring profile. An id of 0 means no link. All but the profile are also
// skipped when their module is not loaded.
void RunLinkedSources(Chain& c, std::int32_t grantId, std::int32_t membershipId, std::int32_t eventId,
                      std::int32_t reservationId, std::int32_t recurringId) {
  com::Variant modules = host::Modules();
  auto loaded = [&](const char* name) { return com::Call(modules, "IsModuleLoaded", std::string(name)).ToBool(); };
  if (grantId != 0 && loaded("grants")) {
    com::Variant grant = com::Call(com::Get(com::Get(modules, "Grants"), "GrantsManage"), "GetGrant", grantId);
    c.TakeThree(grant, "FKFund", "FKCampaign", "FKAppeal");
    // Must run before the next source is asked, since Take would otherwise keep a general code as
    // decided.
    c.Drop(false);
  }
  if (membershipId != 0 && loaded("memberships")) {
    com::Variant memberships = com::Get(modules, "Memberships");
    com::Variant membership = com::Call(com::Get(memberships, "MembershipsManage"), "GetMembership", membershipId);
    // The defaults belong to the program; the membership only leads to it.
    com::Variant program = com::Call(com::Get(memberships, "ProgramManage"), "GetMembershipProgram",
                                     com::Get(membership, "FKMembershipProgram"));
    c.TakeThree(program, "FKFund", "FKCampaign", "FKAppeal");
    c.Drop(false);
  }
  if ((reservationId != 0 || eventId != 0) && loaded("events")) {
    com::Variant events = com::Get(com::Call(com::Get(modules, "Events"), "Objects", std::string("Events")), "EventsManage");
    com::Variant eventKey(eventId);
    if (reservationId != 0) {
      com::Variant reservation = com::Call(events, "GetEventReservation", reservationId);
      // The reservation's own event replaces the one passed in. With eventId 8 and a reservation
      // for event 9, event 9 is asked and event 8 is not.
      eventKey = com::Get(reservation, "FKEventId");
      // Activities come before their event, so an activity's fund wins over the event's, and among
      // activities the earlier one wins.
      com::ForEach(com::Get(reservation, "Activities"), [&](const com::Variant& item) {
        com::Variant activity = com::Call(events, "GetEventActivity", com::Get(item, "FKActivityId"));
        c.TakeThree(activity, "FKFundId", "FKCampaignId", "FKAppealId");
        c.Drop(false);
      });
    }
    com::Variant event = com::Call(events, "GetEvent", eventKey);
    c.TakeThree(event, "FKFundId", "FKCampaignId", "FKAppealId");
    c.Drop(false);
  }
  if (recurringId != 0) {
    com::Variant profile = com::Call(com::Get(host::Module("Donation"), "Donations"), "GetRecurringProfile", recurringId);
    c.TakeThree(profile, "FKFund", "FKCampaign", "FKAppeal");
    c.Take(c.honorarium, com::Get(profile, "FKHonorarium"), "donor_list_honorariums");
    // Free text with no code table, so it bypasses Take. Trimming makes a purpose of blanks count
    // as none, which also keeps the gift from being marked directed.
    if (c.purpose.empty()) c.purpose = benivo::TrimBlanks(com::Get(profile, "DirectedPurpose").ToString());
    if (c.withPaymentType) c.Take(c.paymentType, com::Get(profile, "FKPaymentType"), "donor_list_gifts_payment_subtype");
    c.Drop(true);
  }
}

// Run last: afterwards fund, campaign, source and honorarium are never empty, as
// InsertDefaultDonation needs for its number columns. The purpose may stay empty.
void RunDefaultsAndFallbacks(Chain& c) {
  c.Configured(c.fund, "fund", "donor_funds");
  c.Configured(c.campaign, "campaign", "donor_campaigns");
  c.Configured(c.source, "gift-source", "donor_list_gifts_sources");
  if (c.withPaymentType) c.Configured(c.paymentType, "payment-type", "donor_list_gifts_payment_subtype");
  // The fallbacks are assigned directly and are not checked against the code tables, so the chain
  // ends with a value even when every candidate was inactive.
  if (c.fund.empty()) c.fund = "1";
  if (c.campaign.empty()) c.campaign = "1";
  if (c.source.empty()) c.source = "1";
  if (c.honorarium.empty()) c.honorarium = "0";
  if (c.withPaymentType && c.paymentType.empty()) c.paymentType = "1";
}

// Turns an omitted optional id into 0, which RunLinkedSources reads as "no link".
std::int32_t Opt(const com::Variant& v) { return v.IsMissing() || v.IsEmpty() ? 0 : v.Deref().ChangeType(com::VT_I4).ToInt32(); }

}  // namespace

// Prepares a gift in memory and stores nothing; UpdateDonation later inserts it because IsNew is
// set. There is no handler here, so errors reach the caller.
com::Variant DonationManage::GetNewDonation(const com::Variant& donorId, const com::Variant& grantId,
                                            const com::Variant& eventId, const com::Variant& reservationId,
                                            const com::Variant& membershipId, const com::Variant& recurringId) {
  Chain chain;
  chain.withPaymentType = true;
  chain.defaultValues = com::Call(com::Get(host::Module("Provider"), "DefaultValues"), "GetDefaultValues");
  auto gift = com::MakeObject<Donation>();
  if (!donorId.IsMissing() && !donorId.IsEmpty()) {
    gift->SetByName("DonorId", donorId);
    com::Variant donor = com::Call(host::DonorManage(), "GetDonor", donorId);
    // When the donor id is given but no donor comes back, the receipt fields keep the record's own
    // initial values; true and group 1 apply only when no donor was given.
    if (donor.IsObject() && !donor.IsNothing()) {
      gift->SetByName("receipt", com::Get(donor, "ReceiptGifts"));
      gift->SetByName("FKreceiptGroup", com::Get(donor, "FKdefaultReceiptGroup"));
    }
  } else {
    gift->SetByName("receipt", com::Variant(true));
    gift->SetByName("FKreceiptGroup", com::Variant(1));
  }
  const std::int32_t grant = Opt(grantId), event = Opt(eventId), reservation = Opt(reservationId),
                     membership = Opt(membershipId), recurring = Opt(recurringId);
  gift->SetInternal(FieldId("FKGrantId"), com::Variant(grant));
  // The event is kept as passed, even where the defaults come from the reservation's event.
  // ValidateDonation sets it to 0 on saving when a reservation is linked.
  gift->SetInternal(FieldId("FKEventId"), com::Variant(event));
  gift->SetInternal(FieldId("FKReservationId"), com::Variant(reservation));
  gift->SetInternal(FieldId("FKMembershipId"), com::Variant(membership));
  gift->SetInternal(FieldId("FKRecurringProfileId"), com::Variant(recurring));
  RunLinkedSources(chain, grant, membership, event, reservation, recurring);
  RunDefaultsAndFallbacks(chain);
  gift->SetByName("FKFund", com::Variant(chain.fund));
  gift->SetByName("FKCampaign", com::Variant(chain.campaign));
  gift->SetByName("FKAppeal", com::Variant(chain.source));
  gift->SetByName("FKHonorarium", com::Variant(chain.honorarium));
  gift->SetByName("Directed", com::Variant(!chain.purpose.empty()));
  gift->SetByName("DirectedPurpose", com::Variant(chain.purpose));
  gift->SetByName("PaymentType", com::Variant(chain.paymentType));
  com::Variant ack = com::Get(com::Call(chain.defaultValues, "ItemByKey", std::int32_t{2}, std::string("acknowledgment")),
                              "DefaultValue");
  // Only the exact text "1" switches the list on; any other or absent setting leaves the field
  // untouched.
  if (!ack.IsNull() && !ack.IsEmpty() && ack.ToString() == "1") gift->SetByName("AcknowledgedMailingList", com::Variant(true));
  // Read once, so that the entry date and the last-action date are identical.
  const com::Variant now(host::Now());
  const com::Variant user(host::CurrentUserId());
  gift->SetByName("DonationDate", com::Variant(com::Date{benivo::clock::Today()}));
  gift->SetByName("CreditCardType", com::Variant(1));
  gift->SetByName("DateEntered", now);
  gift->SetByName("CreatedBy", user);
  gift->SetByName("DateLastAction", now);
  gift->SetByName("LastActionBy", user);
  gift->SetInternal(FieldId("LastAction"), com::Variant(std::string("Created")));
  // Passed by reference, so the call may put another object in ref. The result is therefore taken
  // from ref, not from gift, and anything that is no Donation raises a type mismatch.
  com::Variant ref(static_cast<com::IDispatch*>(gift.get()));
  com::Call(com::Get(host::Module("Provider"), "CustomFields"), "GetCustomFieldValues", std::int32_t{2}, com::Ref(ref));
  auto* result = dynamic_cast<Donation*>(ref.IsObject() ? ref.RawDispatch() : nullptr);
  if (!result) com::RaiseTypeMismatch("GetNewDonation");
  // The flags are set last, after all fields are filled, so the caller receives a new record with
  // no changes marked.
  result->SetIsNew(true);
  result->SetIsDirty(false);
  return com::Variant(static_cast<com::IDispatch*>(result));
}

// Writes a gift or pledge row directly, without a Donation record or ValidateDonation, and returns
// its id. It returns 0 when the user lacks the right; other failures are raised to the caller.
std::int32_t DonationManage::InsertDefaultDonation(const com::Variant& donorId, const com::Variant& donationDate,
                                                   const com::Variant& donorType, com::Variant& payments,
                                                   com::Variant& pledge, const com::Variant& softId,
                                                   const com::Variant& grantId, const com::Variant& eventId,
                                                   const com::Variant& reservationId, const com::Variant& membershipId,
                                                   const com::Variant& recurringId) {
  (void)donorType;
  if (!host::IsAllowed("donations/edit")) {
    host::MsgBox("Based on your current security settings, you are not authorized to add a donation/pledge.  Contact your "
                 "database administrator",
                 "Not Authorized To Add Donation/Pledge");
    return 0;
  }
  const std::int32_t donor = donorId.Deref().ChangeType(com::VT_I4).ToInt32();
  const bool isPledge = pledge.Deref().ToBool();
  // Without a soft-credit id the donor is credited: donor 15 and no softId store 15 in both
  // columns.
  const std::int32_t credited = softId.IsMissing() || softId.IsEmpty() ? donor : softId.ToInt32();
  const std::int32_t user = host::CurrentUserId();
  const std::int32_t grant = Opt(grantId), event = Opt(eventId), reservation = Opt(reservationId),
                     membership = Opt(membershipId);
  Chain chain;
  // The recurring profile only supplies defaults here; unlike the other links, its id is not
  // written to the row.
  RunLinkedSources(chain, grant, membership, event, reservation, Opt(recurringId));
  chain.defaultValues = com::Call(com::Get(host::Module("Provider"), "DefaultValues"), "GetDefaultValues");
  RunDefaultsAndFallbacks(chain);
  bool receipt = false;
  std::int32_t receiptGroup = 1;
  // Only a pledge takes the donor's receipt settings; a gift is written with false and group 1.
  if (isPledge) {
    com::Variant d = com::Call(host::DonorManage(), "GetDonor", donor);
    receipt = com::Get(d, "ReceiptGifts").ToBool();
    receiptGroup = com::Get(d, "FKdefaultReceiptGroup").ToInt32();
  }
  using benivo::icBOOLEAN;
  using benivo::icDATE;
  using benivo::icNUMBER;
  using benivo::icSTRING;
  const com::Variant now(host::Now());
  auto lit = [](const com::Variant& v, std::int32_t kind) { return sql::Lit(v, kind); };
  // Matched to the column list by position alone: the 13th value, the fund, belongs to the 13th
  // column, FKfund. A new column needs its value at the same place here, and the array size and
  // the loop bound raised with it.
  const std::string values[27] = {
      lit(com::Variant(user), icNUMBER),        lit(com::Variant(donor), icNUMBER),
      lit(com::Variant(credited), icNUMBER),    lit(com::Variant(false), icBOOLEAN),
      lit(com::Variant(false), icBOOLEAN),      "0",
      "''",                                     lit(donationDate, icDATE),
      lit(com::Variant(!chain.purpose.empty()), icBOOLEAN), lit(com::Variant(chain.purpose), icSTRING),
      "''",                                     lit(com::Variant(chain.source), icNUMBER),
      lit(com::Variant(chain.fund), icNUMBER),  lit(com::Variant(chain.campaign), icNUMBER),
      lit(com::Variant(chain.honorarium), icNUMBER), lit(com::Variant(isPledge), icBOOLEAN),
      lit(com::Variant(receipt), icBOOLEAN),    lit(com::Variant(receiptGroup), icNUMBER),
      lit(now, icDATE),                         lit(now, icDATE),
      lit(com::Variant(user), icNUMBER),        lit(com::Variant(std::string("Created")), icSTRING),
      lit(com::Variant(user), icNUMBER),        lit(com::Variant(grant), icNUMBER),
      lit(com::Variant(event), icNUMBER),       lit(com::Variant(reservation), icNUMBER),
      lit(com::Variant(membership), icNUMBER)};
  static const char* const columns =
      "userId, donorId, FKcreditId, anonymous, closed, deductedAmount, notes, created, directed, directedPurpose, "
      "solicitor, FKsource, FKfund, FKcampaign, FKhonorarium, pledge, receiptPayments, FKdefaultReceiptGroup, "
      "dateEntered, dateLastAction, lastActionBy, lastAction, createdBy, FKGrantId, FKEventId, FKReservationId, "
      "FKMembershipId";
  std::string list;
  for (int i = 0; i < 27; ++i) AppendSqlValue(list, values[i], i > 0);
  // The row and its payments are stored together or not at all.
  sql::Transaction trans;
  // The insert goes through the document's data-set call, its record set dropped.
  sql::Query(std::string("INSERT INTO donor_gifts (") + columns + ") VALUES (" + list + ")");
  // The 0 passed in is what the next line tests for as "no id". Raising there leaves the function
  // before Commit, so the new row is not kept.
  const std::int32_t id = sql::Identity(0);
  if (id == 0) com::Raise(1000, "Donations.InsertDefaultDonation", "Failed to locate newly added donation");
  // The payments can be saved only now, because they need the id of the new row.
  com::Call(payments, "Save", id);
  // No history entry: a caller that records the addition writes its own.
  trans.Commit();
  // Asked for after the commit, so that refreshed pages read the stored gift.
  com::Call(host::Document(), "ForceUpdate");
  return id;
}

}  // namespace donations
