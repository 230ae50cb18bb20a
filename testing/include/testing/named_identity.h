// Gives a test's home folders an identity with a name of its own before the program first starts
// there, as the welcome pages leave it (the host keeps identities under its data folder, one
// folder each, and the current one in "identities.ini"). Without one the program starts on the
// welcome; with one it goes straight on to the database.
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

inline void NameIdentity(const std::filesystem::path& home, const std::string& name) {
  const std::filesystem::path root = home / "data" / "Benivo.Application";
  std::filesystem::create_directories(root / kNamedIdentityId);
  std::ofstream(root / "identities.ini", std::ios::trunc) << "[identity]\ncurrent=" << kNamedIdentityId << "\n";
  std::ofstream(NamedIdentityFile(home), std::ios::trunc) << "[identity]\nname=" << name << "\n";
}

}  // namespace benivo::testcore
