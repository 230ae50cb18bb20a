// The add-in module's commands: bus events handed to the handler objects the definition
// names, context help from page help files, the add-in's menus merged into the host's task
// menu (with the scripts behind script items), menu scripts, module windows, and the
// catch-all that passes other host broadcasts to the add-in's "application-execute" handler.

#include "Guarded.h"
#include "com/error.h"
#include "com/late.h"
#include "com/strings.h"
#include "qvml/Events.h"
#include "qvml/ContentLoader.h"
#include "qvml/Globals.h"
#include "qvml/Module.h"
#include "qvml/WebPages.h"
#include "xml/document.h"
#include "xml/node.h"
#include "xml/node_list.h"
#include "xml/xpath.h"

namespace qvml {
namespace {

com::Variant LoaderServices() { return com::Get(com::Get(Globals::GetApp(), "Modules"), "Loader"); }

bool ScopeApplies(const std::optional<std::string>& scope, bool online) {
  if (scope == "online") return online;
  if (scope == "offline") return !online;
  return true;
}

}  // namespace

com::HRESULT Module::Execute(const std::string& url, com::IDispatch* queryString) {
  return Guarded([&] { DoExecute(url, queryString); });
}

void Module::DoExecute(const std::string& url, com::IDispatch* queryString) {
  Service& service = GetService();
  if (!service.loaded) return;
  com::ComPtr<ModuleDef> def = Globals::GetModuleDef(service.key);
  if (!def->initialized) return;
  if (def->remote && !HostShell::Online()) return;
  if (!resourcesLoaded_) {
    try {
      LoadResources(*def);
    } catch (const com::ComError& e) {
      service.ShowDisabledError(*def, "Failed to complete initialization., " + e.description());
      return;
    }
  }
  const std::string command = com::AsciiLower(url);
  if (command == "/qvml-event") {
    DispatchEvent(*def);
  } else if (command == "contexthelp") {
    ContextHelp(*def);
  } else if (command == "taskmenu") {
    try {
      ComposeTaskMenu(*def);
    } catch (const com::ComError& e) {
      service.ShowDisabledError(*def, "Failed to load its menus for '" + command + "', " + e.description());
    }
  } else if (command == "/menuscript") {
    RunMenuScript(*def, queryString);
  } else if (url.rfind("/window/", 0) == 0) {
    OpenWindow(*def, url, queryString);
  } else if (!url.empty() && url[0] != '/') {
    CatchAll(*def, url, queryString);
  }
}

void Module::DispatchEvent(ModuleDef& def) {
  com::Variant event = com::Get(LoaderServices(), "CurrentEvent");
  if (!event.IsObject() || event.IsNothing()) return;
  const std::string key = com::Get(event, "Key").ToString();
  com::ComPtr<xml::Node> handler = def.dom->SelectSingleNode("./handlers/handler[@id=" + xml::XPathLiteral(key) + "]");
  if (!handler) return;
  try {
    const std::optional<std::string> object = handler->Attribute("object");
    if (!object) return;
    const com::Variant target = GetService().Object(*object);
    com::Call(target, "EventHandler", com::Ref(event));
  } catch (const com::ComError& e) {
    GetService().ShowDisabledError(def, "Failed to process its '" + key + "' handler, " + e.description());
  }
}

void Module::ContextHelp(ModuleDef& def) {
  const com::Variant shell = HostShell::Shell();
  const com::Variant task = com::Get(com::Get(shell, "History"), "CurrentTask");
  if (com::Get(task, "Hostname").ToString() != GetService().key) return;
  const std::string path = com::Get(task, "Urlpath").ToString();
  const std::string id = path.empty() ? std::string() : path.substr(1);
  com::ComPtr<xml::Node> page = def.dom->SelectSingleNode("./pages/page[@id=" + xml::XPathLiteral(id) + "]");
  if (!page) return;
  const std::string help = page->Attribute("help").value_or("");
  if (help.empty()) return;
  const std::string address = def.base.empty() ? help : def.base + help;
  std::string text;
  // The definition's base decides where help comes from: a remote add-in's help is fetched, any
  // other help is a file, whatever its own attribute looks like. An https base is as remote as
  // an http one (the engine loads https add-ins), so its help is fetched too, not taken for a
  // missing file.
  if (ContentLoader::IsRemoteUrl(def.base)) {
    std::string err;
    if (WebPages::DownloadText(address, text, err) != 0) {
      text.clear();
      HostShell::ErrorSystem("Error downloading help file: " + address + ", " + err);
    }
  } else if (Globals::Files().FileExists(address)) {
    text = Globals::Files().ReadText(address);
  } else {
    // The help pane is emptied rather than left showing another page's help.
    HostShell::ErrorSystem("Help file does not exist: " + address + ", ");
  }
  com::Put(com::Get(shell, "Help"), "Context", text);
}

void Module::ComposeTaskMenu(ModuleDef& def) {
  Service& service = GetService();
  MenuScripts& scripts = Scripts();
  scripts.ClearScripts();
  const com::Variant shell = HostShell::Shell();
  const com::Variant task = com::Get(com::Get(shell, "History"), "CurrentTask");
  const std::string address = com::Get(task, "Protocol").ToString() + "://" + com::Get(task, "Hostname").ToString() +
                              com::Get(task, "Urlpath").ToString();
  const auto menus = def.dom->SelectNodes("./taskmenu/menu[@task=" + xml::XPathLiteral(address) + "]")->Nodes();
  if (menus.empty()) return;
  const std::string authkey = service.authkey;
  const bool online = HostShell::Online();
  const com::Variant taskmenu = com::Get(shell, "Taskmenu");
  for (const auto& menu : menus) {
    if (!ScopeApplies(menu->Attribute("scope"), online)) continue;
    const std::string menuAuth = menu->Attribute("auth").value_or("");
    // A menu's right is asked of the authorisation object even when the definition names none
    // (the look-up then fails and the add-in is disabled); an item's right only when it does.
    if (!menuAuth.empty() && !com::Call(service.Object(authkey), "IsTaskItemAllowed", menuAuth).ToBool()) continue;
    auto doc = com::MakeObject<xml::Document>();
    doc->put_async(false);
    // A menu that cannot be read fails the composition rather than be written back empty.
    if (!doc->LoadXml(com::Get(taskmenu, "Xml").ToString()))
      com::Raise(5, "QVML_1_12.Module", "The task menu is not valid XML: " + doc->LastError().Reason());
    com::ComPtr<xml::Node> root = doc->SelectSingleNode("/taskmenu");
    if (!root) com::Raise(5, "QVML_1_12.Module", "The task menu has no taskmenu element");
    for (const auto& item : menu->SelectNodes("item")->Nodes()) {
      if (!ScopeApplies(item->Attribute("scope"), online)) continue;
      const std::string auth = item->Attribute("auth").value_or("");
      if (!auth.empty() && !authkey.empty() &&
          !com::Call(service.Object(authkey), "IsTaskItemAllowed", auth).ToBool())
        continue;
      const std::string id = item->Attribute("id").value_or("");
      const std::string type = item->Attribute("type").value_or(id.empty() ? "" : "object");
      const std::string text = item->Attribute("text").value_or("");
      const std::string section = item->Attribute("section").value_or("");
      const std::string selected = item->Attribute("selected").value_or("false");
      const std::string before = item->Attribute("before").value_or("");
      const std::string within = item->Attribute("within").value_or("");
      const std::string language = item->Attribute("language").value_or("vbscript");
      const bool expandable = item->Attribute("expandable").value_or("false") == "true";
      const std::string content = item->text();

      com::ComPtr<xml::Node> created;
      if (type == "call" || type == "link") {
        created = doc->CreateElement("item");
        created->SetAttribute("title", text);
        created->SetAttribute("type", type);
        created->SetAttribute("selected", selected);
        created->SetAttribute("command", content);
      } else if (type == "text") {
        created = doc->CreateElement("item");
        created->SetAttribute("type", "text");
        created->AppendChild(*doc->CreateCDATASection(content));
      } else if (type == "spacer") {
        created = doc->CreateElement("spacer");
        created->SetAttribute("height", content);
      } else if (type == "script") {
        com::Variant code(content), lang(language);
        const std::int32_t index = scripts.AddScript(code, lang);
        created = doc->CreateElement("item");
        created->SetAttribute("title", text);
        created->SetAttribute("type", "call");
        created->SetAttribute("selected", selected);
        created->SetAttribute("command", "App.Execute('quorvane://" + service.key + "/menuscript?index=" +
                                             std::to_string(index) + "')");
      } else if (type == "object") {
        created = doc->CreateElement("item");
        created->SetAttribute("title", text);
        created->SetAttribute("type", "call");
        created->SetAttribute("selected", selected);
        created->SetAttribute("id", id);
        created->SetAttribute("command", "");
      } else {
        Tracing::TraceModule(service.key, "Taskmenu item skipped, unknown type '" + type + "': " + text);
        continue;
      }

      com::ComPtr<xml::Node> target = doc->SelectSingleNode("/taskmenu/section[@title=" + xml::XPathLiteral(within) + "]");
      if (!target) {
        if (!within.empty()) {
          target = doc->CreateElement("section");
          target->SetAttribute("title", within);
          root->AppendChild(*target);
        } else {
          target = root;
        }
      }
      com::ComPtr<xml::Node> placed = created;
      if (com::ComPtr<xml::Node> existing = target->SelectSingleNode("./section[@title=" + xml::XPathLiteral(section) + "]")) {
        target = existing;
        if (expandable) target->SetAttribute("expandable", "true");
      } else if (!section.empty()) {
        placed = doc->CreateElement("section");
        placed->SetAttribute("title", section);
        placed->AppendChild(*created);
        if (expandable) placed->SetAttribute("expandable", "true");
      }
      com::ComPtr<xml::Node> anchor;
      if (!before.empty()) {
        anchor = target->SelectSingleNode(".//item[@title=" + xml::XPathLiteral(before) + "]");
        if (!anchor) anchor = target->SelectSingleNode(".//section[@title=" + xml::XPathLiteral(before) + "]");
      }
      com::ComPtr<xml::Node> old = doc->SelectSingleNode("//item[@title=" + xml::XPathLiteral(text) + "]");
      if (old && !anchor) anchor = old;
      if (anchor) {
        anchor->parentNode()->InsertBefore(*placed, anchor.get());
      } else {
        target->AppendChild(*placed);
      }
      if (old) old->parentNode()->RemoveChild(*old);
      Tracing::TraceModule(service.key, "Taskmenu item inserted: " + text);
    }
    com::Put(taskmenu, "Xml", doc->xml());
  }
}

void Module::RunMenuScript(ModuleDef& def, com::IDispatch* queryString) {
  // The index comes from the query; a broadcast "*/menuscript" brings none, which is the
  // host's caller's error (object variable not set), as reading it would be.
  if (!queryString) com::Raise(91, "QVML_1_12.Module");
  const com::Variant item = com::Call(queryString, "Item", "index");
  std::int32_t index = (item.IsObject() ? com::CallId(item, com::DISPID_VALUE) : item).ToInt32();
  std::string err;
  if (Scripts().RunScript(index, err) != 0) GetService().ShowWarning(def, err);
}

void Module::OpenWindow(ModuleDef& def, const std::string& command, com::IDispatch* queryString) {
  const std::string id = command.substr(8);
  com::Variant windowClass("*");
  std::string address = command;
  std::int32_t style = 0;
  if (com::ComPtr<xml::Node> window = def.dom->SelectSingleNode("./windows/window[@id=" + xml::XPathLiteral(id) + "]")) {
    // The class as the definition has it: a window without one passes Null on, and the window
    // processor decides what that means.
    const std::optional<std::string> cls = window->Attribute("class");
    windowClass = cls ? com::Variant(*cls) : com::Variant::Null();
    const std::string url = window->Attribute("url").value_or("");
    if (url.find_first_not_of(" \t") != std::string::npos && HostShell::Online()) address = url;
    style = WindowStyle(window->Attribute("style"));
  }
  if (!windowProcessor_) windowProcessor_ = com::MakeObject<WindowProcessor>();
  std::string err;
  if (windowProcessor_->ProcessURL(address, def, err, queryString, windowClass, style) != 0)
    GetService().ShowWarning(def, "LoadWindow failed," + err + ".");
}

void Module::CatchAll(ModuleDef& def, const std::string& command, com::IDispatch* queryString) {
  if (!def.dom->SelectSingleNode("./handlers/handler[@id='application-execute']")) return;
  auto data = com::MakeObject<ExecuteData>();
  data->url = command;
  data->queryString = queryString;
  com::Call(LoaderServices(), "FireEvent", "application-execute", com::Variant(data), GetService().key);
}

}  // namespace qvml
