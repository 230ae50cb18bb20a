// The few system services the library needs: one INI value, one registry string, the common
// data folder, and temporary keys for new objects.
#pragma once

#include <cstdint>
#include <string>

namespace tandrel::modSystem {

// The value, cut to 254 characters; empty when the file, section or key is missing.
std::string ReadIniValue(const std::string& path, const std::string& section, const std::string& key);
// A string value without its surrounding blanks; empty on any failure.
std::string QueryRegistryValue(std::uint32_t root, const std::string& subKey, const std::string& valueName);
std::string GetRegistryValue(const std::string& subKey, const std::string& valueName, std::uint32_t root);
// The all-users data folder (the program's common data folder), without a trailing separator;
// empty when there is none.
std::string CommonAppDataFolder();
// "Pending1", "Pending2", … per thread; never reused.
std::string NewPendingKey();

}  // namespace tandrel::modSystem
