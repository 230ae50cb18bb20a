// The add-in services object. Dialog pages resolve under the add-in's base (remote ones are
// fetched into one temporary file per add-in); objects are created on first request and
// remembered by key unless their definition says cache="false". Texts from a definition are
// HTML-escaped before the shell shows them as HTML.
#include "qvml/Service.h"

#include <thread>

#include "com/error.h"
#include "com/late.h"
#include "com/strings.h"
#include "qvml/ContentLoader.h"
#include "qvml/Globals.h"
#include "qvml/Processor.h"
#include "qvml/WebPages.h"
#include "script/ScriptControl.h"
#include "xml/node.h"
#include "xml/node_list.h"
#include "xml/xpath.h"

namespace qvml {
namespace {

std::string DisplayName() {
  return com::Get(com::Get(com::Get(Globals::GetApp(), "Modules"), "Loader"), "ModuleDisplayName").ToString();
}

}  // namespace

std::optional<std::string> Service::ResolveDialog(const std::string& id, com::Variant& errStr, com::Variant& answer) {
  answer = com::Variant();
  com::ComPtr<ModuleDef> def = Globals::GetModuleDef(key);
  if (!def->initialized) return std::nullopt;
  if (ContentLoader::IsRemoteUrl(def->url) && !HostShell::Online()) return std::nullopt;
  const bool callerWantsText = !errStr.IsMissing();
  auto refuse = [&](const std::string& text) -> std::optional<std::string> {
    if (callerWantsText) {
      errStr = text;
      answer = std::int32_t{1};
      return std::nullopt;
    }
    com::Raise(1000, "ShowDialog", text);
  };
  if (!IsSafeId(id)) return refuse("The dialog id is not valid");
  std::string page = id + ".htm";
  if (com::ComPtr<xml::Node> element = def->dom->SelectSingleNode("./dialogs/dialog[@id=" + xml::XPathLiteral(id) + "]")) {
    if (!IsItemAllowed(DialogItem, authkey, element->Attribute("auth") ? com::Variant(*element->Attribute("auth")) : com::Variant()))
      return std::nullopt;
    if (auto url = element->Attribute("url")) page = *url;
  }
  if (!def->base.empty()) page = def->base + page;
  if (ContentLoader::IsRemoteUrl(page)) {
    const std::string local = TempFiles::GetTempFolder() + key + "-dialog-cache.htm";
    std::string err;
    if (WebPages::DownloadFile(page, local, err) != 0) {
      if (callerWantsText) {
        errStr = err;
      } else {
        ShowWarning(*def, "ShowDialog failed for " + page + ", " + err + ".");
      }
      answer = std::int32_t{1};
      return std::nullopt;
    }
    return "file://" + local;
  }
  std::string name = page;
  if (def->base.empty()) {
    const std::string uiKey = com::Get(def->ctxt, "UIKey").ToString();
    name = com::Get(Globals::GetApp(), "CacheDir").ToString() + "/Addins/" + uiKey + "/" + page;
  }
  const std::string file = ExistingUIFile(*def, name);
  if (file.empty()) return refuse("Url does not exist");
  return file;
}

com::Variant Service::ShowDialog(const std::string& id, com::Variant& errStr, com::Variant& title, com::Variant& height,
                                 com::Variant& width) {
  com::Variant answer;
  std::optional<std::string> file = ResolveDialog(id, errStr, answer);
  if (!file) return answer;
  com::ComPtr<ModuleDef> def = Globals::GetModuleDef(key);
  auto size = [](const com::Variant& v) { return v.IsMissing() || v.IsEmpty() ? std::int16_t{0} : v.ToInt16(); };
  com::Call(def->ctxt, "LoadDialog", uiURL, *file, title.IsMissing() ? com::Variant(std::string()) : title,
            size(width), size(height));
  return std::int32_t{0};
}

com::Variant Service::LoadDialog(const std::string& id, com::Variant& errStr) {
  com::Variant answer;
  std::optional<std::string> file = ResolveDialog(id, errStr, answer);
  if (!file) return answer;
  com::Call(com::Get(HostShell::Shell(), "Dialog"), "GoNext", *file);
  return std::int32_t{0};
}

std::string Service::Path() { return Globals::GetModuleDef(key)->base; }
std::string Service::Title() { return Globals::GetModuleDef(key)->title; }

void Service::LoadWindow(const std::string& id) {
  com::Call(Globals::GetApp(), "Execute", "quorvane://" + key + "/window/" + id);
}

void Service::HandleEvents() { com::Call(HostShell::Shell(), "DoEvents"); }

com::ComPtr<ModuleConfiguration> Service::Configuration() {
  if (!configuration_) configuration_ = com::MakeObject<ModuleConfiguration>();
  configuration_->key = key;
  return configuration_;
}

com::Variant Service::Objects(com::Variant& scriptKey) { return Object(scriptKey.ToString()); }

com::Variant Service::Object(const std::string& objectKey) {
  bool trapped = true;
  try {
    return ObjectUntrapped(objectKey, trapped);
  } catch (const com::ComError& e) {
    if (!trapped) throw;
    com::Raise(e.number(), "Objects", "Error calling object:" + objectKey + " [" + e.description() + "]");
  }
}

com::Variant Service::ObjectUntrapped(const std::string& objectKey, bool& trapped) {
  com::ComPtr<ModuleDef> def = Globals::GetModuleDef(key);
  if (!def->initialized) return com::Variant();
  const com::Variant* found = objects_->Find(objectKey);
  // The collection ignores case; the definition's element is found by its id as written (the
  // key a literal of the path, whatever quotes it holds).
  com::ComPtr<xml::Node> element = def->dom->SelectSingleNode("./objects/object[@id=" + xml::XPathLiteral(objectKey) + "]");
  if (!element) {
    HostShell::ErrorSystem("Object key was not found in the module file.");
    // When the report returns, reading the missing element is what fails.
    com::Raise(91, "Objects", "Object variable or With block variable not set");
  }
  std::string url = element->Attribute("url").value_or("");
  const std::string type = element->Attribute("type").value_or("vbscript");
  const bool fresh = element->Attribute("cache").value_or("") == "false";
  const bool isCom = com::AsciiLower(type) == "com";
  const com::ComPtr<com::IDispatch> app = Globals::GetApp();
  if (found && !fresh) {
    return isCom ? *found : com::Variant(static_cast<script::ScriptControl*>(com::DispatchOf(*found))->CodeObject());
  }
  if (found) objects_->Remove(objectKey);
  if (isCom) {
    com::Variant object = com::Call(app, "CreateObject", element->text());
    objects_->Add(object, objectKey);
    return object;
  }
  std::string code;
  if (url.empty()) {
    code = element->text();
  } else {
    if (!def->base.empty()) url = def->base + url;
    if (ContentLoader::IsRemoteUrl(url)) {
      if (!HostShell::Online()) HostShell::ErrorSystem("You need to be online to run this script: " + objectKey);
      std::string err;
      if (WebPages::DownloadText(url, code, err) != 0)
        HostShell::ErrorSystem("Error downloading script file: " + url + ", " + err);
    } else {
      if (!Globals::Files().FileExists(url)) HostShell::ErrorSystem("Script file does not exist: " + url + ", ");
      code = Globals::Files().ReadText(url);
    }
  }
  auto control = com::MakeObject<script::ScriptControl>();
  control->SetLanguage(type);
  control->AddObject("App", app.get(), std::nullopt);
  try {
    control->AddCode(code);
  } catch (const com::ComError&) {
    const auto error = control->Error();
    ShowWarning(*def, "Script error: script=" + objectKey + ", desc=" + (error ? error->Description() : std::string()) +
                          ", url=" + url + ", line=" + std::to_string(error ? error->Line() : 0));
  }
  trapped = false;
  objects_->Add(com::Variant(control), objectKey);
  return com::Variant(control->CodeObject());
}

bool Service::IsItemAllowed(std::int32_t kind, const std::string& authKey, const com::Variant& auth) {
  const std::string value = auth.IsNull() || auth.IsMissing() || auth.IsEmpty() ? std::string() : auth.ToString();
  if (value.empty() || authKey.empty()) return true;
  if (kind < 0 || kind > 4) return false;
  static constexpr const char* kQuestions[] = {"IsPageItemAllowed", "IsWindowItemAllowed", "IsButtonItemAllowed",
                                               "IsTaskItemAllowed", "IsDialogItemAllowed"};
  const com::Variant object = Object(authKey);
  const com::Variant answer = com::Call(object, kQuestions[kind], value);
  return answer.IsBool() ? answer.ToBool() : false;
}

void Service::ShowWarning(const ModuleDef& def, const std::string& info) {
  const std::string n = DisplayName();
  const std::string text = "<b>" + n + " Warning</b><br>" + "An error was received from the following " + n +
                           ". <br><br>" + "Title: <b>" + HtmlEscape(def.title) + "</b><br>" + "Publisher: <b>" +
                           HtmlEscape(def.publisher) + "</b><br><br>" +
                           "If you receive further errors, contact customer support for the publisher listed above. " +
                           "You can disable the " + n + " to avoid further errors by using the " + n +
                           " Manager.<br><br>" + "<span style='color:#777;'>More information: " + HtmlEscape(info) +
                           "</span>";
  HostShell::ErrorUser(text);
}

void Service::ShowDisabledError(const ModuleDef& def, const std::string& info) {
  const std::string n = DisplayName();
  const std::string text = "<b>A " + n + " Has Been Disabled</b><br>" + "An error was received from the following " +
                           n + ".<br><br>" + "Title: <b>" + HtmlEscape(def.title) + "</b><br>" + "Publisher: <b>" +
                           HtmlEscape(def.publisher) + "</b><br><br>" +
                           "It has been temporarily disabled to avoid further errors. " +
                           "It will load again when the application is restarted or you can reload it in the " + n +
                           " Manager. " +
                           "If you receive further errors, contact customer support for the publisher listed above." +
                           "<br><br>" + "<span style='color:#777;'>More information: " + HtmlEscape(info) + "</span>";
  loaded = false;
  HostShell::ErrorUser(text);
}

const com::DispatchTable& Service::Table() const {
  static const auto table = com::DispatchTable::Build<Service>("Service")
      .Property("loaded", &Service::GetLoaded, &Service::SetLoaded)
      .Property("Key", &Service::GetKey, &Service::SetKey)
      .Property("Authkey", &Service::GetAuthkey, &Service::SetAuthkey)
      .Method("ShowDialog", &Service::ShowDialog)
      .Method("LoadDialog", &Service::LoadDialog)
      .Get("Path", &Service::Path)
      .Get("Title", &Service::Title)
      .Method("LoadWindow", &Service::LoadWindow)
      .Method("HandleEvents", &Service::HandleEvents)
      .Method("Objects", &Service::Objects)
      .Get("Configuration", &Service::Configuration)
      .Done();
  return table;
}

}  // namespace qvml
