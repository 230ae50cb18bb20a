// The e-mail marketing service settings the pages and the mailing lists read through
// App.Modules.donor.EmailService: whether an integration is active ("email_service_name" of the
// database), which service is selected (that setting, or the session's pick while none is
// active), its account's user name and the installation's API key.
//
// The account is read from the core's protected store (administrator only) when the service
// object is made; a refused read is tried again when the account is first asked for, so reading
// the service's name needs no right.
// The password goes only to the caller that asks for it (`Password`) and is never traced; the
// pages' requests to the service (`Request`) carry the account themselves.
#pragma once

#include <string>

#include "com/dispatch.h"
#include "com/object.h"
#include "com/variant.h"

namespace donors::mailinglists {

// What both services' objects carry: the class type, the display name and the account fields,
// each with get and let accessors.
class EmailServiceAccount : public com::Object {
 public:
  std::string classType, description;

  std::string GetClassType() const { return classType; }
  void SetClassType(const std::string& v) { classType = v; }
  std::string GetDescription() const { return description; }
  void SetDescription(const std::string& v) { description = v; }
  std::string GetUserName();
  void SetUserName(const std::string& v);
  // The account's password.
  std::string Password();
  void SetPassword(const std::string& v);

 protected:
  EmailServiceAccount(const char* classType, const char* description);
  // Fills the account fields from the store once; a service without a stored account has none.
  virtual void ReadAccount() {}
  // The four fields' members, for a service's table.
  template <class A>
  static com::DispatchTable::Builder<A> Fields(const char* className);
  std::string userName_, password_;
  bool accountRead_ = false;

 private:
  // Reads the account before one of its fields is written, so the other is not lost; a store
  // that refuses the account leaves it empty.
  void SettleAccount();
};

// Constant Contact ("Donors.ConstantContactManage"): the stored account and the API key.
class ConstantContactManage : public EmailServiceAccount {
 public:
  ConstantContactManage();
  // The installation's key for the service: [EmailService] ConstantContactApiKey of benivo.ini in
  // the program folder.
  com::Variant GetApiKey();

  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "ConstantContactManage"; }

 protected:
  void ReadAccount() override;
};

// MailChimp ("Donors.MailChimpManage"): no account and no key.
class MailChimpManage : public EmailServiceAccount {
 public:
  MailChimpManage() : EmailServiceAccount("MailChimp", "MailChimp") {}

  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "MailChimpManage"; }
};

class EmailServiceManage : public com::Object {
 public:
  com::Variant IsIntegrationActive();
  com::Variant UserName() { return com::Variant(Current().GetUserName()); }
  com::Variant Description() { return com::Variant(Current().description); }
  com::Variant ClassType() { return com::Variant(Current().classType); }
  com::Variant GetApiKey();
  com::Variant Password() { return com::Variant(Current().Password()); }
  // One request of the pages to the current service: `Method` (GET, POST, PUT, PATCH or
  // DELETE) on `Path` under the service's address, with `Body` (JSON) when given. The account
  // and the key are added here, so a page never holds them, and go only to the service's own
  // address ([EmailService] ConstantContactUrl or MailChimpUrl of benivo.ini, else the
  // service's). Answers the service's reply text; a refusal or a failed transfer raises 1717
  // in words, and without a key the request is not made ("no key configured").
  std::string Request(const std::string& Method, const std::string& Path, const com::Variant& Body);

  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "EmailServiceManage"; }

 private:
  EmailServiceAccount& Current();
  com::ComPtr<EmailServiceAccount> current_;
};

}  // namespace donors::mailinglists
