// Registration of the doubles, and the library's exported entry so that a host finds them
// in its program folder.
#include "TestDocumentProvider.h"
#include "TestFileSystem.h"
#include "TestModules.h"
#include "TestProvider.h"
#include "TestSecurityProvider.h"
#include "hostdoubles/hostdoubles.h"
#if QVTESTDOUBLES_WITH_WEB
#include "web/resources.h"
#endif

namespace hostdoubles {
namespace {

#if QVTESTDOUBLES_WITH_WEB
// The provider module's start page: enough to see that the shell loaded it, and blocks of
// their own colours for a program test to click: a link to a module's route, a location set
// to another, a link to a route the provider refuses, and a step back in the history.
constexpr const char* kStartPageHtml = R"(<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>Start</title>
<style>body { font-family: sans-serif; margin: 2em; background: #f4f7fb; color: #203040; }
a.block { display: block; width: 12em; height: 2em; margin: 0.5em 0; color: #ffffff; }</style>
</head><body><h1 id="heading">Benivo</h1><p>The start page of the test provider.</p>
<a class="block" id="donor" href="quorvane://provider/donor-view?id=5" style="background:#c04020">Donor</a>
<a class="block" id="gift" href="#" onclick="location.href = 'quorvane://provider/new-gift?amount=25'; return false;"
   style="background:#a0a020">New gift</a>
<a class="block" id="protected" href="quorvane://provider/protected-area" style="background:#2040c0">Protected</a>
<a class="block" id="back" href="#" onclick="window.external.Shell.History.GoBack(); return false;"
   style="background:#20a040">Back</a>
</body></html>
)";
// The start page that opens a modal dialog once it has loaded (a program test quits with it open).
constexpr const char* kStartPageWithDialogHtml = R"(<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>Start</title>
<style>body { font-family: sans-serif; margin: 2em; background: #f4f7fb; color: #203040; }</style>
<script>
window.addEventListener("load", function () {
  setTimeout(function () { window.external.Shell.Dialog.Load("res://providerui.dll/HTML/question.htm", "Question", 360, 220); }, 300);
});
</script>
</head><body><h1>Benivo</h1><p>The start page of the test provider, with a question.</p></body></html>
)";
constexpr const char* kQuestionHtml = R"(<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>Question</title></head>
<body style="font-family: sans-serif; background: #fff4d8"><p>Carry on?</p></body></html>
)";
#endif

}  // namespace

void RegisterTestModule(com::ClassRegistry& registry, std::string_view progId, const com::CLSID& clsid,
                        std::string name) {
  quorvane::RegisterContractClass<RecordingModule>(registry, progId, clsid, std::move(name));
}

void RegisterHostDoubles(com::ClassRegistry& registry) {
  quorvane::RegisterContractClass<TestProvider>(registry, kProviderProgId, com::MakeGuid("7E3A0C10-55B1-4C2E-8D0A-3F61B2C9A001"));
  registry.RegisterClass<TestFileSystem>(kFileSystemProgId, com::MakeGuid("7E3A0C10-55B1-4C2E-8D0A-3F61B2C9A002"));
  RegisterTestModule(registry, kProviderModuleProgId, com::MakeGuid("7E3A0C10-55B1-4C2E-8D0A-3F61B2C9A003"), "provider");
  RegisterTestModule(registry, kAddinModuleProgId, com::MakeGuid("7E3A0C10-55B1-4C2E-8D0A-3F61B2C9A004"), "");
  RegisterTestModule(registry, "QuorvaneTest.DonorModule", com::MakeGuid("7E3A0C10-55B1-4C2E-8D0A-3F61B2C9A005"), "donor");
  RegisterTestModule(registry, "QuorvaneTest.GiftModule", com::MakeGuid("7E3A0C10-55B1-4C2E-8D0A-3F61B2C9A006"), "gift");
  RegisterTestModule(registry, "QuorvaneTest.AlphaModule", com::MakeGuid("7E3A0C10-55B1-4C2E-8D0A-3F61B2C9A007"), "alpha");
#if QVTESTDOUBLES_WITH_WEB
  web::ResourceRegistry::Global().Register("providerui.dll", std::string("HTML/") + kStartPageFile, kStartPageHtml);
  web::ResourceRegistry::Global().Register("providerui.dll", std::string("HTML/") + kStartPageWithDialogFile,
                                           kStartPageWithDialogHtml);
  web::ResourceRegistry::Global().Register("providerui.dll", "HTML/question.htm", kQuestionHtml);
#endif
}

}  // namespace hostdoubles

BV_EXPORT_CLASSES(hostdoubles::RegisterHostDoubles)
