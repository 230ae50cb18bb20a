// The recurring profile dialog controllers' tables (see RecurringDialogs.h).
#include "recurring/RecurringDialogs.h"

namespace donations {

namespace {
// Describes four dialogs as constant tables instead of controller code: each plan function builds
// its table on the first call, keeps it in a local static and returns a reference to that same
// table from then on. The header passes these functions as template arguments to PlannedDialog, so
// a dialog class has no logic here beyond its table. The rows after the property list refer to
// properties by spelling, so renaming a property means changing its rows too.
DialogProperty P(const char* name) { return DialogProperty{name}; }
// The zero is typed as a 32-bit integer to match PropKind::Int32, so the property holds a number
// before anything is written to it. Passing false for writable is used for the RecurringId of the
// select dialog.
DialogProperty Whole(const char* name, bool writable = true) {
  DialogProperty p{name, PropKind::Int32, com::Variant(std::int32_t{0})};
  p.writable = writable;
  return p;
}
}  // namespace

const DialogPlan& EditRecurringPlan() {
  static const DialogPlan plan = MethodsAfter(3, DialogPlan{"DialogEditRecurring", "dialog-edit-donation-recurring-profile.htm", 0, 0,
                               {P("Title"), P("Heading"), P("Action"), Whole("RecurringId"), Whole("RecurringDonorId")},
                               {{"title", "Title", "Title"},
                                {"heading", "Heading", "Heading"},
                                {"action", "Action", "Action"},
                                {"recurringid", "RecurringId", "RecurringId"},
                                {"recurringdonorid", "RecurringDonorId", "RecurringDonorId"}},
                               {},
                               nullptr,
                               nullptr,
                               false});
  return plan;
}

const DialogPlan& SelectRecurringPlan() {
  // RecurringId and RecurringName are left out of the first list of rows and stand in the second,
  // which the other three plans leave empty.
  static const DialogPlan plan = MethodsAfter(3, DialogPlan{
      "DialogSelectRecurring", "dialog-select-donation-recurring-profile.htm", 0, 0,
      {P("Title"), P("Heading"), P("Description"), Whole("DonorId"), Whole("RecurringId", false),
       DialogProperty{"RecurringName", PropKind::Text, com::Variant(std::string()), true, nullptr, false}},
      {{"title", "Title", "Title"},
       {"heading", "Heading", "Heading"},
       {"description", "Description", "Description"},
       {"donorid", "DonorId", "DonorId", true}},
      {{"recurringid", "RecurringId"}, {"recurringname", "RecurringName"}},
      nullptr,
      // A step opened from the choice page comes back to it.
      [](DialogController&, com::Variant&, const com::Variant&, com::Variant& allowClose) {
        // The refusal is unconditional: the other arguments are ignored, and the answer goes back
        // through the allowClose reference.
        allowClose = com::Variant(false);
      }});
  return plan;
}

const DialogPlan& DeleteRecurringPlan() {
  // The RecurringId row carries the same extra true as DonorId in the select plan; the three text
  // rows leave that value at its default.
  static const DialogPlan plan = MethodsAfter(kMethodsLast, DialogPlan{"DialogDeleteRecurring", "dialog-delete-donation-recurring-profile.htm", 0, 0,
                               {P("Title"), P("Heading"), P("Description"), Whole("RecurringId")},
                               {{"title", "Title", "Title"},
                                {"heading", "Heading", "Heading"},
                                {"description", "Description", "Description"},
                                {"recurringid", "RecurringId", "RecurringId", true}},
                               {},
                               nullptr,
                               nullptr,
                               false});
  return plan;
}

const DialogPlan& CustRecurringDtlPlan() {
  // Settings is an object property and is given no starting value here, unlike the whole numbers,
  // which start at 0.
  static const DialogPlan plan = MethodsAfter(2, DialogPlan{"DialogCustRecurringDtl", "dialog-customize-recurringprofile-details.htm", 375, 440,
                               {P("Title"), P("Heading"), DialogProperty{"Settings", PropKind::Object}},
                               {{"title", "Title", "Title"},
                                {"heading", "Heading", "Heading"},
                                {"settings", "Settings", "Settings", false, true}},
                               {},
                               nullptr,
                               nullptr,
                               false});
  return plan;
}

}  // namespace donations
