// The fake host of the engine's tests.
#include "FakeHost.h"

#include "com/enum.h"
#include "com/error.h"
#include "com/late.h"
#include "qvml/Module.h"
#include "qvfsl/qvfsl.h"
#include "xml/document.h"
#include "xml/xml_http.h"

namespace fake {
namespace {

// Joins the arguments with ", " for the call logs. Objects and missing arguments are tested first
// and get placeholders, so ToString is reached just for plain values: ("a", missing) gives "a,
// <missing>", and an empty span gives "".
std::string ArgsText(std::span<com::Variant> args) {
  std::string text;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (i) text += ", ";
    text += args[i].IsObject() ? std::string("<object>") : args[i].IsMissing() ? std::string("<missing>") : args[i].ToString();
  }
  return text;
}

}  // namespace

const com::DispatchTable& Value::Table() const {
  // The function-local static is built on the first call and then shared by all instances.
  // Registering Get under DISPID_VALUE makes it the default member, so a script can use the object
  // where it wants the text.
  static const auto table = com::DispatchTable::Build<Value>("Value").Get("Value", &Value::Get, com::DISPID_VALUE).Done();
  return table;
}

// Answers an object even for an unknown name, whose value is then the empty string. The loop
// doesn't stop at a match, so with parameters a=1 and A=2, Item("a") yields "2".
com::ComPtr<Value> QueryString::Item(const std::string& name) const {
  auto v = com::MakeObject<Value>();
  for (const auto& [n, value] : params)
    if (com::EqualsNoCase(n, name)) v->value = value;
  return v;
}

// Enumerates the parameter names, not their values, and a repeated name comes up repeatedly. The
// names are copied first, so changing params later doesn't disturb a running loop.
com::ComPtr<com::IEnumVARIANT> QueryString::NewEnum() const {
  auto items = std::make_shared<std::vector<com::Variant>>();
  for (const auto& p : params) items->emplace_back(p.first);
  return com::MakeSnapshotEnum(items);
}

const com::DispatchTable& QueryString::Table() const {
  static const auto table = com::DispatchTable::Build<QueryString>("QueryString")
      .Get("Count", &QueryString::Count)
      .Method("Item", &QueryString::Item, com::DISPID_VALUE)
      .NewEnum(&QueryString::NewEnum)
      .Done();
  return table;
}

// Writes go to `values`, even under a name that has a maker. Reads ask `makers` first, so a maker
// hides a stored value of the same name.
com::HRESULT Bag::InvokeDynamic(com::DISPID id, com::WORD flags, std::span<com::Variant> args, com::Variant* result,
                                com::ExcepInfo*) {
  const std::string& name = NameOf(id);
  if (flags & (com::DISPATCH_PROPERTYPUT | com::DISPATCH_PROPERTYPUTREF)) {
    // The new value is taken from the last argument, so a put must carry at least one.
    values[name] = args.back();
    return com::S_OK;
  }
  if (auto maker = makers.find(name); maker != makers.end()) {
    if (result) *result = maker->second();
    return com::S_OK;
  }
  auto it = values.find(name);
  // A name that was never stored is an error to the caller, not an empty value. Using operator[]
  // in C++ creates the entry, after which the same read succeeds.
  if (it == values.end()) return com::DISP_E_MEMBERNOTFOUND;
  if (result) *result = it->second;
  return com::S_OK;
}

// Logs the call, then runs the answer registered for the name, if there is one. Puts and calls
// share that answer and differ just in the log: "put Title(x)" against "Title(x)".
com::HRESULT Recorder::InvokeDynamic(com::DISPID id, com::WORD flags, std::span<com::Variant> args,
                                     com::Variant* result, com::ExcepInfo* excep) {
  const std::string& name = NameOf(id);
  const bool put = (flags & (com::DISPATCH_PROPERTYPUT | com::DISPATCH_PROPERTYPUTREF)) != 0;
  // Logged before the answer runs, so a call whose answer throws still appears in `calls`.
  calls.push_back((put ? "put " : "") + name + "(" + ArgsText(args) + ")");
  auto it = answer.find(name);
  // Without an answer the call succeeds and `result` stays as the caller passed it, so a test
  // needs to register just the names whose results matter.
  if (it == answer.end()) return com::S_OK;
  try {
    com::Variant v = it->second(args);
    if (result) *result = std::move(v);
  } catch (const com::ComError& e) {
    // The COM error crosses the dispatch boundary as DISP_E_EXCEPTION with its details in `excep`,
    // which the caller may leave null. Exceptions of other types pass through.
    if (excep) {
      excep->scode = e.hr();
      excep->description = e.description();
      excep->source = e.source();
    }
    return com::DISP_E_EXCEPTION;
  }
  return com::S_OK;
}

void Context::LoadTitlebar(std::int32_t, const std::string& file, std::int16_t height) {
  shown.push_back("LoadTitlebar " + file + " " + std::to_string(height));
}
void Context::LoadPanel(std::int32_t, const std::string& file, const com::Variant&) { shown.push_back("LoadPanel " + file); }
void Context::LoadNavbar(std::int32_t, const std::string& file, const com::Variant&) { shown.push_back("LoadNavbar " + file); }
void Context::LoadWindow(std::int32_t, const std::string& file, const std::string& id, const com::Variant&,
                         const std::string&, const com::Variant&, const com::Variant&, const com::Variant& flags) {
  // Records just the file, the id and the numeric flags; the query, title and sizes are dropped,
  // so a test can't check them through `shown`.
  shown.push_back("LoadWindow " + file + " " + id + " " + std::to_string(flags.ToInt32()));
}
void Context::LoadDialog(std::int32_t from, const std::string& file, const std::string& title, const com::Variant& w,
                         const com::Variant& h, const com::Variant&) {
  // A missing size is written as "-": from 1, file "d.xml", title "T", no width and height 200
  // give "LoadDialog 1 d.xml T -x200".
  shown.push_back("LoadDialog " + std::to_string(from) + " " + file + " " + title + " " +
                  (w.IsMissing() ? std::string("-") : w.ToString()) + "x" + (h.IsMissing() ? std::string("-") : h.ToString()));
}

const com::DispatchTable& Context::Table() const {
  static const auto table = com::DispatchTable::Build<Context>("Context")
      .Property("UIKey", &Context::UIKey, &Context::SetUIKey)
      .Property("UIDebugMode", &Context::UIDebugMode, &Context::SetUIDebugMode)
      .Property("UIDebugFolder", &Context::UIDebugFolder, &Context::SetUIDebugFolder)
      .Put("UIResLibrary", &Context::SetUIResLibrary)
      .Method("GetUIFile", &Context::GetUIFile)
      .Method("LoadTitlebar", &Context::LoadTitlebar)
      .Method("LoadPanel", &Context::LoadPanel)
      .Method("LoadNavbar", &Context::LoadNavbar)
      .Method("LoadWindow", &Context::LoadWindow)
      .Method("LoadDialog", &Context::LoadDialog)
      .Done();
  return table;
}

const com::DispatchTable& ModuleItem::Table() const {
  static const auto table = com::DispatchTable::Build<ModuleItem>("QuorvaneModule").Get("Name", &ModuleItem::Name).Done();
  return table;
}

const com::DispatchTable& Page::Table() const {
  static const auto table = com::DispatchTable::Build<Page>("QuorvanePanel").Put("AllowUpdates", &Page::SetAllowUpdates).Done();
  return table;
}

// Looks for a stored value, then the caller's fallback, then an empty Variant, so a missing
// fallback never reaches the caller as a missing marker. Names are case-sensitive here, unlike in
// Bag, and reads leave no entry in `calls`.
com::Variant ClipBoard::Value(const std::string& name, const com::Variant& fallback) {
  auto it = values.find(name);
  return it != values.end() ? it->second : fallback.IsMissing() ? com::Variant() : fallback;
}

void ClipBoard::SetValue(const std::string& name, const com::Variant& value) {
  calls.push_back("put Value(" + name + ", " + value.ToString() + ")");
  values[name] = value;
}


const com::DispatchTable& ClipBoard::Table() const {
  // Value is registered twice, once to read and once to write, because it takes the name as an
  // argument in both directions.
  static const auto table = com::DispatchTable::Build<ClipBoard>("QuorvaneSession")
      .Get("Value", &ClipBoard::Value)
      .Put("Value", &ClipBoard::SetValue)
      .Done();
  return table;
}

void Dialog::ClearClipboard() {
  // Logged in the clipboard's own `calls`, not the dialog's, so a test sees the clearing in order
  // with the writes around it. The log itself survives the clearing.
  clipboard->calls.push_back("ClearClipboard()");
  clipboard->values.clear();
}

const com::DispatchTable& Dialog::Table() const {
  static const auto table = com::DispatchTable::Build<Dialog>("QuorvaneDialog")
      .Get("ClipBoard", &Dialog::GetClipBoard)
      .Property("ReturnValue", &Dialog::ReturnValue, &Dialog::SetReturnValue)
      .Property("Title", &Dialog::Title, &Dialog::SetTitle)
      .Method("GoNext", &Dialog::GoNext)
      .Method("Close", &Dialog::Close)
      .Method("ClearClipboard", &Dialog::ClearClipboard)
      .Done();
  return table;
}

const com::DispatchTable& Document::Table() const {
  static const auto table = com::DispatchTable::Build<Document>("QuorvaneDocument")
      .Method("ForceUpdate", &Document::ForceUpdate)
      .Done();
  return table;
}

// ---- Modules ----

void Modules::Add(const std::string& name, com::ComPtr<com::IUnknown> object) {
  Entry entry;
  entry.name = name;
  entry.object = object;
  void* out = nullptr;
  // Raises if the object has no user-module interface, before anything has been added to
  // `entries`.
  com::Check(object->QueryInterface(quorvane::IQuorvaneUserModule::iid, &out));
  entry.module = static_cast<quorvane::IQuorvaneUserModule*>(out);
  entry.module->Release();  // `object` keeps it alive
  entry.context = com::MakeObject<Context>();
  entry.context->name = name;
  entry.item = com::MakeObject<ModuleItem>();
  entry.item->name = name;
  entries.push_back(std::move(entry));
  // The name can't be found until the index is rebuilt, so this must follow the push_back.
  Reindex();
}

// Rebuilds the index from scratch, because an erase shifts later positions: without entry 0, the
// old 1 and 2 become 0 and 1. It must run after each change to `entries`. emplace keeps an
// existing key, so of two names equal but for case, the first loaded wins.
void Modules::Reindex() {
  index_.clear();
  for (std::size_t i = 0; i < entries.size(); ++i) index_.emplace(entries[i].name, i);
}

void Modules::InitializeAll() {
  // Goes by index and rereads the size, since a module may load others from its Initialize. That
  // appends to `entries` and can move the vector, which would invalidate iterators.
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (entries[i].initialized) continue;
    // Set before the call, so a nested InitializeAll doesn't initialise the same module again.
    entries[i].initialized = true;
    Entry& e = entries[i];
    e.module->Initialize(app, e.context.get());
  }
  // Set after the loop, so Load leaves modules that arrive during it to the loop instead of
  // initialising them itself.
  initialized = true;
}

// Ignores case and answers null for an unknown name. The pointer is into the vector, so it holds
// only until `entries` next changes.
Modules::Entry* Modules::Find(const std::string& name) {
  auto it = index_.find(name);
  return it == index_.end() ? nullptr : &entries[it->second];
}

void Modules::Load(const std::string& moduleString) {
  const std::size_t colon = moduleString.find(':');
  // The whole text before the first colon must be "QVML" in capitals. "QVML:donor" gives the key
  // "donor", while "donor" and "qvml:donor" raise error 5.
  if (colon == std::string::npos || moduleString.compare(0, colon, "QVML") != 0)
    com::Raise(5, "Quorvane.Modules", "Unrecognized module name. Colons are reserved for special modules");
  const std::string key = moduleString.substr(colon + 1);
  if (failingKeys.count(key)) com::Raise(429, "Quorvane.Modules", "Failed init QVML Module");
  auto module = com::MakeObject<qvml::Module>();
  Add(key, com::ComPtr<com::IUnknown>(static_cast<com::Object*>(module.get())));
  // Before InitializeAll has finished, the module is just registered and waits its turn;
  // afterwards it is initialised at once.
  if (initialized) {
    Entry& e = entries.back();
    e.initialized = true;
    const com::HRESULT hr = e.module->Initialize(app, e.context.get());
    if (com::Failed(hr)) {
      // Takes the module's own error text, then withdraws the entry and rebuilds the index, so the
      // name no longer counts as loaded when the raise reaches the caller.
      auto info = com::TakeErrorInfo();
      entries.pop_back();
      Reindex();
      com::Raise(429, "Quorvane.Modules", info ? info->description : "Failed init QVML Module");
    }
  }
}

// Removes the first module whose name matches without regard to case; an unknown name does
// nothing.
void Modules::Unload(const std::string& name) {
  for (auto it = entries.begin(); it != entries.end(); ++it) {
    if (com::EqualsNoCase(it->name, name)) {
      // The entry's `module` is a bare pointer kept valid by `object`. This extra reference holds
      // the module alive through Terminate after the entry is erased.
      com::ComPtr<com::IUnknown> keep = it->object;
      quorvane::IQuorvaneUserModule* module = it->module;
      entries.erase(it);
      // The entry and its index are gone before Terminate runs, so code called from there no
      // longer finds the module by name.
      Reindex();
      module->Terminate();
      return;
    }
  }
}

void Modules::Route(const std::string& name, const std::string& path, com::IDispatch* query) {
  Entry* e = Find(name);
  // An address for a module that isn't loaded is dropped without an error.
  if (!e) return;
  // Execute may unload the very module it runs in, so a reference is held across the call. `e` may
  // be stale afterwards and isn't read again.
  com::ComPtr<com::IUnknown> keep = e->object;
  const com::HRESULT hr = e->module->Execute(path, query);
  if (com::Failed(hr)) {
    auto info = com::TakeErrorInfo();
    // Whatever code the module failed with, the caller gets 1717; the source and description come
    // from the module's error info where it left one.
    com::Raise(1717, info ? info->source : "module", info ? info->description : "Execute failed");
  }
}

// Hands out the wrappers from a copied list, so a loop over the modules may load or unload some as
// it goes.
com::ComPtr<com::IEnumVARIANT> Modules::NewEnum() const {
  auto items = std::make_shared<std::vector<com::Variant>>();
  items->reserve(entries.size());
  for (const Entry& e : entries) items->emplace_back(e.item);
  return com::MakeSnapshotEnum(items);
}

// Reading a member named after a loaded module yields that module's services object. A module such
// as Listener sets it to null, and the read still succeeds.
com::HRESULT Modules::InvokeDynamic(com::DISPID id, com::WORD, std::span<com::Variant>, com::Variant* result,
                                    com::ExcepInfo*) {
  Entry* e = Find(NameOf(id));
  if (!e) return com::DISP_E_MEMBERNOTFOUND;
  com::ComPtr<com::IDispatch> services;
  e->module->Services(services);
  if (result) *result = com::Variant(services);
  return com::S_OK;
}

const com::DispatchTable& Modules::Table() const {
  static const auto table = com::DispatchTable::Build<Modules>("Modules")
      .Method("IsModuleLoaded", &Modules::IsModuleLoaded)
      .Method("Load", &Modules::Load)
      .Method("Unload", &Modules::Unload)
      .NewEnum(&Modules::NewEnum)
      .Done();
  return table;
}

// ---- Shell ----

Shell::Shell() {
  currentItem = com::MakeObject<Bag>();
  currentTask = com::MakeObject<Bag>();
  (*currentTask)["Protocol"] = "quorvane";
  (*currentTask)["Hostname"] = "donor";
  (*currentTask)["Urlpath"] = "/details-donor";
  for (auto* r : {&toolbar, &startPage, &help, &buttons, &widgets})
    *r = com::MakeObject<Recorder>();
  queryString = com::MakeObject<QueryString>();
  page = com::MakeObject<Page>();
  // The page writes through a bare pointer into this shell's vector, so it must not be given
  // updates once the shell is gone.
  page->updates = &allowUpdates;
  // The answers capture `this` and index a[0] unchecked, so they need a living shell and, where
  // they read it, a first argument.
  toolbar->answer["NewButton"] = [this](std::span<com::Variant> a) {
    auto b = com::MakeObject<Bag>();
    (*b)["Title"] = a[0];
    return com::Variant(b);
  };
  // Hands back the same recorder each time, so Add and Remove calls gather in one log.
  toolbar->answer["Buttons"] = [this](std::span<com::Variant>) { return com::Variant(buttons); };
  buttons->answer["Add"] = [this](std::span<com::Variant> a) {
    // The cast is unchecked: the argument must be a Bag, as NewButton makes. The list shares the
    // object, so properties set after Add show up in buttonList too.
    buttonList.push_back(com::ComPtr<Bag>(static_cast<Bag*>(com::DispatchOf(a[0]))));
    return com::Variant();
  };
  buttons->answer["Remove"] = [this](std::span<com::Variant> a) {
    for (auto it = buttonList.begin(); it != buttonList.end(); ++it) {
      // Compares titles exactly, case included, and removes just the first match; returning at
      // once avoids using the erased iterator.
      if ((**it)["Title"].ToString() == a[0].ToString()) {
        buttonList.erase(it);
        return com::Variant();
      }
    }
    com::Raise(5, "Toolbar", "No such button");
  };
  startPage->answer["NewWidget"] = [](std::span<com::Variant> a) {
    auto w = com::MakeObject<Bag>();
    (*w)["Id"] = a[0];
    return com::Variant(w);
  };
  startPage->answer["Widgets"] = [this](std::span<com::Variant>) { return com::Variant(widgets); };
  widgets->answer["Add"] = [this](std::span<com::Variant> a) {
    widgetList.push_back(com::ComPtr<Bag>(static_cast<Bag*>(com::DispatchOf(a[0]))));
    return com::Variant();
  };
}

com::Variant Shell::GetTaskmenu() {
  // The wrapper is made once, so properties a script puts on it last. CurrentItem is set again at
  // each read, so a test may replace `currentItem` at any time.
  if (!taskmenuObject_) taskmenuObject_ = com::MakeObject<Bag>();
  (*taskmenuObject_)["CurrentItem"] = com::Variant(currentItem);
  return com::Variant(taskmenuObject_);
}

com::Variant Shell::GetHistory() {
  if (!historyObject_) historyObject_ = com::MakeObject<Bag>();
  (*historyObject_)["CurrentTask"] = com::Variant(currentTask);
  return com::Variant(historyObject_);
}

void Shell::Trace(const std::string& filter, const std::string& message, const com::Variant&) {
  traces.emplace_back(filter, message);
}

void Shell::ErrorUnexpected(const std::string& message, const com::Variant& code) {
  // Recorded before the possible raise. A missing code is recorded as -1 but raised as 1717; a
  // code of 5 is recorded and raised as 5.
  reports.push_back({"unexpected", message, code.IsMissing() ? -1 : code.ToInt32()});
  if (reportsFail) com::Raise(code.IsMissing() ? 1717 : code.ToInt32(), "Shell", message);
}

void Shell::ErrorSystem(const std::string& message, const com::Variant& code) {
  reports.push_back({"system", message, code.IsMissing() ? -1 : code.ToInt32()});
  // Raises 1717 even when a code was given, which then shows just in the report.
  if (reportsFail) com::Raise(1717, "Shell", message);
}

void Shell::ErrorUser(const std::string& message, const com::Variant& code, const com::Variant&) {
  reports.push_back({"user", message, code.IsMissing() ? -1 : code.ToInt32()});
  // Runs after the report is stored, so the callback can already see it.
  if (whileUserReportShown) whileUserReportShown();
}

void Shell::MsgBox(const std::string& message, const com::Variant&) { boxes.push_back(message); }

std::int32_t Shell::MsgPrompt(const std::string& message, std::int32_t, const com::Variant&) {
  prompts.push_back(message);
  return promptAnswer;
}

// Returns the messages of one filter in the order they were traced; the filter must match exactly,
// case included.
std::vector<std::string> Shell::TraceLines(const std::string& filter) const {
  std::vector<std::string> out;
  for (const auto& [f, m] : traces)
    if (f == filter) out.push_back(m);
  return out;
}

const com::DispatchTable& Shell::Table() const {
  static const auto table = com::DispatchTable::Build<Shell>("Shell")
      .Method("Trace", &Shell::Trace)
      .Method("ErrorUnexpected", &Shell::ErrorUnexpected)
      .Method("ErrorSystem", &Shell::ErrorSystem)
      .Method("ErrorUser", &Shell::ErrorUser)
      .Method("MsgBox", &Shell::MsgBox)
      .Method("MsgPrompt", &Shell::MsgPrompt)
      .Method("DoEvents", &Shell::DoEvents)
      .Method("Execute", &Shell::Execute)
      .Get("Page", &Shell::GetPage)
      .Get("Toolbar", &Shell::GetToolbar)
      .Get("StartPage", &Shell::GetStartPage)
      .Get("Help", &Shell::GetHelp)
      .Get("Dialog", &Shell::GetDialog)
      .Get("Taskmenu", &Shell::GetTaskmenu)
      .Get("History", &Shell::GetHistory)
      .Get("QueryString", &Shell::GetQueryString)
      .Get("Theme", &Shell::Theme)
      .Done();
  return table;
}

bool Security::IsAllowed(const std::string& key) {
  // Noted before the decision, so refused keys are listed as well. With allowAll on, as it is by
  // default, the `allowed` set has no effect.
  asked.push_back(key);
  return allowAll || allowed.count(key) > 0;
}

const com::DispatchTable& Security::Table() const {
  static const auto table = com::DispatchTable::Build<Security>("Security")
      .Get("SignedIn", &Security::SignedIn)
      .Method("IsAllowed", &Security::IsAllowed)
      .Get("Zones", &Security::Zones)
      .Get("CurrentUser", &Security::CurrentUser)
      .Done();
  return table;
}

// ---- Application ----

Application::Application() {
  // A bare back pointer, since a counted one would make the application and its registry keep each
  // other alive.
  modules->app = this;
  (*proxy)["UseProxySettings"] = false;
  (*proxy)["Server"] = "";
  (*proxy)["Port"] = "";
  (*proxy)["Bypass"] = "";
  // The static's initialiser runs once per process, so further Applications don't register the
  // classes again. It must come before the CreateObject below, which looks for one of them.
  static const bool registered = [] {
    qvfsl::RegisterFileSystemClasses(com::ClassRegistry::Instance());
    return true;
  }();
  (void)registered;
  // Makers give a new object at each read, while FileSystem below is a stored value, so all its
  // readers share one.
  utils->makers["NewXmlHttp"] = [] { return com::Variant(com::MakeObject<xml::XmlHttp>().get()); };
  utils->makers["NewXmlDocument"] = [] { return com::Variant(com::MakeObject<xml::Document>().get()); };
  (*utils)["FileSystem"] = com::Variant(com::ClassRegistry::Instance().CreateObject("QVFSL.FileSystemLib"));
}

// Someone may still hold the registry after the application has gone; clearing the pointer keeps
// it from dangling.
Application::~Application() { modules->app = nullptr; }

void Application::Execute(const std::string& url) {
  if (recordExecuted) executed.push_back(url);
  const std::string prefix = "quorvane://";
  // Other addresses are recorded, if recording is on, and go no further.
  if (url.rfind(prefix, 0) != 0) return;
  const std::string rest = url.substr(prefix.size());
  const std::size_t slash = rest.find('/');
  const std::string name = rest.substr(0, slash);
  std::string path = slash == std::string::npos ? "/" : rest.substr(slash);
  com::ComPtr<QueryString> query;
  // Without a "?" the query stays null; a bare "?" gives a QueryString with no parameters.
  if (const std::size_t q = path.find('?'); q != std::string::npos) {
    query = com::MakeObject<QueryString>();
    std::string text = path.substr(q + 1);
    path = path.substr(0, q);
    std::size_t start = 0;
    // start may equal the size, after a trailing "&" or with empty text. substr then yields an
    // empty pair, which is skipped, and the loop ends for want of another "&".
    while (start <= text.size()) {
      const std::size_t amp = text.find('&', start);
      const std::string pair = text.substr(start, amp == std::string::npos ? std::string::npos : amp - start);
      if (!pair.empty()) {
        const std::size_t eq = pair.find('=');
        // Splits at the first "=", so "a=b=c" gives a with "b=c".
        query->params.emplace_back(pair.substr(0, eq), eq == std::string::npos ? "" : pair.substr(eq + 1));
      }
      if (amp == std::string::npos) break;
      start = amp + 1;
    }
  }
  modules->Route(name, path, query.get());
}

com::Variant Application::CreateObject(const std::string& progId) {
  auto it = classes.find(progId);
  if (it == classes.end()) com::Raise(429, "Application", "ActiveX component can't create object");
  com::ComPtr<com::IDispatch> object = it->second();
  // OnInitialize is optional and runs before the caller gets the object, handing it this
  // application.
  if (com::HasMember(object.get(), "OnInitialize")) com::Call(object, "OnInitialize", com::Variant(this));
  return com::Variant(object);
}

const com::DispatchTable& Application::Table() const {
  static const auto table = com::DispatchTable::Build<Application>("Application")
      .Get("Shell", &Application::GetShell)
      .Get("Security", &Application::GetSecurity)
      .Get("Modules", &Application::GetModules)
      .Get("Proxy", &Application::GetProxy)
      .Get("Document", &Application::GetDocument)
      .Get("Utils", &Application::GetUtils)
      .Get("Online", &Application::Online)
      .Get("Version", &Application::Version)
      .Get("ClassDir", &Application::ClassDir)
      .Get("CacheDir", &Application::CacheDir)
      .Get("AppDir", &Application::AppDir)
      .Method("Execute", &Application::Execute)
      .Method("CreateObject", &Application::CreateObject)
      .Done();
  return table;
}

// Turns a COM error from the callback into error info and a failing code, which Modules::Route
// reads and raises again with the same source and description. With no callback set, the call
// succeeds.
com::HRESULT Listener::Execute(const std::string& url, com::IDispatch*) {
  try {
    if (onExecute) onExecute(url);
    return com::S_OK;
  } catch (const com::ComError& e) {
    com::SetErrorInfo({e.hr(), e.source(), e.description()});
    return e.hr();
  }
}

}  // namespace fake
