// The e-mail marketing service settings (see EmailService.h).
#include "mailinglists/EmailService.h"

#include "ContactHost.h"
#include "com/error.h"
#include "com/late.h"
#include "com/strings.h"
#include "win/profile.h"

namespace donors::mailinglists {

using com::Variant;
namespace host = donors::contact;

EmailServiceAccount::EmailServiceAccount(bool constantContact) : constantContact_(constantContact) {
  classType = constantContact ? "ConstantContact" : "MailChimp";
  description = constantContact ? "Constant Contact" : "MailChimp";
}

void EmailServiceAccount::ReadAccount() {
  if (accountRead_ || !constantContact_) return;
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

Variant EmailServiceAccount::GetApiKey() {
  if (!constantContact_) com::Raise(438, "MailChimpManage", "Object doesn't support this property or method");
  try {
    const std::string folder = com::Get(host::App(), "AppDir").ToDisplayString();
    return Variant(win::GetPrivateProfileString("EmailService", "ConstantContactApiKey", "", 100, folder + "/benivo.ini"));
  } catch (const com::ComError& e) {
    host::ReportUnexpected("ConstantContactManage:GetApiKey:" + e.description());
    return Variant();
  }
}

const com::DispatchTable& EmailServiceAccount::Table() const {
  using A = EmailServiceAccount;
  static const auto t = com::DispatchTable::Build<A>("EmailServiceAccount")
                            .Property("ClassType", &A::GetClassType, &A::SetClassType)
                            .Property("Description", &A::GetDescription, &A::SetDescription)
                            .Property("UserName", &A::GetUserName, &A::SetUserName)
                            .Method("GetApiKey", &A::GetApiKey)
                            .Done();
  return t;
}

Variant EmailServiceManage::IsIntegrationActive() {
  try {
    const Variant v = com::Get(host::Document(), "Setting", std::string("email_service_name"));
    return Variant(!(v.IsEmpty() || v.IsNull() || v.ToString().empty()));
  } catch (const com::ComError& e) {
    host::ReportUnexpected("EmailServiceManage:IsIntegrationActive:" + e.description());
    return Variant();
  }
}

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
  if (!(current_ && com::ToUpper(current_->classType) == wanted)) {
    if (wanted == "CONSTANTCONTACT") current_ = com::MakeObject<EmailServiceAccount>(true);
    if (wanted == "MAILCHIMP") current_ = com::MakeObject<EmailServiceAccount>(false);
  }
  if (!current_) com::Raise(91, "EmailServiceManage", "No e-mail marketing service is selected.");
  return *current_;
}

Variant EmailServiceManage::GetApiKey() { return Current().GetApiKey(); }

const com::DispatchTable& EmailServiceManage::Table() const {
  using M = EmailServiceManage;
  static const auto t = com::DispatchTable::Build<M>("EmailServiceManage")
                            .Get("IsIntegrationActive", &M::IsIntegrationActive)
                            .Get("UserName", &M::UserName)
                            .Get("Description", &M::Description)
                            .Get("ClassType", &M::ClassType)
                            .Method("GetApiKey", &M::GetApiKey)
                            .Done();
  return t;
}

}  // namespace donors::mailinglists
