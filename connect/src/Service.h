// The web services a signed-in context knows (`Service`, kept in `Services` under
// "NAME/VERSION"), and one call of a service's method (`Method`): its own request object,
// the authentication struct first when the call is authenticated, and the `Result` it ends in.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Result.h"
#include "com/dispatch.h"
#include "com/enum.h"

namespace connect {

// What a context's services and methods need of it: the identity token and the last result.
// Services hold this, not the context, so a context and its services form no cycle.
struct ContextState {
  std::string identityToken;
  com::ComPtr<Result> lastResult;
  com::ComPtr<Result> LastResult() {
    if (!lastResult) lastResult = com::MakeObject<Result>();
    return lastResult;
  }
  // Error 1000 (source "Connect.Context") while the context holds no identity token.
  void RequireAuthenticated() const;
};

class Method;

class Service : public com::Object {
 public:
  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "Connect.Service"; }

  com::ComPtr<Method> NewMethod(const std::string& methodName, const com::Variant& useAuthentication,
                                const com::Variant& test);
  std::string Name() const { return name; }
  std::string Version() const { return version; }
  std::string ProductionAddress() const { return productionAddress; }
  std::string TestAddress() const { return testAddress; }
  bool Secure() const { return secure; }
  std::string ProductionAdmin() const { return productionAdmin; }
  std::string TestAdmin() const { return testAdmin; }

  std::shared_ptr<ContextState> context;
  std::string name, version, productionAddress, testAddress, productionAdmin, testAdmin;
  bool secure = false;
};

class Method : public com::Object {
 public:
  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "Connect.Method"; }

  void Init(com::ComPtr<Service> service, const std::string& methodName, bool useAuthentication, bool test);
  com::ComPtr<com::IDispatch> Params() const;
  com::ComPtr<com::IDispatch> CreateStruct() const;
  com::ComPtr<Result> Invoke();
  // One call; never raises: a failure is a failed result.
  com::ComPtr<Result> Execute();
  const std::string& Url() const { return url_; }

 private:
  com::ComPtr<Service> service_;
  std::string name_, url_;
  bool useAuthentication_ = true;
  com::ComPtr<com::IDispatch> request_;
};

class Services : public com::Object {
 public:
  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "Connect.Services"; }

  std::int32_t Count() const { return static_cast<std::int32_t>(services_.size()); }
  com::ComPtr<Service> Item(const std::string& key) const;
  bool Supported(const std::string& key) const { return Find(key) != nullptr; }
  com::ComPtr<com::IEnumVARIANT> NewEnum() const;
  // Adds a service under its key; one already held under that key is kept and answered.
  com::ComPtr<Service> Add(com::ComPtr<Service> service);
  void Clear() { services_.clear(); }

 private:
  Service* Find(const std::string& key) const;
  std::vector<std::pair<std::string, com::ComPtr<Service>>> services_;
};

// "NAME/VERSION" in upper case.
std::string ServiceKey(const std::string& name, const std::string& version);

}  // namespace connect
