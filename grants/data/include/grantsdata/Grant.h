// The grant: one row of donor_grants with its state (from the type of its status) and the figures
// of the gifts linked to it; its keyed collection with the counts by state; the search criteria.
#pragma once

#include <cstdint>

#include "com/object.h"
#include "com/variant.h"
#include "kit/Criteria.h"
#include "kit/FieldRecord.h"
#include "kit/GiftFigures.h"
#include "kit/KeyedCollection.h"

namespace grants {

namespace kit = events::kit;

// The grant actions the data access checks and the workflow asks for.
enum GrantsActions : std::int32_t { Create = 1, Edit = 2, view = 3, Delete = 4 };

// A grant's state from its status type: 2 active (type 3), 3 closed (4 to 6), else 1 open.
std::int32_t StateOfStatusType(std::int32_t statusType);

class cGrant : public kit::FieldRecord {
 public:
  cGrant();

  // The status type of the grant's status. Writing it marks it loaded, so that the next write
  // of FKGrantStatus looks nothing up; it never marks the grant changed.
  std::int32_t StatusType() const { return statusType_; }
  void SetStatusType(const com::Variant& v);
  bool StatusTypeLoaded() const { return statusTypeLoaded_; }
  void SetStatusTypeLoaded(const com::Variant& v) { statusTypeLoaded_ = v.Deref().ToBool(); }
  std::int32_t State() const { return StateOfStatusType(statusType_); }

  bool HistoryRecord() const { return historyRecord_; }
  void SetHistoryRecord(const com::Variant& v) { historyRecord_ = v.Deref().ToBool(); }
  // The core's history entry for this grant, made on the first read and kept.
  com::Variant HistoryEntry();

  // The figures of the grant's gifts (src/GrantFigures.cpp), loaded on the first read of one.
  enum Figure { kHasDonations, kReceived, kNumber, kAverage, kLargest, kPledged, kFirst, kLast, kNext, kRecordSet, kFigures };
  template <int F>
  com::Variant GiftFigure() {
    if constexpr (F == kRecordSet) {
      return DonationRecordSet();
    } else {
      LoadDonationStats();
      return figures_[F];
    }
  }
  // The figures as a set-based read over several grants found them (DonorGrantStats), so the
  // grant reads none of its own.
  void SetFigures(const kit::GiftFigures& figures);
  bool FiguresLoaded() const { return figuresLoaded_; }
  // The grant's next task, "<title> by <date>" (in red when it is past due), HTML-escaped.
  std::string NextTaskString() const;

  const com::DispatchTable& Table() const override;

 protected:
  void Changed(std::size_t index) override;

 private:
  void LoadDonationStats();
  com::Variant DonationRecordSet();
  void ReadDonations();

  std::int32_t statusType_ = 0;
  bool statusTypeLoaded_ = false, historyRecord_ = true, figuresLoaded_ = false, recordSetLoaded_ = false;
  com::Variant historyEntry_;
  com::Variant figures_[kFigures];
};

class cGrants : public kit::KeyedCollection {
 public:
  cGrants() : KeyedCollection("cGrants", "Name") {}
  std::int32_t OpenGrants() const { return CountState(1); }
  std::int32_t ActiveGrants() const { return CountState(2); }
  std::int32_t ClosedGrants() const { return CountState(3); }
  const com::DispatchTable& Table() const override;

 private:
  std::int32_t CountState(std::int32_t state) const;
};

class cGrantsCriteria : public kit::Criteria {
 public:
  static constexpr const char* kFields[] = {"GrantId",  "FKDonorId",   "State",         "SearchString",
                                            "IncludeDeleted", "CustomWhere", "CustomOrderBy", "MaxRows"};
  cGrantsCriteria() : Criteria("cGrantsCriteria", kFields) {}
};

}  // namespace grants
