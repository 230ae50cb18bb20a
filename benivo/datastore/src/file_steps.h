// Small file steps shared by the template, backup and compaction code.
#pragma once

#include <string>

#include "files/file_ops.h"

namespace benivo::datastore {

// Deletes the file when there is one; a failure raises.
inline void DeleteIfPresent(const std::string& file) {
  if (files::FileExists(file)) files::DeleteFile(file);
}

}  // namespace benivo::datastore
