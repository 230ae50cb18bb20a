// The add-in's services object, App.Modules.<add-in key>: opens its dialogs and windows, reads
// its base, title and configuration, and hands out its objects (COM objects or scripts).
// Inside the engine it carries the add-in's state and the item-rights test, and shows the two
// notices by which a failing add-in is reported.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "com/collection.h"
#include "com/dispatch.h"
#include "com/object.h"
#include "qvml/MenuScripts.h"
#include "qvml/ModuleDef.h"

namespace qvml {

enum ItemTypes : std::int32_t { PageItem = 0, WindowItem = 1, ButtonItem = 2, TaskItem = 3, DialogItem = 4 };

class Service : public com::Object {
 public:
  Service() : objects_(com::MakeObject<com::Collection>()) {}

  bool loaded = false;
  std::string key, authkey;

  bool GetLoaded() const { return loaded; }
  void SetLoaded(bool v) { loaded = v; }
  std::string GetKey() const { return key; }
  void SetKey(const std::string& v) { key = v; }
  std::string GetAuthkey() const { return authkey; }
  void SetAuthkey(const std::string& v) { authkey = v; }

  com::Variant ShowDialog(const std::string& id, com::Variant& errStr, com::Variant& title, com::Variant& height,
                          com::Variant& width);
  com::Variant LoadDialog(const std::string& id, com::Variant& errStr);
  std::string Path();
  std::string Title();
  void LoadWindow(const std::string& id);
  void HandleEvents();
  com::Variant Objects(com::Variant& scriptKey);
  com::ComPtr<ModuleConfiguration> Configuration();

  // ---- engine-internal ----
  void ShowDisabledError(const ModuleDef& def, const std::string& info);
  void ShowWarning(const ModuleDef& def, const std::string& info);
  bool IsItemAllowed(std::int32_t kind, const std::string& authKey, const com::Variant& auth);
  com::Variant Object(const std::string& objectKey);

  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "QVML_1_12.Service"; }

 private:
  // The dialog file of `id`: nullopt (with the answer to give) when it cannot be shown.
  std::optional<std::string> ResolveDialog(const std::string& id, com::Variant& errStr, com::Variant& answer);
  com::Variant ObjectUntrapped(const std::string& objectKey, bool& trapped);

  com::ComPtr<com::Collection> objects_;
  com::ComPtr<ModuleConfiguration> configuration_;
};

}  // namespace qvml
