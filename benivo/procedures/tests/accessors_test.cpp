// The module-wide references: null until stored, one counted reference each, replaced (and the
// old one released) by the next store. Its own executable, so nothing has stored them before.
#include <gtest/gtest.h>

#include "host/Application.h"
#include "procedures/accessors.h"
#include "procedures/win_functions.h"

namespace benivo {
namespace {

using Getter = com::ComPtr<com::IDispatch> (*)();
using Setter = void (*)(com::ComPtr<com::IDispatch>);

struct Reference {
  const char* name;
  Getter get;
  Setter set;
};

const Reference kReferences[] = {
    {"application", modQuorvane::GetApplication, modQuorvane::SetApplication},
    {"module context", modQuorvane::GetModuleContext, modQuorvane::SetModuleContext},
    {"document provider", modProvider::GetDocumentProvider, modProvider::SetDocumentProvider},
    {"security provider", modProvider::GetSecurityProvider, modProvider::SetSecurityProvider},
    {"connection manager", modDocHelper::GetConnectionManager, modDocHelper::SetConnectionManager},
};

TEST(ModuleReferences, NullUntilStoredThenTheSameObjectHeldOnce) {
  for (const Reference& r : kReferences) {
    SCOPED_TRACE(r.name);
    EXPECT_FALSE(r.get());
    auto first = com::MakeObject<hostdouble::Document>();
    auto second = com::MakeObject<hostdouble::Document>();
    r.set(first);
    r.set(first);
    EXPECT_EQ(first->RefCount(), 2u);  // ours and the module's
    EXPECT_EQ(r.get().get(), static_cast<com::IDispatch*>(first.get()));
    r.set(second);
    EXPECT_EQ(first->RefCount(), 1u);
    EXPECT_EQ(r.get().get(), static_cast<com::IDispatch*>(second.get()));
    r.set(nullptr);
  }
}

TEST(ModuleReferences, RequireApplicationFailsWithMissingObjectBeforeTheHostIsKnown) {
  modQuorvane::SetApplication(nullptr);
  try {
    RequireApplication();
    FAIL() << "no error";
  } catch (const com::ComError& e) {
    EXPECT_EQ(e.number(), 91);
  }
}

}  // namespace
}  // namespace benivo
