// The grant dialogs' controllers (see grantsmodule/GrantDialogs.h).
#include "grantsmodule/GrantDialogs.h"

#include "com/error.h"
#include "grantsdata/Grant.h"

namespace grants::module {

using com::Variant;

void GrantDialog::TitleInputs() {
  Input(texts_[kTitle], "Title", "title");
  Input(texts_[kHeading], "Heading", "heading");
  Input(texts_[kDescription], "Description", "description");
}

template <class D>
com::DispatchTable::Builder<D> GrantDialog::Titled(const char* name) {
  auto table = com::DispatchTable::Build<D>(name);
  table.Property("Title", &D::template GetText<kTitle>, &D::template SetText<kTitle>)
      .Property("Heading", &D::template GetText<kHeading>, &D::template SetText<kHeading>)
      .Property("Description", &D::template GetText<kDescription>, &D::template SetText<kDescription>)
      .Method("Create", &D::Create)
      .Method("Load", &D::Load);
  return table;
}

void AddGrantDialog::SetGrantInfo(const Variant& v) {
  const Variant& d = v.Deref();
  if (d.IsObject() && !d.IsNothing() && !dynamic_cast<cGrant*>(d.RawDispatch())) com::RaiseTypeMismatch("AddGrantDialog");
  grant_ = d.IsObject() ? d : Variant::Nothing();
}

void AddGrantDialog::OnHandleInputValues() {
  TitleInputs();
  InputByRef(grant_, "GrantInfo", "GrantInfo", true);
  template_->SetContentFile("dialog-new-grant1.htm");
}

const com::DispatchTable& AddGrantDialog::Table() const {
  using D = AddGrantDialog;
  static const auto t =
      Titled<D>("AddGrantDialog").Get("GrantInfo", &D::GetGrantInfo).PutRef("GrantInfo", &D::SetGrantInfo).Done();
  return t;
}

void DeleteGrantDialog::OnHandleInputValues() {
  TitleInputs();
  Input(Variant(grantId_), "GrantId", "grantid", true);
  template_->SetContentFile("dialog-delete-grant.htm");
}

const com::DispatchTable& DeleteGrantDialog::Table() const {
  using D = DeleteGrantDialog;
  static const auto t = Titled<D>("DeleteGrantDialog").Property("GrantId", &D::GetGrantId, &D::SetGrantId).Done();
  return t;
}

}  // namespace grants::module
