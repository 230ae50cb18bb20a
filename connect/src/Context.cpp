// The server, contexts and the sign-in.
#include "Context.h"

#include <algorithm>
#include <cctype>

#include "Library.h"
#include "com/error.h"
#include "com/late.h"
#include "connect/connect.h"

namespace connect {
namespace {

std::string Upper(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return s;
}

std::string Trim(const std::string& s) {
  const auto b = s.find_first_not_of(' ');
  return b == std::string::npos ? std::string() : s.substr(b, s.find_last_not_of(' ') - b + 1);
}

}  // namespace

const com::DispatchTable& UserProfile::Table() const {
  static const auto table = com::DispatchTable::Build<UserProfile>("UserProfile")
      .Get("Item", &UserProfile::Item, com::DISPID_VALUE)
      .Done();
  return table;
}

void UserProfile::Create(const std::string& xml) {
  document_ = NewXmlDocument();
  com::Call(document_, "LoadXml", xml);
  if (com::Get(com::Get(document_, "parseError"), "ErrorCode").ToInt32() != 0)
    RaiseError(1003, "Connect.UserProfile.Create");
}

std::string UserProfile::Item(const std::string& path) const {
  if (Trim(path).empty()) return {};
  if (!document_) com::Raise(91, "Connect.UserProfile");
  const com::Variant node = com::Call(document_, "selectSingleNode", "/userprofile/" + path);
  return node.IsObject() && !node.IsNothing() ? com::Get(node, "Text").ToDisplayString() : std::string();
}

Context::Context() : state_(std::make_shared<ContextState>()) {}

const com::DispatchTable& Context::Table() const {
  static const auto table = com::DispatchTable::Build<Context>("Context")
      .Get("Username", &Context::Username)
      .Get("Endpoint", &Context::Endpoint, com::DISPID_VALUE)
      .Get("LastResult", &Context::LastResult)
      .Get("Authenticated", &Context::Authenticated)
      .Get("Services", &Context::GetServices)
      .Get("UserProfile", &Context::GetUserProfile)
      .Method("Authenticate", &Context::Authenticate)
      .Done();
  return table;
}

com::ComPtr<Services> Context::GetServices() {
  state_->RequireAuthenticated();
  if (!services_) services_ = com::MakeObject<Services>();
  return services_;
}

com::ComPtr<UserProfile> Context::GetUserProfile() {
  state_->RequireAuthenticated();
  if (!profile_) profile_ = com::MakeObject<UserProfile>();
  return profile_;
}

com::ComPtr<Service> Context::AccountsService() const {
  auto service = com::MakeObject<Service>();
  service->context = state_;
  service->name = "ACCOUNTS";
  service->version = "1.0";
  service->productionAddress = service->testAddress = endpoint_ + "/connect/accounts.rem";
  service->secure = secure_;
  return service;
}

void Context::Authenticate(const std::string& username, const std::string& password, const com::Variant& endpoint,
                           const com::Variant& secure) {
  user_ = username;
  if (endpoint.IsMissing()) {
    const auto host = DefaultHost();
    if (!host)
      com::Raise(5, "Connect.Context.Authenticate",
                 "No accounts service host is set: give Endpoint, or set DefaultHost under HKEY_CURRENT_USER\\" +
                     std::string(kSettingsKey) + ".");
    endpoint_ = *host;
  } else {
    endpoint_ = endpoint.Deref().ToDisplayString();
  }
  secure_ = secure.IsMissing() ? true : secure.Deref().ToBool();
  // The password would cross the network readable by anyone on the way.
  if (!secure_ && !AllowPlainHttp())
    com::Raise(5, "Connect.Context.Authenticate",
               "Signing in over plain HTTP is turned off: the accounts service is reached over HTTPS unless the "
               "setting AllowPlainHttp (for test servers) is 1.");

  auto method = AccountsService()->NewMethod("Authenticate", com::Variant(false), com::Variant(false));
  com::Call(method->Params(), "AddString", username);
  com::Call(method->Params(), "AddString", password);
  method->Invoke();
  if (state_->LastResult()->Failed()) return;
  state_->identityToken = state_->LastResult()->Value()->Raw();
  state_->LastResult()->Clear();

  auto step = [&](void (Context::*update)()) {
    try {
      (this->*update)();
    } catch (const com::ComError&) {
      state_->identityToken.clear();
      return false;
    }
    if (state_->LastResult()->Failed()) {
      state_->identityToken.clear();
      return false;
    }
    return true;
  };
  if (step(&Context::UpdateServices)) step(&Context::UpdateUserProfile);
}

void Context::UpdateServices() {
  if (!services_) services_ = com::MakeObject<Services>();
  services_->Clear();
  auto method = AccountsService()->NewMethod("GetActiveServices", com::Variant::Missing(), com::Variant::Missing());
  com::Call(method->Params(), "AddString", user_);
  auto result = method->Invoke();
  if (result->Failed()) return;
  auto value = result->Value();
  if (value->ParseErrorCode() != 0)
    return state_->LastResult()->SetXmlParseError(com::Get(value->XmlDocument(), "parseError"),
                                                  "ConnectContext.UpdateServices");
  const std::int32_t count = value->XPathCount(com::Variant("/services/service"));
  const com::Variant none = com::Variant::Missing();
  // XPath positions count from 1: the first service element is service[1].
  for (std::int32_t i = 1; i <= count; ++i) {
    const std::string element = "/services/service[" + std::to_string(i) + "]";
    auto attribute = [&](const char* name) {
      return value->XPath(com::Variant(element), com::Variant(name), none, none).ToDisplayString();
    };
    auto service = com::MakeObject<Service>();
    service->context = state_;
    service->name = Upper(value->XPath(com::Variant(element), none, none, none).ToDisplayString());
    service->version = Upper(attribute("version"));
    service->productionAddress = attribute("productionAddress");
    service->testAddress = attribute("testAddress");
    // A missing or empty "secure" does not read as a Boolean: the step fails.
    service->secure = com::Variant(attribute("secure")).ToBool();
    service->testAdmin = attribute("testAdministration");
    service->productionAdmin = attribute("productionAdministration");
    services_->Add(service);
  }
  state_->LastResult()->Clear();
}

void Context::UpdateUserProfile() {
  profile_ = com::MakeObject<UserProfile>();
  auto method = AccountsService()->NewMethod("GetUserProfile", com::Variant::Missing(), com::Variant::Missing());
  com::Call(method->Params(), "AddString", user_);
  auto result = method->Invoke();
  if (result->Failed()) return;
  auto value = result->Value();
  if (value->ParseErrorCode() != 0)
    return state_->LastResult()->SetXmlParseError(com::Get(value->XmlDocument(), "parseError"),
                                                  "ConnectContext.UpdateUserProfile");
  profile_->Create(com::Get(value->XmlDocument(), "Xml").ToDisplayString());
  state_->LastResult()->Clear();
}

const com::DispatchTable& Server::Table() const {
  static const auto table = com::DispatchTable::Build<Server>("Server")
      .Method("OnInitialize", &Server::OnInitialize)
      .Method("NewContext", &Server::NewContext)
      .Done();
  return table;
}

void Server::OnInitialize(com::Variant& application) {
  // The host application is known by the Utils it offers; any other object is the wrong type.
  if (!application.IsObject() || application.IsNothing()) com::RaiseTypeMismatch("Connect.Server");
  auto app = application.ToDispatch();
  if (!com::HasMember(app.get(), "Utils")) com::RaiseTypeMismatch("Connect.Server");
  SetApplication(std::move(app));
}

com::Variant Server::NewContext() const { return com::Variant(com::MakeObject<Context>()); }

void RegisterConnectClasses(com::ClassRegistry& registry) {
  registry.RegisterClass<Server>("Connect.Server", com::MakeGuid("B302E28E-77FD-4417-9C19-A6BD5B7A43CB"));
}

}  // namespace connect
