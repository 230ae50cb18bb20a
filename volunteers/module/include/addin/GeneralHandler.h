// The general handler object: sign-in brings the add-in's tables, views and scriptlets to the
// definition's `schema` (the kit's installer with the setting "volunteer-addin-init", read by the
// number it begins with, and the lists tables, views and scripts; a newer database is told and
// stops the sign-in's work) and
// then removes the volunteer data of donors that are deleted or missing; interactions of the
// groups "Job" and "Screening" offer "View Volunteer Profile" (and "View Job").
#pragma once

#include <string>

#include "addin/Handler.h"

namespace volunteers::addin {

inline constexpr const char* kNewerSchemaMessage = "This Addin cannot work with this database.  Please contact Tessaly.";

// The query of the donors whose volunteer data goes, with the delete type each needs (1: gone
// from donor_donors, 0: marked deleted), in the open document's dialect.
std::string DeletedDonorsQuery(bool sqlServer);

class GeneralHandler : public HandlerObject {
 public:
  void EventHandler(com::Variant& Ev) override;
  void InitializeAddin();
  // Removes the volunteer data of the query's donors, one VolunteerManage.DeleteDonorFromVolunteers
  // per row, in one document transaction; a progress window shows from 1000 donors (or when
  // asked), moves on with every donor and closes on every way out.
  void UpdateDeletedDonors(bool showProgress);

 private:
  void AddInteractionMenuItems(const com::Variant& Ev);
  void RunInteractionCommand(const com::Variant& Ev);
};

}  // namespace volunteers::addin
