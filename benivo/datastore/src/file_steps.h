// Small file steps shared by the template, backup and compaction code.
#pragma once

#include <string>

#include "procedures/accessors.h"

namespace benivo::datastore {

// Deletes the file when there is one (through the file-system library); a failure raises.
inline void DeleteIfPresent(const std::string& file) { AppFiles().DeleteIfPresent(file); }

}  // namespace benivo::datastore
