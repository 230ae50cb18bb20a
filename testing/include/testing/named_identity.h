// Gives a test's home folders an identity with a name of its own before the program first starts
// there, as the welcome pages leave it (the host keeps identities under its data folder, one
// folder each, and the current one in "identities.ini"), and, unless told otherwise, with the
// default database chosen, as the page that asks for a database leaves it. Without a name the
// program starts on the welcome; with one and no database it asks for one; with the default
// database chosen it goes on to the sign-in page, which makes that database on first start and
// lets its user straight in.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>

namespace benivo::testcore {

inline constexpr const char* kNamedIdentityId = "{5B1E2C3D-0000-4000-8000-00000000A11C}";

// The settings file of the identity NameIdentity makes (the window's placement among them).
inline std::filesystem::path NamedIdentityFile(const std::filesystem::path& home) {
  return home / "data" / "Benivo.Application" / kNamedIdentityId / "identity.ini";
}

// The default database in the program's data folder (XDG_DATA_HOME is the home's "data").
inline std::filesystem::path DefaultDatabaseFile(const std::filesystem::path& home) {
  return home / "data" / "Benivo" / "benivo.bds";
}

inline void NameIdentity(const std::filesystem::path& home, const std::string& name, bool defaultDatabase = true) {
  const std::filesystem::path root = home / "data" / "Benivo.Application";
  std::filesystem::create_directories(root / kNamedIdentityId);
  std::ofstream(root / "identities.ini", std::ios::trunc) << "[identity]\ncurrent=" << kNamedIdentityId << "\n";
  std::ofstream identity(NamedIdentityFile(home), std::ios::trunc);
  identity << "[identity]\nname=" << name << "\n";
  if (defaultDatabase) identity << "[provider]\nlast-database-path=" << DefaultDatabaseFile(home).string() << "\n";
}

}  // namespace benivo::testcore
