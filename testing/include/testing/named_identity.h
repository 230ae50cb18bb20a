// Gives a test's home folders an identity with a name of its own before the program first starts
// there, as the welcome pages leave it (the host keeps identities under its data folder, one
// folder each, and the current one in "identities.ini"). Without one the program starts on the
// welcome; with one it goes straight on to the database.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>

namespace benivo::testcore {

inline void NameIdentity(const std::filesystem::path& home, const std::string& name) {
  const std::filesystem::path root = home / "data" / "Benivo.Application";
  const std::string id = "{5B1E2C3D-0000-4000-8000-00000000A11C}";
  std::filesystem::create_directories(root / id);
  std::ofstream(root / "identities.ini", std::ios::trunc) << "[identity]\ncurrent=" << id << "\n";
  std::ofstream(root / id / "identity.ini", std::ios::trunc) << "[identity]\nname=" << name << "\n";
}

}  // namespace benivo::testcore
