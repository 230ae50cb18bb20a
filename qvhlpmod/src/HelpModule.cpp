// The help module: routes of the help URLs, the help window, the module's set-up.
#include "qvhlpmod/HelpModule.h"

#include "com/guarded.h"
#include "com/late.h"
#include "com/registry.h"
#include "qvhlpmod/HelpPages.h"
#include "qvhlpmod/SearchUtils.h"

namespace qvhlpmod {
namespace {

constexpr com::CLSID Clsid(std::uint8_t n) {
  com::CLSID id = com::MakeGuid("8D41A6E2-5C07-4B9F-B3E1-6F2A90C47D00");
  id.data4[7] = n;
  return id;
}

// The help window's page source (a URL) and its style: sizing border, tool window, topmost.
constexpr std::int32_t kUiUrl = 3;
constexpr std::int32_t kHelpWindowStyle = 262281;

// "<module>/<file>" into its two parts; none unless there are exactly two.
bool SplitPair(const std::string& text, std::string& first, std::string& second) {
  const std::size_t slash = text.find('/');
  if (slash == std::string::npos || text.find('/', slash + 1) != std::string::npos) return false;
  first = text.substr(0, slash);
  second = text.substr(slash + 1);
  return true;
}

}  // namespace

const com::DispatchTable& HelpModuleStub::Table() const {
  static const auto table = com::DispatchTable::Build<HelpModuleStub>("HelpModuleStub").Done();
  return table;
}

HelpServices& HelpModuleStub::Svc() {
  if (!services_) services_ = com::MakeObject<HelpServices>();
  return *services_;
}

void HelpModuleStub::Attach(std::shared_ptr<HelpHost> host) {
  host_ = std::move(host);
  Svc().Attach(host_);
}

com::HRESULT HelpModuleStub::Initialize(com::IDispatch* application, com::IDispatch* context) {
  return com::Guarded([&] {
    const com::Variant app(application);
    context_ = com::Variant(context);
    Attach(MakeAppHost(app));
    // The module's pages come from a development folder only when one is set.
    std::string folder;
    try {
      const com::Variant value = com::Get(com::Get(app, "Preferences"), "Value", std::string("help"), std::string("UIDebugFolder"));
      if (!value.IsEmpty() && !value.IsNull()) folder = value.ToDisplayString();
    } catch (const com::ComError&) {
      // No preferences yet: no debug folder.
    }
    if (!folder.empty() && context) {
      com::Put(context_, "UIDebugMode", true);
      com::Put(context_, "UIDebugFolder", folder + "/help");
    }
    LoadStopWords();
  });
}

com::HRESULT HelpModuleStub::Services(com::ComPtr<com::IDispatch>& services) {
  services = com::ComPtr<com::IDispatch>(&Svc());
  return com::S_OK;
}

com::HRESULT HelpModuleStub::Execute(const std::string& url, com::IDispatch* queryString) {
  return com::Guarded([&] {
    if (com::ToLower(url) != "/window" || context_.IsEmpty()) return;
    com::Call(context_, "LoadWindow", kUiUrl, std::string("res://qvapui.dll/userpanel"),
              std::string("quorvane-help-window"), com::Variant(queryString), std::string("Help"), std::int32_t{400},
              std::int32_t{300}, kHelpWindowStyle);
  });
}

bool HelpModuleStub::Route(const std::string& path) {
  HelpPages pages(Svc());
  if (path == "/search") {
    pages.ShowSearchPage(host_->QueryItem("query"));
  } else if (path == "/open-document") {
    const std::string key = host_->QueryItem("key");
    std::string module, file;
    if (!key.empty()) {
      if (SplitPair(key, module, file)) pages.OpenDocumentByFile(module, file);
    } else if (std::string id = host_->QueryItem("id"); !id.empty()) {
      // The pane passes the searched words along with the key ("<key>&q=<words>").
      pages.OpenDocumentByKey(id.substr(0, id.find("&q=")));
    }
  } else if (path == "/contents") {
    pages.ShowContents();
  } else if (path == "/context") {
    pages.ShowContextHelp(host_->QueryItem("module"), host_->QueryItem("task"));
    return false;
  } else {
    std::string module, file;
    // Two parts, either of them possibly empty: a document that does not exist shows the
    // missing page, as a key of the same form does.
    if (path.size() > 1 && path[0] == '/' && SplitPair(path.substr(1), module, file))
      pages.OpenDocumentByFile(module, file);
  }
  return true;
}

com::HRESULT HelpModuleStub::Navigate(const std::string& url, bool& saveTask) {
  saveTask = true;
  return com::Guarded([&] { saveTask = Route(url); });
}

void RegisterHelpModuleClasses(com::ClassRegistry& registry) {
  quorvane::RegisterContractClass<HelpModuleStub>(registry, "QVHELP_1_12.HelpModuleStub", Clsid(1));
  registry.RegisterClass<HelpServices>("QVHELP_1_12.HelpServices", Clsid(2));
}

}  // namespace qvhlpmod
