// The add-in module's life: binding to its definition, page navigation, resources (widgets,
// toolbar buttons, help files) and unloading. Commands and events are in ModuleExecute.cpp.
#include "qvml/Module.h"

#include <system_error>

#include "Guarded.h"
#include "com/error.h"
#include "com/late.h"
#include "com/strings.h"
#include "files/path.h"
#include "qvml/ContentLoader.h"
#include "qvml/Globals.h"
#include "qvml/Processor.h"
#include "qvml/WebPages.h"
#include "xml/node.h"
#include "xml/node_list.h"
#include "xml/xpath.h"

namespace qvml {
namespace {

// A whole-number attribute; a missing or malformed one fails with the conversion error.
std::int32_t IntAttr(const xml::Node& node, const char* name) {
  std::optional<std::string> value = node.Attribute(name);
  return value ? com::Variant(*value).ToInt32() : com::Variant::Null().ToInt32();
}

std::string RequiredAttr(const xml::Node& node, const char* name) {
  std::optional<std::string> value = node.Attribute(name);
  if (!value) com::RaiseInvalidUseOfNull("QVML_1_12.Module");
  return *value;
}

}  // namespace

const com::DispatchTable& Module::Table() const {
  static const auto table = com::DispatchTable::Build<Module>("Module").Done();
  return table;
}

Service& Module::GetService() {
  if (!service_) service_ = com::MakeObject<Service>();
  return *service_;
}

MenuScripts& Module::Scripts() {
  if (!menuScripts_) menuScripts_ = com::MakeObject<MenuScripts>();
  return *menuScripts_;
}

com::HRESULT Module::Load(std::string&) {
  return Guarded([] { com::Raise(100, "Qvml.Module.Load", "Load should not be called for this special module."); });
}

com::HRESULT Module::Services(com::ComPtr<com::IDispatch>& services) {
  services = &GetService();
  return com::S_OK;
}

com::HRESULT Module::Initialize(com::IDispatch* application, com::IDispatch* context) {
  resourcesLoaded_ = false;
  // The loader stores the application object first; a module the host loads on its own
  // brings it here.
  if (!Globals::GetApp()) Globals::SetApp(application);
  return Guarded([&] { DoInitialize(context); });
}

void Module::DoInitialize(com::IDispatch* context) {
  const std::string uiKey = com::Get(context, "UIKey").ToString();
  com::ComPtr<ModuleDef> def = Globals::GetModuleDef(uiKey);
  def->ctxt = context;
  Service& service = GetService();
  service.key = def->key;
  Tracing::TraceModule(service.key, "Initializing module");
  if (!LoadDefinition(*def)) {
    Tracing::TraceModule(service.key, "Failed to initialize module");
    return;
  }
  def->initialized = true;
  com::Put(context, "UIKey", "");
  com::Put(context, "UIDebugMode", true);
  const std::string notFound = "/404.htm";  // after the base as it is, whatever it ends with
  if (com::AsciiLower(def->base).rfind("http://", 0) == 0) {
    if (IsSafeId(def->key)) {
      def->notFoundPage = TempFiles::GetTempFolder() + def->key + "-cache-404.htm";
      std::string ignored;
      WebPages::DownloadFile(def->base + notFound, def->notFoundPage, ignored);  // a missing page changes nothing
    }
  } else {
    def->notFoundPage = def->base + notFound;
  }
  if (auto authobject = def->dom->Attribute("authobject")) service.authkey = *authobject;
  Tracing::TraceModule(service.key, "Module was initialized successfully");
  service.loaded = true;
}

com::HRESULT Module::Navigate(const std::string& url, bool& saveTask) {
  saveTask = true;
  return Guarded([&] { saveTask = DoNavigate(url); });
}

bool Module::DoNavigate(const std::string& url) {
  Service& service = GetService();
  Tracing::TraceModule(service.key, "Navigating to: " + url);
  com::ComPtr<ModuleDef> def = Globals::GetModuleDef(service.key);
  if (!def->initialized) return true;
  if (ContentLoader::IsRemoteUrl(def->url) && !HostShell::Online()) return true;
  const std::string id = url.empty() ? std::string() : url.substr(1);
  // The id becomes a file name under the add-in's base: one that could leave it (or change the
  // page look-up) is refused.
  if (!IsSafeId(id)) {
    Tracing::TraceModule(service.key, "The page address is not valid: " + id);
    return true;
  }
  // A page the definition does not list is shown as it is, without bars.
  std::string titlebar, navbar, address = id;
  std::int16_t height = 0;
  bool cache = false, keep = true;
  if (com::ComPtr<xml::Node> page = def->dom->SelectSingleNode("./pages/page[@id=" + xml::XPathLiteral(id) + "]")) {
    const std::optional<std::string> auth = page->Attribute("auth");
    if (!service.IsItemAllowed(PageItem, service.authkey, auth ? com::Variant(*auth) : com::Variant())) return true;
    // A listed page names its bars and the title bar's height: a missing one is the
    // conversion's error, which goes back to the host.
    titlebar = RequiredAttr(*page, "titlebar");
    navbar = RequiredAttr(*page, "navbar");
    // The processor takes the height as a 16-bit number: one past it is a conversion error too.
    height = com::Variant(IntAttr(*page, "titlebarheight")).ToInt16();
    address = page->Attribute("url").value_or(id);
    cache = page->Attribute("cache").value_or("true") != "false";
    keep = page->Attribute("usehistory").value_or("true") != "false";
  }
  if (!processor_) processor_ = com::MakeObject<Processor>();
  std::string err;
  if (processor_->ProcessURL(id, address, *def, err, com::Variant(titlebar), height, com::Variant(navbar), cache) != 0)
    service.ShowWarning(*def, "Navigate failed," + err + ".");
  return keep;
}

com::HRESULT Module::Terminate() {
  return Guarded([&] { DoTerminate(); });
}

void Module::DoTerminate() {
  Service& service = GetService();
  com::ComPtr<ModuleDef> def = Globals::GetModuleDef(service.key);
  if (!def->initialized) return;
  try {
    const com::Variant buttons = com::Get(com::Get(HostShell::Shell(), "Toolbar"), "Buttons");
    for (const auto& button : def->dom->SelectNodes("./buttons/button")->Nodes()) {
      try {
        com::Call(buttons, "Remove", button->text());
      } catch (const com::ComError&) {
        // A button that is gone already needs no removal.
      }
    }
  } catch (const com::ComError&) {
    // Without a toolbar there is nothing to take down.
  }
  Globals::RemoveModuleDef(service.key);
  Tracing::TraceModule(service.key, "Module was terminated");
}

void Module::LoadResources(ModuleDef& def) {
  Service& service = GetService();
  const com::Variant app(Globals::GetApp());
  const com::Variant shell = HostShell::Shell();
  const std::string base = def.base;
  // Widgets and buttons are added once; a help file that could not be fetched is tried again
  // with the next command without adding them a second time. Adding them again would stack a
  // copy per command, and Terminate takes down one button per title: the copies would stay on
  // the toolbar after the add-in is gone.
  if (!widgetsAndButtonsAdded_) {
    const com::Variant startPage = com::Get(shell, "StartPage");
    const std::string cacheDir = com::Get(app, "CacheDir").ToString();
    for (const auto& element : def.dom->SelectNodes("./widgets/widget")->Nodes()) {
      const std::string id = element->Attribute("id").value_or("");
      const com::Variant widget = com::Call(startPage, "NewWidget", id);
      com::Put(widget, "ColumnSpan", IntAttr(*element, "col"));
      com::Put(widget, "Content", cacheDir + "/StartPage/" + id + "/" + element->Attribute("content").value_or(""));
      com::Put(widget, "Height", IntAttr(*element, "height"));
      com::Put(widget, "Title", element->text());
      com::Call(com::Get(startPage, "Widgets"), "Add", widget);
    }
    const com::Variant toolbar = com::Get(shell, "Toolbar");
    for (const auto& element : def.dom->SelectNodes("./buttons/button")->Nodes()) {
      const std::optional<std::string> auth = element->Attribute("auth");
      if (!service.IsItemAllowed(ButtonItem, service.authkey, auth ? com::Variant(*auth) : com::Variant())) continue;
      const com::Variant button = com::Call(toolbar, "NewButton", element->text());
      const std::string prefix = !base.empty() ? base
                                               : com::Get(app, "CacheDir").ToString() + "/UI/Themes/" +
                                                     com::Get(shell, "Theme").ToString() + "/";
      // The toolbar's page loads the pictures by address: a local file's is a file:// one.
      auto picture = [&](const char* attribute) {
        const std::string address = prefix + element->Attribute(attribute).value_or("");
        return IsRelative(address) ? "file://" + address : address;
      };
      com::Put(button, "ImageUp", picture("imageup"));
      com::Put(button, "ImageOver", picture("imageover"));
      com::Put(button, "ImageDisabled", picture("imagedisabled"));
      if (element->Attribute("order")) com::Put(button, "Order", IntAttr(*element, "order"));
      com::Put(button, "Action", RequiredAttr(*element, "action"));
      com::Call(com::Get(toolbar, "Buttons"), "Add", button);
    }
    widgetsAndButtonsAdded_ = true;
  }
  const std::string appDir = com::Get(app, "AppDir").ToString();
  // The help folder is the file-system library's work (App.Utils.FileSystem).
  const com::Variant fileSystem = com::Get(com::Get(app, "Utils"), "FileSystem");
  for (const auto& element : def.dom->SelectNodes("./help/content")->Nodes()) {
    const std::optional<std::string> url = element->Attribute("url");
    const std::optional<std::string> id = element->Attribute("id");
    if (!url || !id) continue;
    if (!IsSafeId(*id)) {
      Tracing::TraceModule(service.key, "Help file id is not valid: " + *id);
      continue;
    }
    std::string local;
    if (ContentLoader::IsRemoteUrl(*url)) {
      local = TempFiles::GetTempFolder() + def.key + "-1.qvc";
      std::string err;
      if (WebPages::DownloadFile(*url, local, err) != 0) {
        HostShell::ErrorUnexpected("Error getting help file: " + err, 1717);
        return;
      }
    } else {
      local = base + *url;
      if (!com::Call(fileSystem, "FileExists", local).ToBool()) {
        HostShell::ErrorUnexpected("Help file does not exist:" + *url, 1717);
        return;
      }
    }
    // The help module indexes the application folder's "Help" (file names keep their case here).
    const std::string folder = appDir + "\\Help";
    const std::string target = folder + "\\" + *id + ".qvc";
    const com::Variant installed = com::Call(fileSystem, "GetFolderItem", target);
    if (com::Get(installed, "Exists").ToBool() &&
        com::Get(installed, "Size").ToInt64() == com::Get(com::Call(fileSystem, "GetFolderItem", local), "Size").ToInt64())
      continue;
    com::Call(com::Call(fileSystem, "GetFolderItem", folder), "CreateFolder");
    com::Call(fileSystem, "CopyFolderItem", local, target, false);
    com::Call(com::Get(shell, "Help"), "ForceReindex");
  }
  resourcesLoaded_ = true;
}

std::int32_t Module::WindowStyle(const std::optional<std::string>& words) {
  const auto first = words ? words->find_first_not_of(" \t\r\n") : std::string::npos;
  if (first == std::string::npos) return kDefaultWindowStyle;
  const std::string w = com::AsciiLower(*words);
  auto has = [&](const char* word) { return w.find(word) != std::string::npos; };
  std::uint32_t style = 0;
  if (!has("nosize")) style += 0x00040000;
  if (!has("nomin")) style += 0x00020000;
  if (!has("nomax")) style += 0x00010000;
  if (!has("nosysmenu")) style += 0x00080000;
  if (has("nocaption")) style += 0x80800000u;
  if (has("topmost")) style += 0x8;
  if (has("toolwindow")) style += 0x80;
  if (has("windowedge")) style += 0x100;
  if (has("clientedge")) style += 0x200;
  return static_cast<std::int32_t>(style);
}

}  // namespace qvml
