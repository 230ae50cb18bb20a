// The host's pieces the merge preparation reaches besides the document, for the tests and the
// benchmark: the module loader (App.Modules.Loader) and the SDK's mailing registries
// (App.Modules.Benivo.Mailings), and the donations module's payment types.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "bvsdk/Mailings.h"
#include "com/collection.h"
#include "com/dispatch.h"
#include "com/object.h"
#include "testing/fake.h"

namespace donors::merge::doubles {

using com::Variant;

// App.Modules.Loader: the events fired, and a module that registers its merge data on
// "mailing-data", or adds its merge-field schema on "mailing-fields", when asked to.
class Loader : public com::Object {
 public:
  std::vector<std::string> events;
  std::function<void()> onMailingData, onMailingFields;
  void FireEvent(const std::string& name) {
    events.push_back(name);
    if (name == "mailing-data" && onMailingData) onMailingData();
    if (name == "mailing-fields" && onMailingFields) onMailingFields();
  }
  const com::DispatchTable& Table() const override {
    static const auto t = com::DispatchTable::Build<Loader>("Loader").Method("FireEvent", &Loader::FireEvent).Done();
    return t;
  }
};
// App.Modules.Benivo with the donors' extensions and the mailing registries.
class Sdk : public com::Object {
 public:
  com::ComPtr<com::IDispatch> donors;
  com::ComPtr<bvsdk::Mailings> mailings = com::MakeObject<bvsdk::Mailings>();
  com::ComPtr<com::IDispatch> Donors() const { return donors; }
  com::ComPtr<bvsdk::Mailings> Mailings() const { return mailings; }
  const com::DispatchTable& Table() const override {
    static const auto t =
        com::DispatchTable::Build<Sdk>("Benivo").Get("Donors", &Sdk::Donors).Get("Mailings", &Sdk::Mailings).Done();
    return t;
  }
};

// App.Modules.Donation.AttributeManage.GetPaymentType on `donation`: every type shows its check
// and the free description (fields 5 and 2), as the program's check type does; the payment
// description asks for them.
inline void GivePaymentTypes(testing_support::Fake& donation) {
  donation.Child("AttributeManage")->On("GetPaymentType", [](std::span<Variant>) {
    auto fields = com::MakeObject<com::Collection>();
    for (std::int32_t code : {5, 2}) fields->Add(Variant(code));
    auto type = com::MakeObject<testing_support::Fake>("type");
    type->Set("Fields", Variant(fields));
    return Variant(static_cast<com::IDispatch*>(type.get()));
  });
}

}  // namespace donors::merge::doubles
