// A contact folder source's item sets: its folder looked up by path in the mail client's
// namespace, its contacts (and, recursively, those of every sub-folder, each folder before its
// own sub-folders) collected into the source's ResItems.
#pragma once

#include <cstdint>
#include <string>

#include "com/variant.h"

namespace tarvex {

class xSource;

// The folder `path` names, or Empty; `path` is normalised in place ("/" becomes "\", "\\" is
// removed). A path starting "Public Folders\All Public Folders\" (case counts) starts from the
// public folders, any other from the top-level folder its first part names.
com::Variant GetOutlookFolder(std::string& path, const com::Variant& mapiNamespace);

// Fills the source's ResItems; 0, or the failure's code with its entry in the error log.
std::int32_t GetContactSet(xSource& source, const com::Variant& mapiNamespace, bool recurse);
// Adds to the source's ResItems the items of every sub-folder of `folder` (at every depth) that
// `filter` keeps; 0, or the failure's code with its entry in the error log.
std::int32_t RecursiveScanOutlookFolder(xSource& source, const com::Variant& folder, const std::string& filter);

}  // namespace tarvex
