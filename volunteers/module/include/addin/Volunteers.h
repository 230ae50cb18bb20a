// The volunteers add-in's services object, `Volunteers` (the definition's object "Volunteers",
// reached as App.Modules.volunteer.Objects("Volunteers")): the add-in's five managers, its
// dialog factory and its Utils, each made on its first read and kept for the object's life.
// `Dialogs.NewDialog(key)` makes a new controller for each call: the key is taken in lower case
// without its outer blanks; a key it does not know is told ("A valid dialog key must be
// provided.") and the call fails.
#pragma once

#include "com/dispatch.h"
#include "com/object.h"
#include "com/variant.h"

namespace volunteers::addin {

inline constexpr const char* kNoDialogKey = "A valid dialog key must be provided.";

class Dialogs : public com::Object {
 public:
  com::Variant NewDialog(com::Variant& DialogClass);
  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "Dialogs"; }
};

class Volunteers : public com::Object {
 public:
  Volunteers();
  // Stores the application when none is stored, and this object as the services object when
  // none is stored.
  void OnInitialize(com::Variant& oApp);
  com::Variant VolunteerManage();
  com::Variant JobManage();
  com::Variant AssignmentManage();
  com::Variant ListManage();
  com::Variant HourManage();
  com::Variant Dialogs();
  com::Variant Utils();

  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "Volunteers"; }

 private:
  com::Variant volunteerManage_, jobManage_, assignmentManage_, listManage_, hourManage_, dialogs_, utils_;
};

}  // namespace volunteers::addin
