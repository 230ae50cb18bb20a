// A module library for the registry's tests: one class, registered through the exported
// entry the way every module library of the program registers its classes. The tests load
// it at run time with ClassRegistry::LoadLibraries.
#include <string>

#include "com/dispatch.h"
#include "com/registry.h"

namespace bvtest {

class Greeter final : public com::Object {
 public:
  std::string Greet(const std::string& name) { return "Hello, " + name; }

  const com::DispatchTable& Table() const override {
    static const auto table = com::DispatchTable::Build<Greeter>("BvTest.Greeter")
        .Method("Greet", &Greeter::Greet)
        .Done();
    return table;
  }
};

constexpr com::CLSID kClsidGreeter = com::MakeGuid("3F1C2B7A-5D64-4E0B-9A2F-7C81D3E4B501");

void RegisterTestModule(com::ClassRegistry& registry) {
  registry.RegisterClass<Greeter>("BvTest.Greeter.1", kClsidGreeter);
}

}  // namespace bvtest

BV_EXPORT_CLASSES(bvtest::RegisterTestModule)
