// The smart list tests' host (see fixture.h).
#include "fixture.h"

#include <unistd.h>

#include "bvsdk/EventData.h"
#include "bvsdk/Sievra.h"
#include "com/error.h"
#include "com/late.h"
#include "com/registry.h"
#include "core/Settings.h"
#include "datastore/DatastoreSQL.h"
#include "datastore/JetTemplate.h"
#include "procedures/donor_names.h"
#include "helpers/helpers.h"
#include "procedures/accessors.h"
#include "sievra/Catalogue.h"
#include "sievra/Module.h"
#include "sievra/Schema.h"
#include "sievra/Services.h"
#include "xml/classes.h"

#ifdef BV_HAS_PG
#include "testing/server_document.h"
#endif

namespace sievra::testing {

// Matches the text before the first "(" of each recorded call, ignoring case, and keeps the order
// in which the calls came. Asking for "msgbox" finds "MsgBox(Hi)". The entries are the ones
// InvokeDynamic writes.
std::vector<std::string> Bag::CallsTo(const std::string& name) const {
  std::vector<std::string> out;
  for (const auto& c : calls)
    if (com::EqualsNoCase(c.substr(0, c.find('(')), name)) out.push_back(c);
  return out;
}

// The bag's own values and methods win over the fallback's. Without a fallback every name
// resolves, so a member nobody set is not an error here. With one, a name the bag lacks must be
// known to the fallback, or its error is returned.
com::HRESULT Bag::ResolveName(std::string_view name, com::DISPID& id) {
  const std::string n(name);
  if (values.count(n) || methods.count(n) || !fallback) {
    id = IdOf(n);
    return com::S_OK;
  }
  com::DISPID inner = 0;
  const com::HRESULT hr = fallback->GetIDsOfNames(name, inner);
  if (com::Failed(hr)) return hr;
  // The shift keeps the fallback's ids apart from the bag's own: its id 5 becomes kFallbackBase +
  // 5, and InvokeDynamic subtracts the base again before passing the call on.
  id = kFallbackBase + inner;
  return com::S_OK;
}

// The range is tested first, so NameOf is asked just about ids the bag gave out, not about shifted
// ones.
bool Bag::IsCalledDynamic(com::DISPID id) {
  return id >= 1000 && id < kFallbackBase && called_.count(NameOf(id)) != 0;
}

com::HRESULT Bag::InvokeDynamic(com::DISPID id, com::WORD flags, std::span<com::Variant> args, com::Variant* result,
                                com::ExcepInfo* excep) {
  // ResolveName hands out shifted ids only when there is a fallback, so the pointer is used here
  // without a test.
  if (id >= kFallbackBase || id < -1000) return fallback->Invoke(id - kFallbackBase, flags, args, result, excep);
  const std::string name = NameOf(id);
  // A handler takes both calls and property reads, ahead of a value of the same name. A put skips
  // it and lands in values, so storing under a method's name does not replace the method.
  if (auto m = methods.find(name); m != methods.end() && !(flags & (com::DISPATCH_PROPERTYPUT | com::DISPATCH_PROPERTYPUTREF))) {
    std::string text = name + "(";
    for (std::size_t i = 0; i < args.size(); ++i) {
      const com::Variant& a = args[i].Deref();
      // Builds the text that tests compare. A call of MsgBox with "Hi" and an omitted argument
      // gives "MsgBox(Hi,<missing>)". Objects and arrays get a fixed placeholder in place of their
      // contents.
      text += (i ? "," : "") + (a.IsObject() ? std::string("<object>") : a.IsArray() ? std::string("<array>") : a.IsMissing() ? std::string("<missing>") : a.ToString());
    }
    // Recorded before the handler runs, so a handler that calls back into the bag has its inner
    // calls listed after the outer one.
    calls.push_back(text + ")");
    com::Variant r = m->second(args);
    // The result pointer is null when the caller drops the value, so it is tested before each
    // write.
    if (result) *result = std::move(r);
    return com::S_OK;
  }
  if (flags & (com::DISPATCH_PROPERTYPUT | com::DISPATCH_PROPERTYPUTREF)) {
    // With two arguments the first is an index and the second the value: putting 1 to Foo("a")
    // fills the key "Foo|a". With one argument the value goes under the plain name, and with none
    // nothing is stored, though the call still succeeds.
    if (args.size() == 2) values[name + "|" + args[0].Deref().ToString()] = args[1].Deref();
    else if (!args.empty()) values[name] = args.back().Deref();
    return com::S_OK;
  }
  com::Variant v = Get(name);
  if (!args.empty()) {
    // An argument on a member that holds an object means an element of that object, so it goes on
    // to the object's Item. Nothing has no Item to ask and takes the indexed key below instead.
    if (v.IsObject() && !v.IsNothing()) {
      com::Variant r = com::Call(v, "Item", args[0].Deref());
      if (result) *result = r;
      return com::S_OK;
    }
    // The same "name|index" key that an indexed put writes, so the two forms must change together.
    v = Get(name + "|" + args[0].Deref().ToString());
  }
  if (result) *result = v;
  return com::S_OK;
}

// The fallback decides how unknown names behave: with null the bag accepts every name, otherwise
// they are looked up in the fallback object.
com::ComPtr<Bag> NewBag(com::ComPtr<com::IDispatch> fallback) {
  auto b = com::MakeObject<Bag>();
  b->fallback = std::move(fallback);
  return b;
}
com::Variant AsVariant(const com::ComPtr<Bag>& b) { return com::Variant(com::ComPtr<com::IDispatch>(b)); }

com::Variant Definition(std::int32_t id, std::int32_t fieldType, const std::string& caption) {
  auto d = NewBag();
  d->Set("id", com::Variant(id)).Set("FieldType", com::Variant(fieldType)).Set("Caption", com::Variant(caption));
  return AsVariant(d);
}

namespace {
com::Variant Str(const std::string& s) { return com::Variant(s); }
}  // namespace

// Builds the host from bags wired into one another and publishes it at the very end. Most handlers
// read the fixture's members when called, so a test can still change denied, unloaded, prompts or
// defaults after this has run. No document is open yet; OpenJet or OpenPg adds it.
void SievraFixture::SetUp() {
  // A static's initializer runs once per process, while SetUp runs for each test, so the classes
  // are registered a single time.
  static bool registered = [] {
    donormodules::RegisterDoubles();
    xml::RegisterXmlClasses(com::ClassRegistry::Instance());
    sievra::RegisterSievraClasses(com::ClassRegistry::Instance());
    return true;
  }();
  (void)registered;
  donorApp = donormodules::InstallApp();
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  // The process id and the test name keep the folders of test processes running side by side
  // apart. Outside a running test there is no test info, and "host" takes the name's place.
  dir = std::filesystem::temp_directory_path() /
        ("bv-sievra-" + std::to_string(::getpid()) + "-" + (info ? info->name() : "host"));
  // Clears what an earlier run that ended before TearDown may have left under the same name.
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);

  // Names not set on this bag are answered by donorApp, so each member set below hides donorApp's
  // member of that name.
  app = NewBag(donorApp);
  // The host makes the registered classes by name, as the program's pages ask it to.
  app->OnCall("CreateObject", [](std::span<com::Variant> a) { return com::Variant(com::CreateObject(a[0].Deref().ToString())); });
  // The shell: reports, boxes, navigation, the dialog and the task history.
  clipboard = NewBag();
  dialog = NewBag();
  dialog->Set("ClipBoard", AsVariant(clipboard));
  // Empties the clipboard bag but keeps the object, so code already holding it sees the cleared
  // state.
  dialog->On("ClearClipboard", [this](auto) {
    clipboard->values.clear();
    return com::Variant();
  });
  dialog->On("GoNext", [](auto) { return com::Variant(); });
  history = NewBag();
  auto task = NewBag();
  task->Set("Url", Str("quorvane://donor/overview"));
  history->Set("CurrentTask", AsVariant(task)).Set("CanGoBack", com::Variant(false));
  history->On("ClearTo", [](auto) { return com::Variant(); });
  history->On("GoBack", [](auto) { return com::Variant(); });
  toolbar = NewBag();
  auto buttons = NewBag();
  buttons->On("Add", [](auto) { return com::Variant(); });
  toolbar->Set("Buttons", AsVariant(buttons));
  toolbar->On("NewButton", [](auto) { return AsVariant(NewBag()); });
  shell = NewBag(com::ComPtr<com::IDispatch>(donorApp->shell));
  shell->Set("Dialog", AsVariant(dialog)).Set("History", AsVariant(history)).Set("Toolbar", AsVariant(toolbar));
  // Unexpected and user errors share the one reports list, in the order they are raised. The
  // second argument may be left out and then counts as 0.
  shell->On("ErrorUnexpected", [this](std::span<com::Variant> a) {
    reports.push_back({a[0].Deref().ToString(), a.size() > 1 ? a[1].Deref().ToInt32() : 0});
    return com::Variant();
  });
  shell->On("ErrorUser", [this](std::span<com::Variant> a) {
    reports.push_back({a[0].Deref().ToString(), a.size() > 1 ? a[1].Deref().ToInt32() : 0});
    return com::Variant();
  });
  shell->On("MsgBox", [](auto) { return com::Variant(); });
  // Answers come from the front of prompts, one for each question, and 6 once the list is empty.
  // With prompts holding just 7, the first question gets 7 and the second 6.
  shell->On("MsgPrompt", [this](auto) {
    if (prompts.empty()) return com::Variant(std::int32_t{6});
    com::Variant v = prompts.front();
    prompts.erase(prompts.begin());
    return v;
  });
  shell->On("Navigate", [this](std::span<com::Variant> a) {
    navigations.push_back(a[0].Deref().ToString());
    return com::Variant();
  });
  shell->On("Trace", [](auto) { return com::Variant(); });
  shell->On("DoEvents", [](auto) { return com::Variant(); });
  // Security: every right but the denied ones; the signed-in user 7.
  user = NewBag();
  user->Set("id", com::Variant(std::int32_t{7})).Set("AssignToId", com::Variant(std::int32_t{3})).Set("Name", Str("Ada"));
  security = NewBag(com::ComPtr<com::IDispatch>(donorApp->security));
  security->Set("CurrentUser", AsVariant(user));
  // A right is refused only while its name is in denied, so an empty set allows everything.
  security->On("IsAllowed", [this](std::span<com::Variant> a) {
    return com::Variant(denied.count(a[0].Deref().ToString()) == 0);
  });
  session = NewBag();
  // The core's services.
  historyManage = NewBag();
  historyManage->On("GetNewHistoryEntry", [](auto) {
    auto e = NewBag();
    e->On("AddEntity", [](auto) { return com::Variant(); });
    return AsVariant(e);
  });
  historyManage->On("InsertHistoryEntry", [](auto) { return com::Variant(); });
  defaultValues = NewBag();
  // Serves both GetDefaultValueByKey and ItemByKey, which pass the key as their second argument.
  // An unknown key still gives an item, with an empty defaultValue. The item is a new bag each
  // time, so changing it leaves defaults alone until UpdateDefaultValue is called with it.
  auto byKey = [this](std::span<com::Variant> a) {
    auto item = NewBag();
    const std::string key = a[1].Deref().ToString();
    item->Set("defaultValue", defaults.count(key) ? Str(defaults[key]) : com::Variant());
    item->Set("key", Str(key));
    return AsVariant(item);
  };
  defaultValues->On("GetDefaultValueByKey", byKey);
  auto valuesObject = NewBag();
  valuesObject->On("ItemByKey", byKey);
  defaultValues->On("GetDefaultValues", [valuesObject](auto) { return AsVariant(valuesObject); });
  // Writes the item back by its own key: an item with key "fiscalmonth" and defaultValue "4" makes
  // the next lookup of that key return "4".
  defaultValues->On("UpdateDefaultValue", [this](std::span<com::Variant> a) {
    defaults[com::Get(a[0].Deref(), "key").ToString()] = com::Get(a[0].Deref(), "defaultValue").ToString();
    return com::Variant();
  });
  defaultValues->On("ResetCache", [](auto) { return com::Variant(); });
  defaults["fiscalmonth"] = "7";
  defaults["fiscalday"] = "1";
  donorDefinitions = com::MakeObject<com::Collection>();
  giftDefinitions = com::MakeObject<com::Collection>();
  customFields = NewBag();
  // The custom fields hold the same two collections as the fixture, so a definition a test adds
  // later is visible without further wiring.
  customFields->Set("Definitions", com::Variant(com::ComPtr<com::IDispatch>(donorDefinitions)))
      .Set("Definitions2", com::Variant(com::ComPtr<com::IDispatch>(giftDefinitions)));
  coreProvider = NewBag();
  coreProvider->Set("History", AsVariant(historyManage))
      .Set("DefaultValues", AsVariant(defaultValues))
      .Set("CustomFields", AsVariant(customFields));
  // The SDK's smart-list registry: the real factories, types of our own.
  types = com::MakeObject<com::Collection>();
  auto realSievra = com::MakeObject<bvsdk::Sievra>();
  // Just Types is replaced; other names reach the real object behind the bag. The collection
  // starts empty and is filled by RegisterTypes.
  sdkSievra = NewBag(com::ComPtr<com::IDispatch>(realSievra));
  sdkSievra->Set("Types", com::Variant(com::ComPtr<com::IDispatch>(types)));
  benivo = NewBag();
  benivo->Set("Sievra", AsVariant(sdkSievra));
  loader = NewBag();
  // Notes the event's name and answers true, whatever the event.
  loader->On("FireEvent", [this](std::span<com::Variant> a) {
    events.push_back(a[0].Deref().ToString());
    return com::Variant(true);
  });
  // The module registry.
  services = com::ComPtr<com::IDispatch>(com::MakeObject<sievra::Services>());
  // The modules set here hide donorApp's of the same name, while the rest are still found through
  // the fallback.
  modules = NewBag(com::ComPtr<com::IDispatch>(donorApp->modules));
  modules->Set("Sievra", com::Variant(services))
      .Set("Benivo", AsVariant(benivo))
      .Set("Provider", AsVariant(coreProvider))
      .Set("Loader", AsVariant(loader));
  // The donors module's naming members, over its naming rules (names last name first).
  auto naming = NewBag();
  // All five naming handlers share one argument layout: 0 is the format, 1 a text passed on
  // separately, and 2 to 12 the name parts in NameParts' field order. A call therefore needs
  // thirteen arguments.
  auto parts = [](std::span<com::Variant> a) {
    auto t = [&](std::size_t i) { return a[i].Deref().ToDisplayString(); };
    return donors::names::NameParts{t(2), t(3), t(4), t(5), t(6), t(7), t(8), t(9), t(10), t(11), t(12)};
  };
  auto format = [](std::span<com::Variant> a) { return a[0].Deref().ToInt16(); };
  // The handlers copy parts and format with [=], because both are locals of SetUp and the handlers
  // outlive it.
  naming->On("GetDisplayName", [=](std::span<com::Variant> a) {
    auto name = donors::names::DisplayName(format(a), a[1].Deref().ToDisplayString(), parts(a), 2);
    // No name at all comes back as an empty variant, not as an empty string.
    return name ? Str(*name) : com::Variant();
  });
  naming->On("GetFormalSalutation", [=](std::span<com::Variant> a) {
    return Str(donors::names::FormalSalutation(format(a), a[1].Deref().ToDisplayString(), parts(a)));
  });
  naming->On("GetInformalSalutation", [=](std::span<com::Variant> a) {
    return Str(donors::names::InformalSalutation(format(a), a[1].Deref().ToDisplayString(), parts(a)));
  });
  naming->On("GetFormalAddressee", [=](std::span<com::Variant> a) {
    return Str(donors::names::FormalAddressee(format(a), a[1].Deref().ToDisplayString(), parts(a), "1", "ATTN"));
  });
  naming->On("GetInformalAddressee", [=](std::span<com::Variant> a) {
    return Str(donors::names::InformalAddressee(format(a), a[1].Deref().ToDisplayString(), parts(a), "1", "ATTN"));
  });
  auto donorModule = NewBag();
  donorModule->Set("DonorManage", AsVariant(naming));
  modules->Set("donor", AsVariant(donorModule));
  // A module counts as loaded unless its name is in unloaded, even one that was never set on the
  // modules bag.
  modules->On("IsModuleLoaded", [this](std::span<com::Variant> a) {
    return com::Variant(unloaded.count(a[0].Deref().ToString()) == 0);
  });
  // The provider handler: the dialect, the core's settings object.
  provider = NewBag(donorApp->provider);
  // sqlServer_ is read at the time of the call, so the answer follows whichever of OpenJet and
  // OpenPg ran after SetUp.
  provider->On("GetDocumentType", [this](auto) { return com::Variant(std::int32_t{sqlServer_ ? 1 : 0}); });
  provider->On("GetSettings", [](auto) { return com::Variant(com::ComPtr<com::IDispatch>(com::MakeObject<benivo::Settings>())); });
  utils = NewBag();
  // The list is initialized with the application before it is handed out, so callers get one that
  // is ready for use.
  utils->On("NewItemList", [this](auto) {
    auto list = com::CreateObject("QUORVANE_1_12.ItemList");
    com::Call(list, "OnInitialize", AsVariant(app));
    return com::Variant(list);
  });
  utils->On("NewXmlDocument", [](auto) {
    com::Variant d = com::CreateObject("MSXML2.DOMDocument");
    com::Call(d, "setProperty", "SelectionLanguage", "XPath");
    return d;
  });
  context = NewBag();
  context->On("LoadDialog", [](auto) { return com::Variant(); });
  context->On("LoadTitlebar", [](auto) { return com::Variant(); });
  context->On("LoadPanel", [](auto) { return com::Variant(); });
  context->On("LoadNavbar", [](auto) { return com::Variant(); });
  context->On("LoadStdNavbar", [](auto) { return com::Variant(); });
  // The second argument names the file and the first is ignored: "a.xml" gives "/ui/a.xml".
  context->On("GetUIFile", [](std::span<com::Variant> a) { return Str("/ui/" + a[1].Deref().ToString()); });
  app->Set("Shell", AsVariant(shell))
      .Set("Security", AsVariant(security))
      .Set("Session", AsVariant(session))
      .Set("Modules", AsVariant(modules))
      .Set("Provider", AsVariant(provider))
      .Set("Utils", AsVariant(utils));
  utils->Set("FileSystem", benivo::ProcessFileSystem());
  // Done once the application's members are in place, so code that fetches it through modQuorvane
  // finds it complete. TearDown sets both back to null.
  benivo::modQuorvane::SetApplication(com::ComPtr<com::IDispatch>(app));
  benivo::modQuorvane::SetModuleContext(com::ComPtr<com::IDispatch>(context));
}

// Lets go of the document and the application's members first, then withdraws the application and
// the context. The folder goes last, since OpenJet's data file lies in it.
void SievraFixture::TearDown() {
  doc = nullptr;
  app->values.clear();
  benivo::modQuorvane::SetApplication(nullptr);
  benivo::modQuorvane::SetModuleContext(nullptr);
  std::filesystem::remove_all(dir);
}

com::Variant SievraFixture::ServicesVariant() const { return com::Variant(services); }

// Clears and refills the collection the SDK bag already holds, so the list can be built again for
// another dialect without rewiring.
void SievraFixture::RegisterTypes(bool sqlServer) {
  types->Clear();
  const std::filesystem::path lists = std::filesystem::path(BV_SIEVRA_DATA) / "Lists";
  // The donation lists' files are the donations module's own.
  const std::filesystem::path donationLists = BV_DONATION_LISTS;
  // A type without a file of its own (`file` empty) is described by another type's file.
  auto type = [&](const std::filesystem::path& lists, const std::string& key, const std::string& name,
                  const std::string& file, const std::string& record, std::vector<std::string> defaults,
                  const std::string& idField) {
    auto t = NewBag();
    com::Variant schema = com::CreateObject("MSXML2.DOMDocument");
    com::Call(schema, "setProperty", "SelectionLanguage", "XPath");
    // With async off, load returns after the parse has finished, so its result can be trusted as
    // the answer for the whole file.
    com::Put(schema, "async", false);
    // An empty file name skips the load and leaves ok false: the type is registered with HasSchema
    // false and an empty document as its Schema.
    const bool ok = !file.empty() && com::Call(schema, "load", (lists / file).string()).ToBool();
    // A file that fails to load marks the test as failed but does not stop it, and the type is
    // still added.
    EXPECT_TRUE(ok || file.empty()) << file;
    auto fields = com::MakeObject<com::Collection>();
    for (const auto& d : defaults) fields->Add(Str(d));
    t->Set("Key", Str(key)).Set("Name", Str(name)).Set("HasSchema", com::Variant(ok)).Set("Schema", schema);
    t->Set("DefaultSelectFields", com::Variant(com::ComPtr<com::IDispatch>(fields)));
    // Here lists is the lambda's parameter, not the outer variable, so the record file is taken
    // from the folder given for that type.
    t->Set("DefaultParamsXML", Str("<params/>")).Set("RecordXMLPath", Str((lists / record).string()));
    t->Set("RecordIdField", Str(idField));
    types->Add(AsVariant(t), key);
  };
  // The dialect changes the builder file; the record file is the same for both.
  type(lists, "donors", "Donors", sqlServer ? "builder-sql.xml" : "builder.xml", "donor-record.xml", {"donor_id"}, "donor_id");
  type(donationLists, "donations", "Donations", sqlServer ? "builder-donations-sql.xml" : "builder-donations.xml", "donation-record.xml",
       {"donation_id"}, "donation_id");
  // The pledges, as the donations module registers them: described by the donations' file.
  type(donationLists, "pledges", "Pledges", "", "pledge-record.xml",
       {"donation_queryid", "donation_created", "donation_pledge", "donation_id", "donor_donorid", "donor_profile"},
       "donation_queryid");
  // Comes after the last type is added, so the Schema service starts afresh from the complete
  // list.
  com::Call(com::Get(ServicesVariant(), "Schema"), "Reset");
}

// Needs doc to be set already, because the bag takes it as its fallback when it is made.
// ForceUpdate is answered here with nothing done, and the remaining names go to the real document.
void SievraFixture::SetDocument() {
  document = NewBag(com::ComPtr<com::IDispatch>(doc));
  document->On("ForceUpdate", [](auto) { return com::Variant(); });
  app->Set("Document", AsVariant(document));
}

// The order matters: the template must be on disk before Load, and the store open before the
// document is given to donorApp and the application. RegisterTypes(false) then picks the Jet
// builder files.
void SievraFixture::OpenJet() {
  sqlServer_ = false;
  const std::string path = (dir / "lists.bds").string();
  benivo::JetTemplate::Write(path);
  doc = com::MakeObject<benivo::DocumentProvider>();
  doc->SetDocumentType(0, true);
  doc->Load(path, "Ada");
  doc->OpenDataStore();
  donorApp->document = doc;
  // Keeps donorApp's handler in step with the document's own type 0 and with what GetDocumentType
  // reports.
  donorApp->handler->documentType = 0;
  SetDocument();
  RegisterTypes(false);
}

void SievraFixture::OpenPg(const std::string& name) {
#ifdef BV_HAS_PG
  sqlServer_ = true;
  // The program folder is prepared inside the test's own folder before the document is created, so
  // TearDown removes it too.
  donorApp->appDir = testing_support::PrepareServerProgramFolder(dir).string();
  donorApp->handler->documentType = 1;
  doc = testing_support::NewServerDocument(name);
  doc->OpenDataStore();
  donorApp->document = doc;
  SetDocument();
  RegisterTypes(true);
#else
  (void)name;
  // The skip returns from this function alone. The calling test runs on with no document open
  // unless it checks IsSkipped or opens the document in its own SetUp.
  GTEST_SKIP() << "no PostgreSQL test server in this build";
#endif
}

void SievraFixture::Sql(const std::string& statement) {
  com::Variant rs = doc->Execute(statement);
  (void)rs;
}

// Reads the first column of the current row without testing EOF, so the query must give at least
// one row, as a count does. The value is taken out before the recordset is closed.
com::Variant SievraFixture::Scalar(const std::string& query) {
  com::Variant rs = doc->Execute(query);
  com::Variant v = com::Get(com::Call(com::Get(rs, "Fields"), "Item", std::int32_t{0}), "Value");
  com::Call(rs, "Close");
  return v;
}

// Reads from the current row to the end and then closes the recordset, so the caller cannot go on
// using it. A result without rows gives an empty vector.
std::vector<std::vector<std::string>> SievraFixture::Rows(com::Variant rs) {
  std::vector<std::vector<std::string>> out;
  const std::int32_t n = com::Get(com::Get(rs, "Fields"), "Count").ToInt32();
  while (!com::Get(rs, "EOF").ToBool()) {
    std::vector<std::string> row;
    for (std::int32_t i = 0; i < n; ++i) {
      com::Variant v = com::Get(com::Call(com::Get(rs, "Fields"), "Item", i), "Value");
      // A null becomes the text "NULL": a row of 1 and null reads {"1", "NULL"}. A column that
      // really holds that word looks the same.
      row.push_back(v.IsNull() ? "NULL" : v.ToString());
    }
    out.push_back(row);
    com::Call(rs, "MoveNext");
  }
  com::Call(rs, "Close");
  return out;
}

// Runs the query and leaves reading and closing to the overload above; the unnamed second argument
// has no effect.
std::vector<std::vector<std::string>> SievraFixture::Rows(const std::string& query, std::size_t) {
  return Rows(com::Variant(doc->Execute(query)));
}

}  // namespace sievra::testing
