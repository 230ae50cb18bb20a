// The compound file's unused directory entries, put in the form the format gives them.
#pragma once

#include <string>

namespace storage {

// libgsf pads the directory's last sector with entries that are all zero. The format wants a
// free entry zero except its left, right and child links, which are "no stream" (0xFFFFFFFF);
// a zero link names the root entry instead. Rewrites every free entry of the directory of the
// compound file at `path` in that form. On failure answers false and says why in `why`.
bool MarkFreeDirectoryEntries(const std::string& path, std::string& why);

}  // namespace storage
