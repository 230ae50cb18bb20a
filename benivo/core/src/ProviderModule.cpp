// The provider module: its initialisation, routes, the pre-sign-in step and its commands.
#include "core/ProviderModule.h"

#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <type_traits>

#include "com/error.h"
#include "com/late.h"
#include "com/strings.h"
#include "core/DefaultDatabase.h"
#include "core/Provider.h"
#include "core/ProviderHandler.h"
#include "core/ProviderRoutes.h"
#include "core/ProviderServices.h"
#include "core/SecurityProvider.h"
#include "core/WizardTaskmenu.h"
#include "core/modHelper.h"
#include "datastore/SigninChecks.h"
#include "security/modSecurityHelper.h"
#include "files/shell_open.h"
#include "imports/served_source.h"
#include "host_access.h"
#include "net/url.h"
#include "modkit/HostLink.h"
#include "procedures/accessors.h"
#include "utilities/modModule.h"

namespace benivo {

namespace {

using modkit::kUiUrl;
// The toolbar without the modules' buttons, while nobody is signed in.
constexpr const char* kEmptyToolbar = "res://qvapui.dll/toolbar-empty";
// The session value that tells the sign-in page whether to ask for a password ("yes" or "no").
constexpr const char* kSigninAsksPassword = "signin-asks-password";

void SetHelpKey(std::string_view key) {
  com::Put(com::Get(com::Get(core::Shell(), "History"), "CurrentTask"), "HelpKey", std::string(key));
}

// The first value of a query item, or nothing when the query string lacks the item.
std::optional<std::string> FindQueryItem(com::IDispatch* queryString, const std::string& name) {
  if (!queryString) return std::nullopt;
  com::Variant item;
  try {
    item = com::Get(queryString, "Item", name);
  } catch (const com::ComError&) {
    return std::nullopt;
  }
  return com::Get(item, "Item").ToDisplayString();
}

// The first value of a query item, or "" when the item is absent.
std::string QueryItem(com::IDispatch* queryString, const std::string& name) {
  return FindQueryItem(queryString, name).value_or(std::string());
}

bool SecuritySignedIn() { return com::Get(core::AppMember("Security"), "SignedIn").ToBool(); }

// Somebody signed in: the host's notifications (the modules' reminders) are shown again; the
// sign-out switches them off.
void SwitchNotificationsOn() {
  try {
    com::Put(core::AppMember("Notifications"), "Enabled", true);
  } catch (const com::ComError& e) {
    core::Trace("PROVIDER", "The notifications could not be switched on: " + e.description());
  }
}

// The user the default database is opened for: the identity's name when it has one of its own,
// else the account's login name.
std::string PreferredUser() {
  try {
    const std::string name = com::Get(com::Get(com::Get(core::AppMember("Preferences"), "Identities"), "Current"),
                                      "Name")
                                 .ToDisplayString();
    if (!name.empty() && name != "Main Identity") return name;
  } catch (const com::ComError&) {
  }
  if (const char* user = std::getenv("USER"); user && *user) return user;
  return "Administrator";
}

// A message box shows text: the line breaks a data store message writes as <br> become line
// breaks of the text.
std::string PlainLines(std::string text) {
  for (std::size_t at; (at = com::ToLower(text).find("<br>")) != std::string::npos;) text.replace(at, 4, "\r\n");
  return text;
}

}  // namespace

bool IsWebAddress(const std::string& url) {
  const std::string lower = com::ToLower(url.substr(0, 8));
  return lower.rfind("http://", 0) == 0 || lower.rfind("https://", 0) == 0;
}

namespace {
const ProviderModule*& ShellResetOwner() {
  static const ProviderModule* owner = nullptr;
  return owner;
}
}  // namespace

ProviderModule::ProviderModule() : modkit::UserModule("provider", "Benivo.ProviderModule", "provider module") {
  ShellResetOwner() = this;
  SetPreSigninShellReset([this] { loginFrame_ = false; });
}

ProviderModule::~ProviderModule() {
  if (ShellResetOwner() != this) return;
  ShellResetOwner() = nullptr;
  SetPreSigninShellReset(nullptr);
}

const com::DispatchTable& ProviderModule::Table() const {
  static const auto table = com::DispatchTable::Build<ProviderModule>("ProviderModule")
      .Method("DoPreSignin", &ProviderModule::DoPreSignin)
      .Method("DoStop", &ProviderModule::DoStop)
      .Done();
  return table;
}

// The start is traced before anything else the module asks of the host.
void ProviderModule::OnReferencesStored() { core::Trace("PROVIDER", "Initialized called"); }

void ProviderModule::OnInitialize() {
  // An import's copy of its source that a program killed meanwhile left behind goes now.
  imports::ServedSource::RemoveLeftCopies();
  // So does a roster beside a file the store refused, left by a program that ended first.
  RemoveLeftRosters();
  // The start stops at the first host call that fails: the host hears of it.
  com::Variant startPage = com::Get(core::Shell(), "StartPage");
  com::Variant widget = com::Call(startPage, "NewWidget", std::string("benivo-info"));
  com::Put(widget, "ColumnSpan", std::int32_t{2});
  com::Put(widget, "Title", std::string("What's New"));
  com::Put(widget, "Content", std::string("<font color=#999999>Loading online content...</font>"));
  com::Put(widget, "Height", std::int32_t{120});
  com::Put(widget, "Style", std::int32_t{5});
  com::Call(com::Get(startPage, "Widgets"), "Add", widget);
  com::Call(com::Get(core::Shell(), "Help"), "GoContext");
}

void ProviderModule::EnsureLoginFrame() {
  if (loginFrame_) return;
  LoadTitlebar("titlebar.htm", 61);
  LoadTaskmenu("loginmenu.htm");
  NoteTaskmenu(kTaskmenuFromModule, "loginmenu.htm", false);
  // Once signed in, the frame's toolbar carries the modules' buttons.
  bool signedIn = false;
  try {
    signedIn = SecuritySignedIn();
  } catch (const com::ComError&) {
    // No security yet: the frame is the one before sign-in.
  }
  com::Call(Context(), "LoadToolbar", kUiUrl,
            std::string(signedIn ? "res://qvapui.dll/toolbar" : kEmptyToolbar));
  com::Put(com::Get(core::AppMember("Modules"), "Loader"), "ModuleDisplayName", std::string("Benivo Addin"));
  loginFrame_ = true;
}

bool ProviderModule::RunNavigate(const std::string& url) {
  EnsureLoginFrame();
  bool saveTask = true;
  RunRoute(url, saveTask);
  return saveTask;
}

void ProviderModule::RunRoute(const std::string& path, bool& saveTask) {
  const ProviderRoute* route = FindProviderRoute(path);
  if (!route) return;
  saveTask = route->saveTask;
  using K = ProviderRoute::Kind;
  switch (route->kind) {
    case K::Signin:
      if (SecuritySignedIn()) return EnterApplication(saveTask);
      DoPreSignin();
      return;
    case K::Signout:
      LoadTitlebar(route->titlebar, route->titlebarHeight);
      // Signed out, the modules' buttons go with the user: their pages need a signed-in user.
      com::Call(Context(), "LoadToolbar", kUiUrl, std::string(kEmptyToolbar));
      loginFrame_ = false;
      LoadPanel(route->panel);
      return;
    case K::WizardChoice: {
      if (SecuritySignedIn()) com::Call(core::AppMember("Security"), "Signout");
      const bool wizard = com::ToUpper(QueryItem(com::Get(core::Shell(), "QueryString").RawDispatch(), "context")) ==
                          "WIZARD";
      LoadPanel(wizard ? route->wizardPanel : route->panel);
      SetHelpKey(wizard ? route->wizardHelpKey : route->helpKey);
      return;
    }
    default: break;
  }
  if (!route->titlebar.empty()) LoadTitlebar(route->titlebar, route->titlebarHeight);
  bool taskmenu = route->wizardTaskmenu;
  if (route->kind == K::ImportSource)
    taskmenu = com::Get(core::AppMember("Session"), "Value", std::string("import-start-type")).ToDisplayString() == "new";
  if (taskmenu) {
    LoadTaskmenu(kWizardTaskmenu);
    NoteTaskmenu(kTaskmenuFromModule, kWizardTaskmenu, true);
  }
  LoadPanel(route->panel);
  if (!route->navbar.empty()) LoadNavbar(route->navbar);
  if (!route->helpKey.empty()) SetHelpKey(route->helpKey);
}

bool ProviderModule::HasNamedIdentity() {
  const std::string name =
      com::Get(com::Get(com::Get(core::AppMember("Preferences"), "Identities"), "Current"), "Name").ToDisplayString();
  return !name.empty() && name != "Main Identity";
}

void ProviderModule::EnterApplication(bool& saveTask) {
  saveTask = false;
  modHelper::UpdateShellCaption();
  SwitchNotificationsOn();
  com::Call(com::Get(core::Shell(), "History"), "Clear");
  com::Call(core::Shell(), "Transfer", std::string("quorvane://provider/startpage"));
}

void ProviderModule::DoPreSignin() {
  // Somebody new to this computer meets the welcome first; its pages name the identity and come
  // back here.
  if (!HasNamedIdentity()) {
    LoadPanel("firstuse.htm");
    SetHelpKey("firstuse-welcome");
    return;
  }
  // The database chosen last, as the document provider remembers it; the sign-in page opens it.
  const std::string path = com::Call(modProvider::GetDocumentProvider(), "GetPath").ToDisplayString();
  if (path.empty()) {
    LoadPanel("get-data.htm");
    SetHelpKey("missing-info-database");
    return;
  }
  // The flag goes first: whatever of the sign-in frame loads, the next page before sign-in
  // loads the login frame again.
  loginFrame_ = false;
  LoadTitlebar("titlebar.htm", 0);
  LoadTaskmenu("loginmenu.htm");
  NoteTaskmenu(kTaskmenuFromModule, "loginmenu.htm", false);
  LoadPanel("signin-simple.htm");
  SetHelpKey("signin-simple");
}

std::string OpenDatabaseForSignin() {
  if (SecuritySignedIn()) return "signed-in";
  Provider* provider = CurrentProvider();
  if (!provider) com::Raise(91, "Benivo.ProviderModule", "The application provider is not loaded.");
  // The probe, the document's load, the security model's read and the sign-in each attach the
  // file: it is checked once for all of them, and afresh at the next sign-in.
  const datastore::SigninChecks checks;
  // The database the identity opened last (a file, or a database on a server), else the
  // embedded default one. A chosen file that has gone (a removed drive, a moved file) leads to
  // the page that asks for a database; a server that cannot be reached or refuses the login to
  // the open-database page, with what is remembered left as it was.
  const RememberedDatabase remembered = ReadRememberedDatabase();
  DefaultDatabaseResult db;
  if (remembered.OnServer()) {
    db = OpenServerDatabase(*provider, remembered, PreferredUser());
  } else {
    const bool chosen = !remembered.path.empty() && remembered.path != DefaultDatabasePath();
    if (chosen && !std::filesystem::exists(remembered.path)) {
      core::Trace("PROVIDER", "The database " + remembered.path + " is not there");
      return "get-data";
    }
    db = chosen ? OpenDatabaseFile(*provider, remembered.path, PreferredUser())
                : OpenDefaultDatabase(*provider, PreferredUser());
  }
  if (!db.opened) {
    core::Trace("PROVIDER", db.message);
    com::Call(core::Shell(), "MsgBox", PlainLines(db.message), std::string("Benivo"));
    return db.onServer ? "choose-database" : "database-invalid";
  }
  const std::string where = db.host.empty() ? db.path : db.path + " on " + db.host;
  // A database without passwords lets its user straight in, through the same sign-in as any
  // other; one whose accounts need a password is not tried without it (the sign-in would only
  // say so in a box): the page asks for it, as it does unless the database is known to ask for
  // none.
  bool needsPassword = false, modelRead = false;
  try {
    const std::int32_t model = provider->Security()->DatabaseSecurityModel();
    needsPassword = model == 2 || model == 4;
    modelRead = true;
  } catch (const com::ComError& e) {
    core::Trace("PROVIDER", "The database's security model could not be read: " + e.description());
  }
  try {
    com::Put(core::AppMember("Session"), "Value", std::string(kSigninAsksPassword),
             std::string(needsPassword || !modelRead ? "yes" : "no"));
  } catch (const com::ComError&) {
    // No session to keep it in: the page asks for the password.
  }
  if (needsPassword) {
    core::Trace("PROVIDER", "The database asks for a password: " + where);
    return "password";
  }
  try {
    com::Call(core::AppMember("Security"), "Signin", std::string());
    // A refusal shown in its own box leaves nobody signed in without failing the call.
    if (SecuritySignedIn()) {
      const std::string who =
          com::Get(com::Get(core::AppMember("Security"), "CurrentUser"), "Name").ToDisplayString();
      core::Trace("PROVIDER", "Signed in to " + where + " as " + who);
      return "signed-in";
    }
  } catch (const com::ComError& e) {
    core::Trace("PROVIDER", "Sign-in refused: " + e.description());
  }
  return "signin";
}

bool UseDefaultDatabase() {
  Provider* provider = CurrentProvider();
  if (!provider) com::Raise(91, "Benivo.ProviderModule", "The application provider is not loaded.");
  const DefaultDatabaseResult db = OpenDefaultDatabase(*provider, PreferredUser());
  if (db.opened) return true;
  core::Trace("PROVIDER", db.message);
  com::Call(core::Shell(), "MsgBox", PlainLines(db.message), std::string("Benivo"));
  return false;
}

void ProviderModule::DoStop() { com::Call(com::Get(core::Shell(), "Page"), "Stop"); }

com::HRESULT ProviderModule::Services(com::ComPtr<com::IDispatch>& services) {
  if (!services_) services_ = com::MakeObject<ProviderServices>();
  services = com::ComPtr<com::IDispatch>(services_);
  return com::S_OK;
}

namespace {

constexpr std::int32_t kStyleSystemMenu = 0x80000, kStyleSizeBorder = 0x40000, kStyleMinButton = 0x20000,
                       kStyleMaxButton = 0x10000, kStyleVisible = 0x10000000, kStyleTopMost = 0x8;

// A query item read as text, a Boolean or a number, or `fallback` when the query string lacks
// it; an item that is there but does not convert fails the command.
template <class T>
T QueryValue(com::IDispatch* queryString, const char* name, T fallback) {
  const std::optional<std::string> text = FindQueryItem(queryString, name);
  if (!text) return fallback;
  if constexpr (std::is_same_v<T, std::string>) return *text;
  else if constexpr (std::is_same_v<T, bool>) return com::Variant(*text).ToBool();
  else return com::Variant(*text).ToInt16();
}

std::function<void()>& ZonesLoader() {
  static std::function<void()> load;
  return load;
}

}  // namespace

void SetSecurityZonesLoader(std::function<void()> load) { ZonesLoader() = std::move(load); }

void ProviderModule::RunExecute(const std::string& command, com::IDispatch* queryString) {
  const std::string url = com::ToLower(command);
  if (url == "/qvml-event") {
    if (modkit::EventKey() != "application-modules-initialized") return;
    // The security module starts a new zone collection and asks every module for its zones.
    if (ZonesLoader()) ZonesLoader()();
    else com::Call(com::Get(core::AppMember("Modules"), "Loader"), "FireEvent", std::string("security-zones-load"));
    return;
  }
  if (url == "timer") {
    if (++timerCount_ >= 11) {
      timerCount_ = 0;
      com::Call(core::AppMember("Messages"), "SendReceive");
    }
    return;
  }
  if (url == "/tutorial" || url == "/guide") {
    // A file address of the cache folder's guide: an absolute path brings its own first slash.
    const std::string cache = core::AppText("CacheDir");
    const std::string page = (cache.rfind('/', 0) == 0 ? "file://" : "file:///") + cache + "/Guides/guide.htm";
    const std::string title = QueryItem(queryString, "title");
    const com::Variant query{com::ComPtr<com::IDispatch>(queryString)};
    if (url == "/tutorial")
      com::Call(Context(), "LoadWindow", kUiUrl, page, command, query, title, std::int32_t{780}, std::int32_t{486},
                kStyleVisible | kStyleSystemMenu | kStyleTopMost);
    else
      com::Call(Context(), "LoadWindow", kUiUrl, page, title, query, title, std::int32_t{780}, std::int32_t{486});
    return;
  }
  if (url.rfind("/window/", 0) != 0) return;
  // The window's options come first, whatever the window: an item that is there but does not
  // convert fails the command before anything opens. Sizes are 16-bit numbers: a larger one is
  // an overflow.
  const std::int32_t width = QueryValue<std::int16_t>(queryString, "width", 800),
                     height = QueryValue<std::int16_t>(queryString, "height", 500);
  const std::string title = QueryValue<std::string>(queryString, "title", "Benivo");
  const bool sizable = QueryValue(queryString, "sizable", true), topmost = QueryValue(queryString, "topmost", true),
             visible = QueryValue(queryString, "visible", true), showmin = QueryValue(queryString, "showmin", true),
             showmax = QueryValue(queryString, "showmax", true);
  std::int32_t flags = kStyleSystemMenu;
  if (sizable) flags |= kStyleSizeBorder;
  if (topmost) flags |= kStyleTopMost;
  if (visible) flags |= kStyleVisible;
  if (showmin) flags |= kStyleMinButton;
  if (showmax) flags |= kStyleMaxButton;
  const std::string name = url.substr(8);
  if (name.rfind("server/", 0) == 0) {
    // Only a web server's address goes to the opener, and the texts it carries are encoded: a
    // page name with "&" or "#" in it must not add items to the address or cut it short.
    const std::string server = core::AppText("Server");
    if (!IsWebAddress(server)) return;
    const std::string page = name.substr(7);
    const std::string identity =
        com::Get(com::Get(com::Get(core::AppMember("Preferences"), "Identities"), "Current"), "Id").ToDisplayString();
    const bool numeric = !page.empty() && page.find_first_not_of("0123456789") == std::string::npos;
    const std::string target = server + "/redir?app=benivo&version=" + net::PercentEncode(core::AppText("Version")) +
                               "&identity=" + net::PercentEncode(identity) + (numeric ? "&id=" : "&key=") +
                               net::PercentEncode(page);
    files::ShellOpen(target);
    return;
  }
  if (name == "web") {
    const std::string target = QueryItem(queryString, "url");
    // Only web addresses go to the desktop's opener, as one argument; a file or a program is
    // never started from a page's link.
    if (!IsWebAddress(target))
      com::Raise(5, std::string(ErrorSource()), "Only web addresses (http or https) can be opened.");
    // As for the server's pages, an opener that does not start is not noticed.
    files::ShellOpen(target);
    return;
  }
  // A general window of the program. A remote page may show there, but the host's windows
  // give window.external only to the program's own pages.
  const std::string target = QueryItem(queryString, "url");
  com::Call(Context(), "LoadWindow", kUiUrl, target, name, com::Variant(com::ComPtr<com::IDispatch>(queryString)),
            title, width, height, flags);
}

}  // namespace benivo
