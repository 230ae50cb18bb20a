/*
 * Supplies late-bound objects that play a map's custom handlers, so tests can watch how such
 * handlers are created, initialised and asked for values. Most of the classes answer through a
 * static member table built on first use, and one resolves names and calls by itself. What they
 * record or obey sits in function-local statics shared by all objects, which tests reach through
 * returned references. RegisterTestHandlers has to run before a map names one of these classes,
 * and it also resets the throwing handler's state.
 */
#include "handlers.h"

#include "com/dispatch.h"
#include "com/error.h"
#include "com/guid.h"
#include "com/late.h"
#include "com/object.h"
#include "com/registry.h"
#include "com/strings.h"
#include "xml/node.h"

namespace tarvex_test {

namespace {

class Handler : public com::Object {
 public:
  void Init(com::Variant& node, std::int16_t importMode) {
    // This is a reference to the shared record, so a test can still read it once the handler
    // object is gone.
    auto& seen = LastInit();
    ++seen.calls;
    seen.importMode = importMode;
    auto* element = xml::Node::FromDispatch(com::DispatchOf(node));
    // Written on each call, so a missing element or name leaves "" here instead of the name an
    // earlier handler saw.
    seen.nodeName = element ? element->Attribute("name").value_or("") : "";
    // `node` came by reference, so the assignment replaces the caller's node and not a local copy.
    if (element && element->Attribute("replace") == "yes")
      node = com::Variant(static_cast<com::IDispatch*>(element->firstChild().get()));
  }
  com::Variant GetValue(const com::Variant&, const com::Variant&, const std::string&, std::int16_t, std::int16_t,
                        const std::string& p1, const std::string&, const std::string&, std::int16_t,
                        const std::string&) {
    return com::Variant(p1);
  }
  const com::DispatchTable& Table() const override {
    static const auto table = com::DispatchTable::Build<Handler>("TestHandler")
        .Method("Init", &Handler::Init)
        .Method("GetValue", &Handler::GetValue)
        .Done();
    return table;
  }
};

class OneParameter : public com::Object {
 public:
  void Init(com::Variant&) {}
  const com::DispatchTable& Table() const override {
    static const auto table = com::DispatchTable::Build<OneParameter>("OneParameter").Method("Init", &OneParameter::Init).Done();
    return table;
  }
};

class Failing : public com::Object {
 public:
  void Init(com::Variant&, std::int16_t) { com::Raise(5, "TarvexTest.Failing", "no licence"); }
  const com::DispatchTable& Table() const override {
    static const auto table = com::DispatchTable::Build<Failing>("Failing").Method("Init", &Failing::Init).Done();
    return table;
  }
};

// The program's donor-text handler as the shipped templates name it: each text is the name of
// the text asked for, a profile 0, so a test sees which column got which text.
class DonorTexts : public com::Object {
 public:
  void Init(com::Variant&, std::int16_t) {}
  com::Variant GetValue(const com::Variant&, const com::Variant&, const std::string&, std::int16_t, std::int16_t,
                        const std::string&, const std::string& text, const std::string&, std::int16_t,
                        const std::string&) {
    return text == "PROFILE" ? com::Variant(std::int32_t{0}) : com::Variant(text);
  }
  const com::DispatchTable& Table() const override {
    static const auto table = com::DispatchTable::Build<DonorTexts>("DonorTexts")
        .Method("Init", &DonorTexts::Init)
        .Method("GetValue", &DonorTexts::GetValue)
        .Done();
    return table;
  }
};

// Answers its two names itself, without a member table, as a library of its own rules would.
class Throwing : public com::Object {
 public:
  com::HRESULT GetIDsOfNames(std::string_view name, com::DISPID& id) override {
    // The comma expression stores the id before S_OK is returned; an unknown name leaves `id`
    // untouched.
    if (com::EqualsNoCase(name, "Init")) return id = 1, com::S_OK;
    if (com::EqualsNoCase(name, "GetValue")) return id = 2, com::S_OK;
    return com::DISP_E_UNKNOWNNAME;
  }
  com::HRESULT Invoke(com::DISPID id, com::WORD, std::span<com::Variant>, com::Variant* result,
                      com::ExcepInfo*) override {
    if (id == 1) return com::S_OK;
    if (id != 2) return com::DISP_E_MEMBERNOTFOUND;
    // The counter is raised before the comparison, so every GetValue counts, whether it fails or
    // not. With ThrowingAt() at 2 the first call answers "kept" and the second runs the failure.
    // At 0 nothing matches, because the first count is already 1. A failure function that returns
    // normally falls through to "kept".
    if (++ThrowingCalls() == ThrowingAt() && ThrowingFailure()) ThrowingFailure()();
    if (result) *result = com::Variant(std::string("kept"));
    return com::S_OK;
  }
};

}  // namespace

int& ThrowingCalls() {
  static int calls = 0;
  return calls;
}
int& ThrowingAt() {
  static int at = 0;
  return at;
}
std::function<void()>& ThrowingFailure() {
  static std::function<void()> failure;
  return failure;
}

InitSeen& LastInit() {
  static InitSeen seen;
  return seen;
}

void RegisterTestHandlers() {
  auto& registry = com::ClassRegistry::Instance();
  registry.RegisterClass<Handler>("TarvexTest.Handler", com::MakeGuid("0D3A9E51-77B2-4C1F-8E64-5A9C2B7D1E01"));
  registry.RegisterClass<OneParameter>("TarvexTest.OneParameter", com::MakeGuid("0D3A9E51-77B2-4C1F-8E64-5A9C2B7D1E02"));
  registry.RegisterClass<Failing>("TarvexTest.Failing", com::MakeGuid("0D3A9E51-77B2-4C1F-8E64-5A9C2B7D1E03"));
  registry.RegisterClass<DonorTexts>("Benivo.ImportDisplayName", com::MakeGuid("0D3A9E51-77B2-4C1F-8E64-5A9C2B7D1E04"));
  registry.RegisterClass<Throwing>("TarvexTest.Throwing", com::MakeGuid("0D3A9E51-77B2-4C1F-8E64-5A9C2B7D1E05"));
  // LastInit() is not cleared here, so a test that counts Init calls has to reset it itself.
  ThrowingCalls() = ThrowingAt() = 0;
  ThrowingFailure() = nullptr;
}

}  // namespace tarvex_test
