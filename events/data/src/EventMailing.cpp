// The start of an event mailing (see data/EventsManage.h): the donors taken from the event's
// loaded participants, invitation-group memberships or booked activities are put on a mailing
// list (id 1000, a new list GUID per call) of the donors module's mailing manager, which then
// runs the mailing. The manager's progress dialog, opened while the list is built, is closed on
// every way out; a failure then reaches the caller as it is.
#include <optional>
#include <set>

#include "com/enum.h"
#include "com/strings.h"
#include "com/error.h"
#include "com/late.h"
#include "data/EventsManage.h"
#include "kit/Common.h"
#include "modkit/HostLink.h"

namespace events {

using com::Variant;

namespace {

constexpr std::int32_t kEventMailingList = 1000;

// The mailing manager's progress dialog, open from construction to Close or the end of scope.
class MailingDialog {
 public:
  explicit MailingDialog(Variant manager) : manager_(std::move(manager)) {
    com::Call(manager_, "OpenMailingDialog");
    open_ = true;
  }
  ~MailingDialog() {
    if (!open_) return;
    try {
      com::Call(manager_, "CloseMailingDialog");
    } catch (const com::ComError&) {
      // closing after a failure: the failure itself is what the caller gets
    }
  }
  void Close() {
    open_ = false;
    com::Call(manager_, "CloseMailingDialog");
  }

 private:
  Variant manager_;
  bool open_ = false;
};

}  // namespace

Variant EventsManage::StartEventMailingProcess(const Variant& EventId, const Variant& EventMailingType,
                                               const Variant& ParticipantStatuses, Variant& InvitationGroups,
                                               const Variant& EventReservationSponsorship,
                                               const Variant& EventReservationNonSponsorship,
                                               const Variant& EventActivityIds) {
  if (!modkit::IsAllowed("mailings/send")) {
    com::Call(
        modkit::Shell(), "MsgBox",
        "Based on your current security settings, you are not authorized to send mailings.  Contact your database "
        "administrator",
        "Not Authorized To Send Mailings");
    return {};
  }
  const Variant event = com::Call(com::Get(kit::GetEventsServices(), "EventsManage"), "GetEvent", EventId.Deref());
  if (!event.IsObject() || event.IsNothing()) return {};
  const Variant manager = com::Get(com::Get(modkit::Modules(), "donor"), "MailingManage");
  MailingDialog dialog(manager);
  const Variant guid = com::Call(com::Get(com::Get(kit::RequireApplication(), "Provider"), "Utils"), "GetGuid");
  const auto add = [&](const Variant& item) {
    Variant none = com::Missing();
    com::Call(manager, "AddToMailingList", com::Get(item, "FKdonorId"), kEventMailingList, false, Variant::ByRef(none),
              guid);
  };
  const std::string type = EventMailingType.Deref().ToDisplayString();
  const auto flag = [](const Variant& v) { return !v.IsMissing() && v.Deref().ToBool(); };
  if (type == "1") {
    // A status counts when its text occurs anywhere in the statuses asked for (the page's are
    // single digits, joined by commas).
    const std::string statuses =
        com::AsciiLower(ParticipantStatuses.IsMissing() ? std::string() : ParticipantStatuses.Deref().ToDisplayString());
    com::ForEach(com::Get(event, "Participants"), [&](const Variant& p) {
      if (statuses.find(com::AsciiLower(com::Get(p, "Status").ToDisplayString())) != std::string::npos) add(p);
    });
  } else if (type == "2") {
    // The selected groups, read at the first membership row (groups that are no collection fail
    // there); each membership row then counts once.
    std::optional<std::set<std::int32_t>> selected;
    com::ForEach(com::Get(event, "ParticipantInvitationGroups"), [&](const Variant& row) {
      if (!selected) {
        selected.emplace();
        com::ForEach(InvitationGroups.Deref(), [&](const Variant& g) {
          if (com::Get(g, "IsSelected").ToBool()) selected->insert(com::Get(g, "Id").ToInt32());
        });
      }
      if (selected->count(com::Get(row, "FKInvitationGroupId").ToInt32())) add(row);
    });
  } else if (type == "3") {
    const bool sponsorships = flag(EventReservationSponsorship), others = flag(EventReservationNonSponsorship);
    com::ForEach(com::Get(event, "ReservationActivities"), [&](const Variant& line) {
      if (com::Get(line, "Sponsorship").ToBool() ? sponsorships : others) add(line);
    });
  } else if (type == "4") {
    const std::string ids = EventActivityIds.IsMissing() ? std::string() : EventActivityIds.Deref().ToDisplayString();
    com::ForEach(com::Get(event, "ReservationActivities"), [&](const Variant& line) {
      if (ids.find("~" + std::to_string(com::Get(line, "FKActivityId").ToInt32()) + "~") != std::string::npos)
        add(line);
    });
  } else {
    com::ForEach(com::Get(event, "Participants"), add);
  }
  dialog.Close();
  const Variant missing = com::Missing();
  com::Call(manager, "StartMailingProcess", std::int32_t{1}, std::int32_t{2}, kEventMailingList, missing, missing,
            missing, missing, missing, missing, "Event", com::Get(event, "Name"), guid);
  return {};
}

}  // namespace events
