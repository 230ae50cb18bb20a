// The e-mail service password as older versions stored it: the reversible text encryption of
// the security helper under a key of the installation. The key is no longer built into the
// program: it is the setting EmailServiceKey of the section [Security] of <AppDir>/benivo.ini,
// which an installation that has such older values sets once. Without it, or when the stored
// text was not made under it, the user is asked to enter the password again (nothing is lost:
// the next save stores it with the program's own secret protection).
#include "core/CoreParts.h"

#include "com/error.h"
#include "com/late.h"
#include "procedures/accessors.h"
#include "security/modSecurityHelper.h"
#include "win/profile.h"

namespace benivo {

namespace {
constexpr const char* kEnterAgain = "The stored e-mail service password is in an older form; enter it again.";
}  // namespace

std::string LegacyEmailServiceKey() {
  std::string folder;
  try {
    if (auto app = modQuorvane::GetApplication()) folder = com::Get(app, "AppDir").ToDisplayString();
  } catch (const com::ComError&) {
    folder.clear();  // no program folder: no key
  }
  if (folder.empty()) return {};
  return win::GetPrivateProfileString("Security", "EmailServiceKey", "", 500, folder + "/benivo.ini");
}

std::string ReadLegacyEmailServicePassword(const std::string& stored) {
  const std::string key = LegacyEmailServiceKey();
  if (key.empty()) com::Raise(1717, "Benivo.ProviderHandler", kEnterAgain);
  try {
    return modSecurityHelper::DecryptText(stored, key);
  } catch (const com::ComError&) {
    com::Raise(1717, "Benivo.ProviderHandler", kEnterAgain);
  }
}

}  // namespace benivo
