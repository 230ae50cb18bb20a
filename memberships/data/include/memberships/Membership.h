// cMembership: one donor's membership in a program at a level (a row of donor_memberships):
// dues, dates, status, type and notes, with the state derived from its status's type, the
// one-line display text, the history options its save uses and the figures of the gifts and
// pledge payments linked to it, computed once on first read.
// cMemberships: the keyed collection with a count per state. cMembershipsCriteria: a search's
// conditions (CustomWhere and CustomOrderBy are SQL of this system's own code, never user input).
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <utility>
#include <string>
#include <vector>

#include "com/variant.h"
#include "kit/Criteria.h"
#include "kit/FieldRecord.h"
#include "kit/GiftFigures.h"
#include "kit/KeyedCollection.h"

namespace events::kit {
struct GiftFigures;
}

namespace memberships {

// The three states a membership is in, from its status's type (1, 2; anything else is 3).
enum MembershipState : std::int32_t { stateActive = 1, statePending = 2, stateInactive = 3 };

class cMembership : public events::kit::FieldRecord {
 public:
  cMembership();

  std::int32_t State() const;
  // Program name, " - ", level name, " " and the start date, both names looked up on every
  // read; a program or level that no longer exists reads as empty.
  std::string Display();
  // The names the memberships of one list show, read for the whole list in one statement (a
  // long list's distinct programs and levels a few hundred to a statement): each membership
  // takes its program's and level's names from the latest reading once. Its next read, a
  // program or level the reading did not ask for, or a change this module made to a program or
  // level since, reads them again for the whole list, so a name changed since the list was
  // read shows as it would were each membership to look its names up alone.
  struct NamesBatch {
    std::set<std::int32_t> programs, levels;                      // the ids a reading asks for
    std::map<std::int32_t, std::string> programNames, levelNames;  // what it found
    std::uint64_t serial = 0;      // the latest reading's number; 0 before the first
    std::uint64_t generation = 0;  // NamesGeneration() when it was read
  };
  void JoinNamesBatch(std::shared_ptr<NamesBatch> batch) { names_ = std::move(batch); }
  // Told by the program and level managers whenever they write or delete a program or a level.
  static void NamesChanged();
  com::Variant HistoryEntry();
  // Whether the history entry was read (a caller may have preset it).
  bool HasHistoryEntry() const { return !historyEntry_.IsEmpty(); }

  std::int32_t FKMembershipStatus() const { return Int("FKMembershipStatus"); }
  // Stores the status and, unless the type was set directly, reads that status's type.
  void SetFKMembershipStatus(const com::Variant& v);
  std::int32_t StatusType() const { return Int("StatusType"); }
  void SetStatusType(const com::Variant& v);

  // The gift figures (see the member table) and the gifts' rows (the record set the pages list):
  // the first read of any runs the rows' statement once and folds the figures from its rows;
  // nothing is read again afterwards. A membership read with a list takes its figures from the
  // list's one statement (FiguresBatch) and reads its rows only when they are asked for.
  struct Figures {
    bool hasDonations = false;
    com::Currency receivedAmount{}, averageDonation{}, largestDonation{}, totalPledged{};
    std::int32_t numberDonations = 0;
    com::Date firstPledgePayment{}, lastPledgePayment{}, nextPaymentDue{};
  };
  const Figures& DonationFigures();
  // The figures of those of `memberships` that have not read theirs, in one statement for all:
  // each then has what its own first read would have given.
  static void ReadDonationFigures(const std::vector<cMembership*>& memberships);
  // Records read together share one read of their gift figures: the first record asked for its
  // figures reads those of all `ids` in one statement, and each of the others takes its own
  // from that answer when it is asked.
  struct FiguresBatch {
    std::vector<std::int32_t> ids;
    std::optional<std::map<std::int32_t, events::kit::GiftFigures>> read;
  };
  void JoinFiguresBatch(std::shared_ptr<FiguresBatch> batch) { batch_ = std::move(batch); }
  bool HasDonations() { return DonationFigures().hasDonations; }
  com::Currency ReceivedAmount() { return DonationFigures().receivedAmount; }
  std::int32_t NumberDonations() { return DonationFigures().numberDonations; }
  com::Currency AverageDonation() { return DonationFigures().averageDonation; }
  com::Currency LargestDonation() { return DonationFigures().largestDonation; }
  com::Currency TotalPledged() { return DonationFigures().totalPledged; }
  com::Date FirstPledgePayment() { return DonationFigures().firstPledgePayment; }
  com::Date LastPledgePayment() { return DonationFigures().lastPledgePayment; }
  com::Date NextPaymentDue() { return DonationFigures().nextPaymentDue; }
  com::Variant DonationRecordSet();
  // The statement of the gifts' rows of the membership `id` (in the open document's dialect).
  static std::string DonationRowsSql(std::int32_t id);

  const com::DispatchTable& Table() const override;

 private:
  com::Variant historyEntry_;
  void TakeFigures(const events::kit::GiftFigures* read);
  void LoadDonationStats();
  com::Variant ReadDonationRows();
  std::optional<Figures> figures_;
  std::shared_ptr<FiguresBatch> batch_;
  std::shared_ptr<NamesBatch> names_;
  std::uint64_t namesTaken_ = 0;  // the reading of names_ this membership took its names from
  std::optional<com::Variant> donationRecordSet_;
};

class cMemberships : public events::kit::KeyedCollection {
 public:
  cMemberships() : KeyedCollection("cMemberships", "Display") {}
  // Adds `m` under its id as text.
  void AddKeyed(const com::Variant& m, std::int32_t id);
  std::int32_t CountState(std::int32_t state) const;
  std::int32_t ActiveMemberships() const { return CountState(1); }
  std::int32_t PendingMemberships() const { return CountState(2); }
  std::int32_t InactiveMemberships() const { return CountState(3); }
  const com::DispatchTable& Table() const override;
};

class cMembershipsCriteria : public events::kit::Criteria {
 public:
  static constexpr const char* kFields[] = {"MembershipId", "FKDonorId",    "State",         "SearchString",
                                            "IncludeDeleted", "CustomWhere", "CustomOrderBy", "MaxRows"};
  cMembershipsCriteria() : Criteria("cMembershipsCriteria", kFields) {}
};

}  // namespace memberships
