// The dialog controllers of the mailing lists: a list's name, description, kind and template
// ("mailinglist", dialog-mailinglist.htm, which needs "mailings/managelists"), the choice of one
// list ("selectlist"), a donor's lists to join or leave ("selectlists") and the content type a
// smart list's mailing is converted to ("mailingconversiondialog"). Each drives its page
// through the module kit's dialog template, as the contact dialogs do; the caller saves what the
// page chose (the lists page through ListManage, the donor's lists page through MailingManage).
#pragma once

#include <optional>
#include <string>

#include "com/dispatch.h"
#include "contact/ContactDialogs.h"

namespace donors::mailinglists {

class EditMailingListDialog : public contact::ContactDialog {
 public:
  com::Variant name, description, listType, favorite, action, key, message;
  std::int32_t fkTemplate = 0;
  const com::DispatchTable& Table() const override;
  void OnHandleInputValues() override;
  void OnHandleReturnValue(com::Variant& returnValue) override;

 protected:
  std::optional<Right> NeededRight() const override {
    return Right{"mailings/managelists", "create/edit a mailing list", "Create/Edit Mailing List"};
  }
};

// "selectlist" and "selectlists": the same values, the second with the donor and no list read back.
class SelectListDialog : public contact::ContactDialog {
 public:
  // The one-list dialog keeps the content type as text, the donor's lists as a number.
  explicit SelectListDialog(bool several = false)
      : listContentType(several ? com::Variant(std::int32_t{0}) : com::Variant(std::string())), several_(several) {}
  std::int32_t listId = 0, listType = 0, donorId = 0;
  com::Variant listContentType, listName = com::Variant(std::string());
  // The one-list page is 600 wide and 460 high; the donor's lists take the template's default.
  com::Variant Create();
  const com::DispatchTable& Table() const override;
  void OnHandleInputValues() override;
  void OnHandleReturnValue(com::Variant& returnValue) override;

 protected:
  bool several_;
};

// "editfielditem" and "editlettercategory": one entry of a pick list, with the whole list and
// the id of the entry edited for the page's own checks; a dialog 600 wide and 200 high.
class EditFieldItemDialog : public contact::ContactDialog {
 public:
  explicit EditFieldItemDialog(bool letterCategory = false) : letterCategory_(letterCategory) {}
  com::Variant action;
  std::string value, description;
  bool visible = false;
  std::int32_t editId = 0;
  com::Variant fieldItems;
  com::Variant Create();
  const com::DispatchTable& Table() const override;
  void OnHandleInputValues() override;
  void OnHandleReturnValue(com::Variant& returnValue) override;

 private:
  bool letterCategory_;
};

class MailingConversionDialog : public contact::ContactDialog {
 public:
  std::string mailingContentType, smartListType;
  const com::DispatchTable& Table() const override;
  void OnHandleInputValues() override;
  void OnHandleReturnValue(com::Variant& returnValue) override;
};

}  // namespace donors::mailinglists
