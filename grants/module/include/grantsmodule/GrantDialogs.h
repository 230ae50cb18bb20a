// The grant dialogs' controllers. Each drives one page of the module through the module kit's
// dialog controller: it hands the page its values by name on the dialog clipboard, opens it
// (Create: a window of its own; Load: the next page of the open dialog) and reads the page's
// answers back when it closes with True. They check no rights and touch no table: the pages do
// the work through App.Modules.grants.
// - AddGrantDialog ("addgrant", dialog-new-grant1.htm): names the new grant GrantInfo (required)
//   and saves it.
// - DeleteGrantDialog ("deletegrant", dialog-delete-grant.htm): confirms the delete of GrantId,
//   with or without its notes, tasks, files and gifts.
#pragma once

#include <cstdint>

#include "com/dispatch.h"
#include "com/variant.h"
#include "modkit/DialogController.h"

namespace grants::module {

// Title, Heading and Description, handed to the page as "title", "heading" and "description".
class GrantDialog : public modkit::DialogController {
 public:
  enum Text { kTitle, kHeading, kDescription };
  template <int T>
  com::Variant GetText() const { return texts_[T]; }
  template <int T>
  void SetText(const com::Variant& v) { texts_[T] = v.Deref(); }
  std::string_view ErrorSource() const override { return "GrantsModule"; }

 protected:
  void TitleInputs();
  template <class D>
  static com::DispatchTable::Builder<D> Titled(const char* name);

 private:
  com::Variant texts_[3];
};

class AddGrantDialog final : public GrantDialog {
 public:
  com::Variant GetGrantInfo() const { return grant_; }
  // Only a grant: anything else is a type mismatch.
  void SetGrantInfo(const com::Variant& v);
  const com::DispatchTable& Table() const override;

 protected:
  void OnHandleInputValues() override;

 private:
  com::Variant grant_ = com::Variant::Nothing();
};

class DeleteGrantDialog final : public GrantDialog {
 public:
  std::int32_t GetGrantId() const { return grantId_; }
  void SetGrantId(std::int32_t v) { grantId_ = v; }
  const com::DispatchTable& Table() const override;

 protected:
  void OnHandleInputValues() override;

 private:
  std::int32_t grantId_ = 0;
};

}  // namespace grants::module
