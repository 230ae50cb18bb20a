// The e-mail marketing service settings (see EmailService.h).
#include "mailinglists/EmailService.h"

#include <cctype>
#include <chrono>

#include "ContactHost.h"
#include "com/error.h"
#include "com/late.h"
#include "com/strings.h"
#include "procedures/text.h"
#include "net/transfer.h"
#include "win/profile.h"

namespace donors::mailinglists {

using com::Variant;
namespace host = donors::contact;

// The class type is more than a label: EmailServiceManage::Current compares it, without regard to
// case, with the service wanted to decide whether the object it holds still fits.
EmailServiceAccount::EmailServiceAccount(const char* type, const char* name) : classType(type), description(name) {}

ConstantContactManage::ConstantContactManage() : EmailServiceAccount("ConstantContact", "Constant Contact") {
  // The account is read when the object is made. A store that refuses it (a user who is not an
  // administrator, a password this computer cannot read) leaves it to the first ask, which then
  // fails to its caller, so the service's name and description stay readable for everyone.
  try {
    ReadAccount();
  } catch (const com::ComError&) {
  }
}

// Reads the account once and keeps it. accountRead_ is set last, so a provider call that fails
// leaves it false and the next ask tries again. An Empty or Null name or password becomes empty
// text.
void ConstantContactManage::ReadAccount() {
  if (accountRead_) return;
  Variant user, password;
  com::Call(com::Get(host::App(), "Provider"), "GetEmailServiceAuthentication", com::Ref(user), com::Ref(password));
  userName_ = user.IsEmpty() || user.IsNull() ? std::string() : user.ToString();
  password_ = password.IsEmpty() || password.IsNull() ? std::string() : password.ToString();
  accountRead_ = true;
}

std::string EmailServiceAccount::GetUserName() {
  ReadAccount();
  return userName_;
}

std::string EmailServiceAccount::Password() {
  ReadAccount();
  return password_;
}

// Settles the lazy read before a setter writes. When the store refuses the account, it is marked
// as read all the same, so a value can be set without access to the stored one, and later getters
// answer the members as they stand instead of asking the store again.
void EmailServiceAccount::SettleAccount() {
  try {
    ReadAccount();
  } catch (const com::ComError&) {
    accountRead_ = true;
  }
}

void EmailServiceAccount::SetUserName(const std::string& v) {
  // This must come before the assignment: a read still pending would otherwise run at the next
  // getter and overwrite the new value with the stored one. SetPassword keeps the same order.
  SettleAccount();
  userName_ = v;
}

void EmailServiceAccount::SetPassword(const std::string& v) {
  SettleAccount();
  password_ = v;
}

namespace {

// A value of the program folder's benivo.ini, [EmailService].
std::string Configured(const char* name) {
  const std::string folder = com::Get(host::App(), "AppDir").ToDisplayString();
  // A missing entry gives the empty default, which the callers take as "not configured". The file
  // is asked on each call, as nothing is kept here.
  return win::GetPrivateProfileString("EmailService", name, "", 300, folder + "/benivo.ini");
}

// Percent-encodes text for a URL query, byte by byte: a blank (0x20) becomes "%20" and "&" becomes
// "%26". The loop variable is unsigned because std::isalnum is undefined for negative values and
// the shifts need an index from 0 to 15.
std::string Encoded(const std::string& text) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : text) {
    if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') out += static_cast<char>(c);
    else out += std::string("%") + hex[c >> 4] + hex[c & 15];
  }
  return out;
}

[[noreturn]] void Refuse(const std::string& message) { com::Raise(1717, "EmailServiceManage", message); }

}  // namespace

Variant ConstantContactManage::GetApiKey() {
  try {
    return Variant(Configured("ConstantContactApiKey"));
  } catch (const com::ComError& e) {
    host::ReportUnexpected("ConstantContactManage:GetApiKey:" + e.description());
    return Variant();
  }
}

// Builds the members both services share, bound to the concrete class A. The builder is returned
// before Done, so that a class can add its own, as ConstantContactManage does with GetApiKey.
template <class A>
com::DispatchTable::Builder<A> EmailServiceAccount::Fields(const char* className) {
  auto b = com::DispatchTable::Build<A>(className);
  b.Property("UserName", &A::GetUserName, &A::SetUserName)
      .Property("Password", &A::Password, &A::SetPassword)
      .Property("Description", &A::GetDescription, &A::SetDescription)
      .Property("ClassType", &A::GetClassType, &A::SetClassType);
  return b;
}

const com::DispatchTable& ConstantContactManage::Table() const {
  using A = ConstantContactManage;
  static const auto t = Fields<A>("ConstantContactManage").Method("GetApiKey", &A::GetApiKey).Done();
  return t;
}

const com::DispatchTable& MailChimpManage::Table() const {
  static const auto t = Fields<MailChimpManage>("MailChimpManage").Done();
  return t;
}

// Answers True or False by whether the setting holds text. A failed read is reported and gives
// Empty, a third result that callers must test before ToBool, as Current does.
Variant EmailServiceManage::IsIntegrationActive() {
  try {
    const Variant v = com::Get(host::Document(), "Setting", std::string("email_service_name"));
    return Variant(!(v.IsEmpty() || v.IsNull() || v.ToString().empty()));
  } catch (const com::ComError& e) {
    host::ReportUnexpected("EmailServiceManage:IsIntegrationActive:" + e.description());
    return Variant();
  }
}

// Finds the service in use. The setting decides when it names one; otherwise the service picked in
// the session does.
EmailServiceAccount& EmailServiceManage::Current() {
  std::string wanted;
  const Variant active = IsIntegrationActive();
  if (!active.IsEmpty() && active.ToBool())
    wanted = com::Get(host::Document(), "Setting", std::string("email_service_name")).ToString();
  else if (Variant picked = com::Get(com::Get(host::App(), "Session"), "Value",
                                     std::string("selected-emailservice-provider-key"));
           !picked.IsEmpty() && !picked.IsNull())
    wanted = picked.ToString();
  wanted = com::ToUpper(wanted);
  // An object of the wanted service is kept, and with it the account it has read or been given. A
  // change of service makes a new one.
  if (!(current_ && com::ToUpper(current_->classType) == wanted)) {
    if (wanted == "CONSTANTCONTACT") current_ = com::MakeObject<ConstantContactManage>();
    if (wanted == "MAILCHIMP") current_ = com::MakeObject<MailChimpManage>();
  }
  // No service picked, or a name of neither service: the members have no object to read.
  if (!current_) com::Raise(91, "EmailServiceManage", "Object variable or With block variable not set");
  return *current_;
}

// Reached by name: MailChimp's object has no such member, and the call fails as for any member
// an object does not have.
Variant EmailServiceManage::GetApiKey() {
  // Called for its effect: it fills current_ or raises error 91, so the call by name below has an
  // object to go to.
  Current();
  return com::Call(Variant(current_), "GetApiKey");
}

// Sends one request to the current service and returns the response's body. Method, path and key
// are checked before anything is sent, and each failure found here reaches the caller as error
// 1717 with a message in words.
std::string EmailServiceManage::Request(const std::string& Method, const std::string& Path, const Variant& Body) {
  EmailServiceAccount& service = Current();
  const std::string method = com::ToUpper(Method);
  if (method != "GET" && method != "POST" && method != "PUT" && method != "PATCH" && method != "DELETE")
    Refuse("The e-mail service takes the requests GET, POST, PUT, PATCH and DELETE, not \"" + Method + "\".");
  // A path under the service's own address, nothing that could name another place.
  bool plain = Path.size() > 1 && Path[0] == '/' && Path.size() <= 2000;
  // Blanks, control characters and bytes outside ASCII must arrive percent-encoded.
  // "/lists?count=10" passes; "/" alone, "lists" and "/a/../b" are refused.
  for (unsigned char c : Path)
    if (c <= ' ' || c >= 0x7f || c == '\\' || c == '@' || c == '#') plain = false;
  if (!plain || Path.find("//") != std::string::npos || Path.find("..") != std::string::npos)
    Refuse("The request \"" + Path + "\" is not a path of the e-mail service's address, such as /lists.");
  auto* contact = dynamic_cast<ConstantContactManage*>(&service);
  const bool constantContact = contact != nullptr;
  const std::string key = constantContact ? contact->GetApiKey().ToDisplayString() : Configured("MailChimpApiKey");
  if (benivo::TrimBlanks(key).empty())
    Refuse(service.description + ": no key configured. The program's administrator sets the key as [EmailService] " +
           (constantContact ? "ConstantContactApiKey" : "MailChimpApiKey") + " in benivo.ini of the program folder.");
  // A configured address goes before the built-in one. Slashes at its end are dropped further
  // down, because Path brings its own.
  std::string base = Configured(constantContact ? "ConstantContactUrl" : "MailChimpUrl");
  if (base.empty()) {
    // A MailChimp key ends in its data center, which is part of the host name: a key ending in
    // "-us6" leads to us6.api.mailchimp.com. Without a dash, us1 is used.
    const auto dash = key.rfind('-');
    base = constantContact ? "https://api.constantcontact.com/v2"
                           : "https://" + (dash == std::string::npos ? std::string("us1") : key.substr(dash + 1)) +
                                 ".api.mailchimp.com/3.0";
  }
  while (!base.empty() && base.back() == '/') base.pop_back();
  net::Request request;
  request.method = method;
  request.url = base + Path;
  net::TransferOptions options;
  options.agent = "Benivo";
  options.connectTimeout = std::chrono::seconds(15);
  options.receiveTimeout = std::chrono::seconds(60);
  if (constantContact) {
    // The key joins a query that Path may already have: "/lists" gets "?api_key=",
    // "/lists?limit=5" gets "&api_key=". Encoding keeps a "&" or "#" in the key from ending the
    // value early.
    request.url += (Path.find('?') == std::string::npos ? "?" : "&") + std::string("api_key=") + Encoded(key);
    try {
      // The constructor may have left the account unread, so the store's refusal can first surface
      // here.
      options.user = service.GetUserName();
      options.password = service.Password();
    } catch (const com::ComError&) {
      // The core keeps the account for an administrator who has signed in, and for nobody else.
      Refuse(service.description + ": the service's account can be used only by an administrator signed in to the database.");
    }
  } else {
    // MailChimp takes the key as the password of basic authentication and accepts any user name.
    options.user = "benivo";
    options.password = key;
  }
  const Variant& body = Body.Deref();
  // Without a body no Content-Type is sent either. An empty string still counts as a body.
  if (!body.IsMissing() && !body.IsEmpty() && !body.IsNull()) {
    request.body = body.ToDisplayString();
    request.headers.emplace_back("Content-Type", "application/json");
  }
  request.headers.emplace_back("Accept", "application/json");
  net::Response response;
  // NetError covers a request that got no response; a response with an error status is handled
  // below.
  try {
    response = net::Fetch(request, options);
  } catch (const net::NetError& e) {
    Refuse(service.description + " could not be reached: " + e.what());
  }
  // Statuses under 400 count as success. At most 300 bytes of the service's own explanation go
  // into the message.
  if (response.status >= 400)
    Refuse(service.description + " refused the request (" + std::to_string(response.status) + " " + response.statusText +
           ")" + (response.body.empty() ? std::string(".") : ": " + response.body.substr(0, 300)));
  return response.body;
}

const com::DispatchTable& EmailServiceManage::Table() const {
  using M = EmailServiceManage;
  static const auto t = com::DispatchTable::Build<M>("EmailServiceManage")
                            .Get("IsIntegrationActive", &M::IsIntegrationActive)
                            .Get("UserName", &M::UserName)
                            .Get("Password", &M::Password)
                            .Get("Description", &M::Description)
                            .Get("ClassType", &M::ClassType)
                            .Method("GetApiKey", &M::GetApiKey)
                            .Method("Request", &M::Request)
                            .Done();
  return t;
}

}  // namespace donors::mailinglists
