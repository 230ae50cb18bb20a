// Identities: loading them from their folders, adding and removing folders, the remembered
// current identity and the switch that moves the settings along.
#include "model/Identities.h"

#include <algorithm>
#include <filesystem>
#include <vector>

#include "state/ErrorReport.h"
#include "model/ProviderEvents.h"
#include "state/HostState.h"
#include "model/Preferences.h"
#include "com/error.h"
#include "com/guid.h"
#include "quorvane/interfaces.h"
#include "win/path.h"
#include "win/profile.h"
#include "win/system.h"

namespace quorvane {
namespace {

// Keeps the list of identities in step with the folders on disk and tracks which one is current.
// An identity's id is also its folder's name, and its display name stands in the ini file inside.
// Load fills items_ from the folders and then sets current_ from the remembered id; Add extends
// both disk and list, while Remove deletes a folder and loads everything afresh. SwitchCurrent
// stores the new id and then announces the change through a provider event.
std::string IdentityFile(const std::string& folder) { return folder + "/identity.ini"; }

// Identity folders are told by the braces around their names, so identities.ini, which lies in the
// same root, is passed over. The size test also guards front() and back() against an empty name.
bool LooksLikeIdentity(const std::string& name) {
  return name.size() >= 2 && name.front() == '{' && name.back() == '}';
}

}  // namespace

namespace {

// The identities root, created when missing; on failure `why` tells which folder and why.
com::HRESULT FindIdentitiesRoot(std::string& root, std::string& why) {
  std::string folder;
  // The create flag asks for the application data folder to be made when it is missing.
  if (com::Failed(win::SHGetFolderPath(win::NullWindow, win::CSIDL_APPDATA | win::CSIDL_FLAG_CREATE, folder))) {
    why = "The data folder '" + folder + "' cannot be created";
    return com::E_FAIL;
  }
  root = folder + "/" + Host().config.appClass;
  std::error_code ec;
  std::filesystem::create_directories(win::NativePath(root), ec);
  // Creating a folder that already exists is no error, so the test is whether a folder is there
  // afterwards. If ec is clear and there is still none, something else has the name, which is what
  // the second text says.
  if (ec || !std::filesystem::is_directory(win::NativePath(root), ec)) {
    why = "The data folder '" + root + "' cannot be created: " +
          (ec ? ec.message() : std::string("another file has its name"));
    return com::E_FAIL;
  }
  return com::S_OK;
}

}  // namespace

// A data folder that cannot be made is named in the report, so its user knows what to fix.
com::HRESULT IdentitiesRoot(std::string& root) {
  // FindIdentitiesRoot only fills in the reason, and the report is made here. ReadCurrentId calls
  // it directly and gives a message of its own, so a failure is not reported twice.
  std::string why;
  if (com::Failed(FindIdentitiesRoot(root, why))) return ReportError(why, com::E_FAIL, true);
  return com::S_OK;
}

const com::DispatchTable& Identity::Table() const {
  static const auto table = com::DispatchTable::Build<Identity>("QuorvaneIdentity")
      .Property("Name", &Identity::Name, &Identity::SetName, com::DISPID_VALUE)
      .Get("Id", &Identity::Id, 1)
      .Get("Path", &Identity::Path, 2)
      .Done();
  return table;
}

com::Status Identity::SetName(const std::string& name) {
  name_ = name;
  win::WritePrivateProfileString("identity", "name", name_, IdentityFile(path_));
  return com::S_OK;
}

const com::DispatchTable& Identities::Table() const {
  static const auto table = com::DispatchTable::Build<Identities>("QuorvaneIdentities")
      .Get("Count", &Identities::Count, 1)
      .Method("Add", &Identities::Add, 2)
      .Method("Remove", &Identities::Remove, 3)
      .Get("Item", &Identities::Item, com::DISPID_VALUE)
      .NewEnum(&Identities::NewEnum)
      .Method("SwitchCurrent", &Identities::SwitchCurrent, 4)
      .Get("Current", &Identities::Current, 5)
      .Done();
  return table;
}

// The pointer is borrowed from items_ and holds no reference. It must not be used once the item
// has left the collection, as after the Clear in Remove.
Identity* Identities::Find(const std::string& id) const {
  for (const auto& item : items_.items()) {
    auto* identity = dynamic_cast<Identity*>(item.get());
    if (identity && identity->Id() == id) return identity;  // Ids compare exactly
  }
  return nullptr;
}

// Appends to items_ without clearing it, so a caller that loads again must empty the collection
// first, as Remove does.
com::HRESULT Identities::Load(const std::string& root) {
  root_ = root;
  std::error_code ec;
  std::filesystem::create_directories(win::NativePath(root_), ec);
  std::vector<std::string> found;
  // The error_code form gives an empty walk when the root cannot be opened, which then counts as
  // no identities found.
  for (const auto& entry : std::filesystem::directory_iterator(win::NativePath(root_), ec))
    if (LooksLikeIdentity(entry.path().filename().string())) found.push_back(entry.path().filename().string());
  std::sort(found.begin(), found.end());  // a stable order from run to run

  com::HRESULT hr;
  if (found.empty()) {
    // CreateDefault appends the new identity itself and remembers it as current. found stays
    // empty, so the loop below does not add it a second time.
    if (com::Failed(hr = CreateDefault())) return ReportError("No identities found. Could not create default.", hr);
  }
  for (const std::string& id : found) {
    std::string path = root_ + "/" + id;
    std::string name = win::GetPrivateProfileString("identity", "name", "", 500, IdentityFile(path));
    items_.Append(com::ComPtr<com::IDispatch>(com::MakeObject<Identity>(name, id, path)));
  }

  std::string currentId;
  if (com::Failed(hr = ReadCurrentId(currentId))) return ReportError("Failed getting the current identity.", hr);
  // Folders may exist while no current id is remembered. A new default is made then, which also
  // writes the id, so the second read should find it.
  if (currentId.empty()) {
    if (com::Failed(hr = CreateDefault()))
      return ReportError("Current identity was not found. Failed to create default.", hr);
    if (com::Failed(hr = ReadCurrentId(currentId)))
      return ReportError("Failed getting current identity after one was created.", hr);
    if (currentId.empty()) return com::E_UNEXPECTED;
  }
  current_ = com::ComPtr<Identity>(Find(currentId));
  // The remembered id may name a folder that is gone; the first item takes its place. With {A} and
  // {B} on disk and {A} remembered, removing {A} leaves {B} as item 1, and it becomes current. The
  // file is not rewritten here and goes on naming {A} until another id is stored.
  if (!current_) {
    if (items_.Count() == 0)
      return ReportError("Could not get the first item of the identity collection.", com::E_INVALIDARG);
    if (com::Failed(hr = items_.ItemAs<Identity>(1, current_)))
      return ReportError("Could not get the first item of the identity collection.", com::E_UNEXPECTED);
  }
  return com::S_OK;
}

com::HRESULT Identities::ReadCurrentId(std::string& id) const {
  id.clear();
  // The folder is found again; its failure is told by this one message.
  std::string root, why;
  if (com::Failed(FindIdentitiesRoot(root, why)))
    return ReportError("Could not get Class User path.", com::E_FAIL, true);
  std::string file = root + "/identities.ini";
  std::error_code ec;
  // No file means nothing has been remembered yet. That is a success with an empty id, which Load
  // answers by making a default.
  if (!std::filesystem::is_regular_file(win::NativePath(file), ec)) return com::S_OK;
  id = win::GetPrivateProfileString("identity", "current", "", 100, file);
  return com::S_OK;
}

com::HRESULT Identities::WriteCurrentId(const std::string& id) const {
  return win::WritePrivateProfileString("identity", "current", id, CurrentFile()) ? com::S_OK : com::E_UNEXPECTED;
}

// Adds first and remembers second, since the id to store is known only once Add has made the
// folder.
com::HRESULT Identities::CreateDefault() {
  auto added = Add(kDefaultName);
  if (com::Failed(added.hr)) return ReportError("Could not add the new identity.", added.hr);
  return WriteCurrentId(added.value);
}

// Makes the folder, its ini file and the list entry, and returns the new id. The current identity
// does not change.
com::WithStatus<std::string> Identities::Add(const std::string& name) {
  com::GUID guid;
  if (!win::CoCreateGuid(guid)) return {com::E_UNEXPECTED, {}};
  std::string id = com::FormatGuid(guid);
  std::string path = root_ + "/" + id;
  std::error_code ec;
  // create_directory returns false for a folder that already exists as well, so Add never takes
  // over an existing one.
  if (!std::filesystem::create_directory(win::NativePath(path), ec)) return {com::E_UNEXPECTED, {}};
  win::WritePrivateProfileString("identity", "name", name, IdentityFile(path));
  items_.Append(com::ComPtr<com::IDispatch>(com::MakeObject<Identity>(name, id, path)));
  return {com::S_OK, id};
}

com::Status Identities::Remove(const std::string& id) {
  // The last identity cannot be removed, so the reload below normally finds another to make
  // current.
  if (items_.Count() < 2) return com::E_FAIL;
  Identity* identity = Find(id);
  if (!identity) return com::E_INVALIDARG;
  std::error_code ec;
  std::filesystem::path folder = win::NativePath(identity->Path());
  // All three tests must pass before the list is touched: the folder exists, something was
  // deleted, and no error came up. Otherwise the exception leaves items_ and current_ as they
  // were.
  if (!std::filesystem::is_directory(folder, ec) || std::filesystem::remove_all(folder, ec) == 0 || ec)
    throw com::ComError(com::DISP_E_EXCEPTION, std::string(ErrorSource()), "Could not remove identity folder");
  // This has to be settled before the Clear, which may destroy the object identity points to.
  const bool wasCurrent = identity == current_.get();
  items_.Clear();
  current_.reset();
  com::HRESULT hr = Load(root_);
  // The settings must not stay with a folder that is gone: they follow the new current one.
  if (com::Succeeded(hr) && wasCurrent && Host().defaultSettingProvider) LoadDefaultSettingProvider(false);
  return hr;
}

// An index the collection refuses comes back as its status with a null item.
com::WithStatus<com::ComPtr<com::IDispatch>> Identities::Item(std::int32_t index) const {
  com::ComPtr<Identity> item;
  com::HRESULT hr = items_.ItemAs<Identity>(index, item);
  if (com::Failed(hr)) return {hr, {}};
  return {com::S_OK, com::ComPtr<com::IDispatch>(item.get())};
}

com::Status Identities::SwitchCurrent(const std::string& id) {
  current_.reset();
  Identity* identity = Find(id);
  if (!identity) return com::E_INVALIDARG;
  current_ = com::ComPtr<Identity>(identity);
  if (com::HRESULT hr = WriteCurrentId(id); com::Failed(hr)) return hr;
  // Sent after current_ and the file both hold the new id, so a handler that asks for the current
  // identity gets the new one.
  NotifyProviderEvent(eventIdentityChanged);  // its outcome does not change ours
  return com::S_OK;
}

// Having no current identity is E_UNEXPECTED for automation callers; CurrentIdentity gives the
// host's own code a null pointer instead.
com::WithStatus<com::ComPtr<com::IDispatch>> Identities::Current() const {
  if (!current_) return {com::E_UNEXPECTED, {}};
  return {com::S_OK, com::ComPtr<com::IDispatch>(current_.get())};
}

}  // namespace quorvane
