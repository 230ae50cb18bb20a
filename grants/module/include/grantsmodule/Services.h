// The grants module's services object (App.Modules.grants): the workflow verbs, the data access,
// the lists, the dialog factory and the grant details-page model, each made on its first read and
// kept, so every caller shares one of each. Dialogs.NewDialog makes a grant dialog's controller
// by its key.
#pragma once

#include <string>

#include "com/dispatch.h"
#include "com/object.h"
#include "com/variant.h"

namespace grants::module {

// The module's folder of pages, list files and report definitions: App.CacheDir followed by
// "/1033/grants" (no separator at the end).
std::string GrantsFolder();

class Dialogs : public com::Object {
 public:
  // A new controller for the key (trimmed, any case); Empty, reported, for another key.
  com::Variant NewDialog(com::Variant& DialogClass);
  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "Dialogs"; }
};

class Services : public com::Object {
 public:
  com::Variant Workflow();
  com::Variant GrantsManage();
  com::Variant ListManage();
  com::Variant Dialogs();
  com::Variant GrantDetailsPage();

  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "Services"; }

 private:
  com::Variant workflow_, manage_, lists_, dialogs_, detailsPage_;
};

}  // namespace grants::module
