/*
 * Finds an Outlook folder by its path and collects its contacts, and on request those of its
 * sub-folders, as filtered item sets in source.ResItems. GetContactSet is the entry: it opens the
 * folder, adds the folder's own set first and then lets the recursive scan append one set per
 * sub-folder. Failures are written to the error log and answered as a nonzero number, 0 being
 * success.
 */
#include "tarvex/ContactSources.h"

#include <vector>

#include "com/collection.h"
#include "com/error.h"
#include "com/late.h"
#include "com/registry.h"
#include "tarvex/Errors.h"
#include "tarvex/MapObjects.h"

namespace tarvex {

namespace {

// An equality test: items of a derived class such as IPM.Contact.Custom are left out.
constexpr const char* kContactFilter = "[MessageClass] = 'IPM.Contact'";

std::string Replace(std::string text, std::string_view what, std::string_view with) {
  for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
    text.replace(at, what.size(), with);
  return text;
}

// Gives at least one part, even for an empty path, so parts[0] exists for the caller; a trailing
// backslash adds an empty last part.
std::vector<std::string> Split(const std::string& path) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (auto at = path.find('\\'); ; at = path.find('\\', start)) {
    parts.push_back(path.substr(start, at == std::string::npos ? std::string::npos : at - start));
    if (at == std::string::npos) break;
    start = at + 1;
  }
  return parts;
}

// The sub-folders of `folder`, in the client's order.
std::vector<com::Variant> SubFolders(const com::Variant& folder) {
  auto folders = com::Get(folder, "Folders");
  std::vector<com::Variant> out;
  const auto count = com::Get(folders, "Count").ToInt32();
  for (std::int32_t i = 1; i <= count; ++i) out.push_back(com::Call(folders, "Item", i));
  return out;
}

}  // namespace

// Adds the sets of the folders below `folder`, not its own, each parent before its children. The
// first failure ends the scan, and the sets added so far stay in ResItems.
std::int32_t RecursiveScanOutlookFolder(xSource& source, const com::Variant& folder, const std::string& filter) {
  if (!source.ResItems) source.ResItems = com::MakeObject<com::Collection>();
  for (const auto& sub : SubFolders(folder)) {
    com::Variant restricted;
    try {
      restricted = com::Call(com::Get(sub, "Items"), "Restrict", filter);
    } catch (...) {
      AppendErrorLog(1, "Failed filtering items in Outlook sub folder: '" + com::Get(sub, "FolderPath").ToString() + "'");
      return 1;
    }
    source.ResItems->Add(restricted);
    if (auto r = RecursiveScanOutlookFolder(source, sub, filter); r != 0) {
      // Each level logs its own folder on the way back, so the log shows the path down to the
      // failure.
      AppendErrorLog(r, "Failed scanning Outlook sub folder: '" + com::Get(sub, "FolderPath").ToString() + "'");
      return r;
    }
  }
  return 0;
}

// Rewrites `path` in place, so the caller's SubFolder and its log messages show the cleaned form:
// "//Mailbox/Inbox" becomes "Mailbox\Inbox". A failure on the way gives an empty Variant, not an
// error.
com::Variant GetOutlookFolder(std::string& path, const com::Variant& mapiNamespace) {
  path = Replace(Replace(path, "/", "\\"), "\\\\", "");
  try {
    const auto parts = Split(path);
    com::Variant folder;
    std::size_t from = 1;
    // 34 is the length of this prefix, its last backslash included. The default folder stands for
    // the first two parts, so with "Public Folders\All Public Folders\Sales" the walk starts at
    // parts[2], "Sales".
    if (path.compare(0, 34, "Public Folders\\All Public Folders\\") == 0) {
      folder = com::Call(mapiNamespace, "GetDefaultFolder", std::int32_t{18});
      from = 2;
    } else {
      folder = com::Call(com::Get(mapiNamespace, "Folders"), "Item", parts[0]);
    }
    for (std::size_t i = from; i < parts.size(); ++i) folder = com::Call(com::Get(folder, "Folders"), "Item", parts[i]);
    return folder;
  } catch (...) {
    return {};
  }
}

// Answers 1 for the folder, 2 for its items, 3 for the filter, the scan's own code, or the number
// of an unexpected error.
std::int32_t GetContactSet(xSource& source, const com::Variant& mapiNamespace, bool recurse) {
  try {
    auto safe = com::Variant(com::ClassRegistry::Instance().CreateObject("diZaz.bvSafeContactItem"));
    try {
      auto folder = GetOutlookFolder(source.SubFolder, mapiNamespace);
      // GetOutlookFolder reports failure by an empty value; raising here sends it to the same
      // handler as a refused folder.
      if (!folder.IsObject()) com::Raise(424);
      com::Put(safe, "Item", folder);
    } catch (...) {
      AppendErrorLog(1, "Could not open Outlook folder '" + source.SubFolder + "'");
      return 1;
    }
    com::Variant items;
    try {
      items = com::Get(safe, "Items");
    } catch (...) {
      AppendErrorLog(2, "Could not get Outlook folder items '" + source.SubFolder + "'");
      return 2;
    }
    // The same collection is emptied and refilled: a caller that holds it sees the new sets.
    if (source.ResItems) source.ResItems->Clear();
    else source.ResItems = com::MakeObject<com::Collection>();
    com::Variant restricted;
    try {
      restricted = com::Call(items, "Restrict", std::string(kContactFilter));
    } catch (...) {
      AppendErrorLog(3, "Could not filter Outlook contact items '" + source.SubFolder + "'");
      return 3;
    }
    source.ResItems->Add(restricted);
    if (recurse) {
      if (auto r = RecursiveScanOutlookFolder(source, safe, kContactFilter); r != 0) {
        AppendErrorLog(r, "Failed scanning Outlook sub folder: '" + source.SubFolder + "'");
        return r;
      }
    }
    return 0;
  } catch (...) {
    const com::ComError e = CaughtError();
    AppendErrorLog(e.number(), "GetContactSet() exeception: " + e.description());
    return e.number();
  }
}

}  // namespace tarvex
