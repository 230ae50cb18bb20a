// The dialog facade with every part of the module registered, as the module library registers
// them: each key of NewDialog makes a new controller of its own class, none "not available".
#include <gtest/gtest.h>

#include "com/error.h"
#include "com/registry.h"
#include "contact/Register.h"
#include "dialogs/Dialogs.h"
#include "dialogs/Register.h"
#include "donors/Register.h"
#include "mailing/Register.h"
#include "mailinglists/Register.h"
#include "templates/TemplateDialogs.h"

namespace donors::module::testing {
namespace {

std::string ClassOf(const com::Variant& v) {
  auto* object = dynamic_cast<com::Object*>(v.RawDispatch());
  return object ? object->Table().ClassName() : std::string("(none)");
}

TEST(DialogKeysTest, EveryKeyMakesANewControllerOfItsClassOnceTheModuleIsRegistered) {
  com::ClassRegistry& registry = com::ClassRegistry::Instance();
  donors::RegisterDonorClasses(registry);
  donors::contact::RegisterContactClasses(registry);
  donors::RegisterDonorDialogClasses(registry);
  donors::mailinglists::RegisterMailingListClasses(registry);
  donors::mailing::RegisterMailingClasses(registry);
  donors::templates::RegisterTemplateDialogClasses(registry);

  auto facade = com::MakeObject<Dialogs>();
  std::size_t count = 0;
  const DialogKey* keys = DialogKeys(count);
  ASSERT_EQ(count, 57u);
  for (std::size_t i = 0; i < count; ++i) {
    SCOPED_TRACE(keys[i].key);
    com::Variant key(std::string(keys[i].key));
    try {
      const com::Variant first = facade->NewDialog(key);
      const com::Variant second = facade->NewDialog(key);
      EXPECT_EQ(ClassOf(first), keys[i].className);
      EXPECT_NE(first.RawDispatch(), second.RawDispatch()) << "a fresh controller each time";
    } catch (const com::ComError& e) {
      ADD_FAILURE() << e.description();
    }
  }
}

}  // namespace
}  // namespace donors::module::testing
