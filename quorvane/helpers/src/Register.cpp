// The helper library's classes under their ProgIDs, and the library's exported entry.
#include "com/registry.h"
#include "Activity.h"
#include "DataObjects.h"
#include "PageObjects.h"
#include "Updater.h"
#include "helpers/helpers.h"

namespace helpers {

// Fills the registry it is given with the library's classes, pairing each C++ type with the ProgID
// callers create it by and a class GUID. The export entry at the end of the file hands this
// function to the host's class loading, so a class left out here can't be created by name through
// it.
void RegisterHelperClasses(com::ClassRegistry& r) {
  r.RegisterClass<Updater>("QUORVANE_1_12.Updater", com::MakeGuid("3E5A9C41-6B27-4F0D-8C13-9A4E2B7D5101"));
  r.RegisterClass<ControlCollection>("QUORVANE_1_12.ControlCollection",
                                     com::MakeGuid("3E5A9C41-6B27-4F0D-8C13-9A4E2B7D5102"));
  r.RegisterClass<PageContext>("QUORVANE_1_12.PageContext", com::MakeGuid("3E5A9C41-6B27-4F0D-8C13-9A4E2B7D5103"));
  r.RegisterClass<ObjectFactory>("QUORVANE_1_12.ObjectFactory", com::MakeGuid("3E5A9C41-6B27-4F0D-8C13-9A4E2B7D5104"));
  r.RegisterClass<ItemList>("QUORVANE_1_12.ItemList", com::MakeGuid("3E5A9C41-6B27-4F0D-8C13-9A4E2B7D5105"));
  r.RegisterClass<UserInterface>("QUORVANE_1_12.UserInterface", com::MakeGuid("3E5A9C41-6B27-4F0D-8C13-9A4E2B7D5106"));
  r.RegisterClass<ParamList>("QUORVANE_1_12.ParamList", com::MakeGuid("3E5A9C41-6B27-4F0D-8C13-9A4E2B7D5107"));
  r.RegisterClass<CommonLists>("QUORVANE_1_12.CommonLists", com::MakeGuid("3E5A9C41-6B27-4F0D-8C13-9A4E2B7D5108"));
  r.RegisterClass<WMIInfo>("QUORVANE_1_12.WMIInfo", com::MakeGuid("3E5A9C41-6B27-4F0D-8C13-9A4E2B7D5109"));
  r.RegisterClass<Activity>("QUORVANE_1_12.Activity", com::MakeGuid("3E5A9C41-6B27-4F0D-8C13-9A4E2B7D510B"));
  // The GUIDs differ only in their final digits, and 510A and 510B are both taken, so a new class
  // needs another ending. Unlike its ProgID, this class's error source has no version suffix.
  r.RegisterClass<NotificationPopup>("QUORVANE.Notification.2", com::MakeGuid("3E5A9C41-6B27-4F0D-8C13-9A4E2B7D510A"));
}

}  // namespace helpers

BV_EXPORT_CLASSES(helpers::RegisterHelperClasses)
