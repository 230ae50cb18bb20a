// The booked activities (lines) of a reservation as its save goes through them: checked before
// anything is written, then written in the reservation's transaction, where the places left of
// each activity they book are checked again against what is stored, its row held first so that
// a second save of the same activity waits for this one to end.
#pragma once

#include <cstdint>
#include <vector>

#include "com/variant.h"
#include "records/SubRecords.h"

namespace events::data {

// The rules of one line (reported as they fail): with `lines`, the places it may take are what
// the activity has left besides the stored lines of `reservationId` and the lines of `lines`
// with another id (unsaved lines, all of id 0, do not count each other); without, besides every
// stored line but its own.
bool ValidateLine(cEventReservationActivity& line, const cEventReservationActivities* lines,
                  std::int32_t reservationId);

class ReservationLines {
 public:
  // The reservation's lines when they were loaded; none to write otherwise.
  explicit ReservationLines(cEventReservation& reservation);

  // Every item a line that books an activity (reported otherwise).
  bool WellFormed() const;
  // The rules of every line, in order; the first failing one is reported.
  bool Validate(std::int32_t reservationId) const;
  // Whether a line was added, changed or removed.
  bool Changed() const;
  // In the reservation's transaction: the removed lines deleted, then each line checked in
  // order against the lines stored at that moment (those written before it included) and, when
  // new or changed, written with `reservationId`; then the guard (a Refusal when an activity is
  // not the event's or has fewer places than its stored lines take).
  void Write(const com::Variant& document, std::int32_t reservationId, std::int32_t eventId);
  // After the commit: the written lines take their keys and reservation (their changed flag kept).
  void Committed();

 private:
  struct Written {
    cEventReservationActivity* line;
    com::Variant key;  // Empty for an edit
  };
  cEventReservationActivities* lines_ = nullptr;
  std::vector<cEventReservationActivity*> items_;
  std::int32_t reservationId_ = 0;
  std::vector<Written> written_;
};

}  // namespace events::data
