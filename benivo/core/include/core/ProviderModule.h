// The provider module: the core's user module "provider". It owns quorvane://provider/<path>:
// the login frame, the routes of first use, databases, sign-in and sign-out, import and the
// setup pages, the pre-sign-in step that chooses the first page, and the commands
// (web windows, events, the timer).
#pragma once

#include <cstdint>
#include <memory>
#include <functional>
#include <string>

#include "core/ProviderServices.h"
#include "modkit/UserModule.h"

namespace benivo {

// Whether `url` may be handed to the desktop's opener: http or https only.
bool IsWebAddress(const std::string& url);

// How the security module starts a new zone collection and fires "security-zones-load" when the
// modules are initialised; without one the event is fired through the add-in engine.
void SetSecurityZonesLoader(std::function<void()> load);

// The sign-in page's opening of the database the identity chose last (a file, a database on a
// server, else the default one, created when missing). A database without passwords signs its
// user in. The answer tells the page where to go on: "signed-in", "password" (the page asks for
// it), "signin" (a sign-in without a password was refused and said so), "get-data" (the chosen
// file has gone), "database-invalid" or "choose-database" (the message box has said why).
std::string OpenDatabaseForSignin();
// The choice of the default database on the page that asks for one: created when missing, else
// checked, and loaded for the identity, so the sign-in opens it. False when it cannot be (the
// message box has said why, and the file is left as it is).
bool UseDefaultDatabase();

class ProviderModule : public modkit::UserModule {
 public:
  // The module is the one whose pre-sign-in shell a sign-out resets (the last one made).
  ProviderModule();
  ~ProviderModule() override;
  const com::DispatchTable& Table() const override;

  com::HRESULT Services(com::ComPtr<com::IDispatch>& services) override;
  bool RunNavigate(const std::string& url) override;
  void RunExecute(const std::string& command, com::IDispatch* queryString) override;

  // Chooses the first page before sign-in: the welcome while the current identity has no name
  // of its own; else the page that asks for a database when the document provider remembers
  // none, else the sign-in page under the hidden title bar and the login task menu.
  void DoPreSignin();
  void DoStop();
  bool LoginFrameLoaded() const { return loginFrame_; }

 protected:
  void OnReferencesStored() override;
  void OnInitialize() override;

 private:
  void EnsureLoginFrame();
  // Whether the current identity has a name of its own (neither empty nor "Main Identity").
  static bool HasNamedIdentity();
  void RunRoute(const std::string& path, bool& saveTask);
  // Somebody is signed in: the caption names them, their notifications come back and the start
  // page opens with nothing before it to go back to (the way in was the sign-in's pages). The
  // sign-in route itself is not kept, so Back never leads to a sign-in while signed in.
  void EnterApplication(bool& saveTask);

  com::ComPtr<ProviderServices> services_;
  std::int32_t timerCount_ = 0;
  bool loginFrame_ = false;
};

}  // namespace benivo
