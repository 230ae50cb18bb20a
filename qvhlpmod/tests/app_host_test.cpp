// The module's host over the application object: a page handed to the help pane, whether or
// not the pane can take it yet.
#include <gtest/gtest.h>

#include <span>

#include "com/error.h"
#include "qvhlpmod/HelpHost.h"
#include "testing/fake.h"

namespace qvhlpmod {
namespace {

using testing_support::Fake;

// A pane that is not ready refuses its page: the refusal is passed over without a word, and
// the next page tries again.
TEST(AppHost, APageGoesToThePaneAndARefusalIsPassedOverQuietly) {
  for (const bool ready : {true, false}) {
    SCOPED_TRACE(ready ? "ready" : "not ready");
    auto app = com::MakeObject<Fake>("App");
    auto shell = app->Child("Shell");
    auto script = shell->Child("Help")->Child("Script");
    if (!ready)
      script->On("SetUserContents", [](std::span<com::Variant>) -> com::Variant {
        throw com::ComError(com::E_UNEXPECTED);
      });
    const auto host = MakeAppHost(com::Variant(com::ComPtr<com::IDispatch>(app)));
    EXPECT_NO_THROW(host->ShowHtml("<p>one</p>"));
    EXPECT_NO_THROW(host->ShowHtml("<p>two</p>"));
    EXPECT_EQ(script->CallsOf("SetUserContents"),
              (std::vector<std::string>{"SetUserContents(HelpContents, <p>one</p>)",
                                        "SetUserContents(HelpContents, <p>two</p>)"}));
    EXPECT_TRUE(shell->CallsOf("Trace").empty());
  }
}

}  // namespace
}  // namespace qvhlpmod
