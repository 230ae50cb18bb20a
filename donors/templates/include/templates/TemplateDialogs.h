// The letter template dialogs' controllers: a new template's name, category and content type
// ("addmailingtemplate"), saving a template under its name or a new one ("savetemplate", which
// needs the right to manage the letter library) and a letter's page layout
// ("mailingtemplatelayout"). Each passes its values to its page through the host dialog's
// clipboard and reads them back when the page confirms.
#pragma once

#include <cstdint>
#include <string>

#include "com/registry.h"
#include "contact/ContactDialogs.h"

namespace donors::templates {

class AddMailingTemplateDialog : public contact::ContactDialog {
 public:
  std::int32_t contentType = 0, fkCategory = 0;
  std::string templateName, action;
  const com::DispatchTable& Table() const override;
  void OnHandleInputValues() override;
  void OnHandleReturnValue(com::Variant& returnValue) override;
};

class SaveTemplateDialog : public contact::ContactDialog {
 public:
  std::int32_t templateId = 0, fkCategory = 0, contentType = 0, saveAction = 0;
  std::string templateName;
  const com::DispatchTable& Table() const override;
  void OnHandleInputValues() override;
  void OnHandleReturnValue(com::Variant& returnValue) override;

 protected:
  std::optional<Right> NeededRight() const override {
    return Right{"mailings/managelibrary", "save a letter", "Save Letter"};
  }
};

class MailingTempLayoutDialog : public contact::ContactDialog {
 public:
  std::int16_t size = 0, orientation = 0;
  double sizeHeight = 0, sizeWidth = 0, marginTop = 0, marginBottom = 0, marginLeft = 0, marginRight = 0, header = 0,
         footer = 0;
  bool allSections = false;
  // The layout page is taller than the others (550 x 560).
  com::Variant Create();
  const com::DispatchTable& Table() const override;
  void OnHandleInputValues() override;
  void OnHandleReturnValue(com::Variant& returnValue) override;
};

void RegisterTemplateDialogClasses(com::ClassRegistry& registry);

}  // namespace donors::templates
