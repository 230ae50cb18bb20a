// The grants module's services object and its dialog factory (see grantsmodule/Services.h).
#include "grantsmodule/Services.h"

#include <functional>

#include "com/late.h"
#include "com/strings.h"
#include "grantsdata/GrantsManage.h"
#include "grantsdata/ListManage.h"
#include "grantsmodule/GrantDialogs.h"
#include "grantsmodule/Workflow.h"
#include "kit/DetailsPage.h"
#include "modkit/HostLink.h"
#include "procedures/text.h"

namespace grants::module {

using com::Variant;

namespace {

// Hands out the module's service objects, each created when first asked for and then kept in its
// Services slot, so later reads give the same object. Dialogs works the other way: each NewDialog
// call with a known key makes a fresh dialog. The dispatch tables publish both classes' members by
// name, which is how the workflow verbs reach the manager and most dialogs.
template <class T>
Variant Kept(Variant& slot) {
  if (!slot.IsObject()) slot = Variant(com::MakeObject<T>().get());
  return slot;
}

}  // namespace

// The path has no trailing slash, so callers add their own before a file name. It is read from
// CacheDir again on each call.
std::string GrantsFolder() { return modkit::Text(com::Get(modkit::App(), "CacheDir")) + "/1033/grants"; }

Variant Services::Workflow() { return Kept<module::Workflow>(workflow_); }
Variant Services::GrantsManage() { return Kept<grants::GrantsManage>(manage_); }
Variant Services::ListManage() { return Kept<grants::ListManage>(lists_); }
Variant Services::Dialogs() { return Kept<module::Dialogs>(dialogs_); }
Variant Services::GrantDetailsPage() { return Kept<events::kit::DetailsPage>(detailsPage_); }

const com::DispatchTable& Services::Table() const {
  using S = Services;
  static const auto t = com::DispatchTable::Build<S>("Services")
                            .Get("Workflow", &S::Workflow)
                            .Get("GrantsManage", &S::GrantsManage)
                            .Get("ListManage", &S::ListManage)
                            .Get("Dialogs", &S::Dialogs)
                            .Get("GrantDetailsPage", &S::GrantDetailsPage)
                            .Done();
  return t;
}

// The key is trimmed and lowercased first, so " AddGrant " finds "addgrant". A missing, empty or
// null key becomes blank text, matches no maker and ends in the error call with an empty result.
Variant Dialogs::NewDialog(Variant& DialogClass) {
  const Variant& d = DialogClass.Deref();
  const std::string key = com::ToLower(benivo::TrimBlanks(d.IsEmpty() || d.IsNull() || d.IsMissing() ? "" : d.ToDisplayString()));
  // The makers are functions so that only the matching dialog is created. The workflow verbs spell
  // out "addgrant", "deletegrant" and "findgrant", so a key renamed here must change there too.
  static const std::pair<const char*, std::function<Variant()>> kMakers[] = {
      {"addgrant", [] { return Variant(com::MakeObject<AddGrantDialog>().get()); }},
      {"deletegrant", [] { return Variant(com::MakeObject<DeleteGrantDialog>().get()); }},
      {"editgrantstatus", [] { return Variant(com::MakeObject<EditGrantStatusDialog>().get()); }},
      {"customizegrantdetails", [] { return Variant(com::MakeObject<CustomizeGrantDetailDialog>().get()); }},
      {"selectgrant", [] { return Variant(com::MakeObject<SelectGrantDialog>().get()); }},
      {"findgrant", [] { return Variant(com::MakeObject<FindGrantDialog>().get()); }},
  };
  for (const auto& [name, make] : kMakers)
    if (key == name) return make();
  com::Call(modkit::Shell(), "ErrorUnexpected", "A valid dialog key must be provided.");
  return {};
}

const com::DispatchTable& Dialogs::Table() const {
  static const auto t = com::DispatchTable::Build<Dialogs>("Dialogs").Method("NewDialog", &Dialogs::NewDialog).Done();
  return t;
}

}  // namespace grants::module
