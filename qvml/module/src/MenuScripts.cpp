// Menu scripts run in a fresh script control each time, with the application object as "App";
// configuration values come from the selected module element of the add-in's definition.
#include "qvml/MenuScripts.h"

#include "com/error.h"
#include "qvml/Globals.h"
#include "script/ScriptControl.h"
#include "xml/node.h"

namespace qvml {

const com::DispatchTable& MenuScript::Table() const {
  static const auto table = com::DispatchTable::Build<MenuScript>("MenuScript")
      .Property("Script", &MenuScript::Script, &MenuScript::SetScript)
      .Property("Language", &MenuScript::Language, &MenuScript::SetLanguage)
      .Done();
  return table;
}

std::int32_t MenuScripts::AddScript(com::Variant& script, com::Variant& language) {
  auto item = com::MakeObject<MenuScript>();
  item->script = script.ToString();
  item->language = language.ToString();
  scripts_.push_back(item);
  return static_cast<std::int32_t>(scripts_.size() - 1);
}

std::int32_t MenuScripts::RunScript(std::int32_t& index, std::string& errStr) {
  if (index < 0 || static_cast<std::size_t>(index) >= scripts_.size()) return 0;
  const MenuScript& item = *scripts_[static_cast<std::size_t>(index)];
  auto control = com::MakeObject<script::ScriptControl>();
  try {
    control->SetLanguage(item.language);
    control->AddObject("App", Globals::GetApp().get(), std::nullopt);
    control->AddCode(item.script);
  } catch (const com::ComError&) {
    const auto error = control->Error();
    errStr = "Script error: desc=" + (error ? error->Description() : std::string()) +
             ", line=" + std::to_string(error ? error->Line() : 0);
    return 1;
  }
  errStr.clear();
  return 0;
}

const com::DispatchTable& MenuScripts::Table() const {
  static const auto table = com::DispatchTable::Build<MenuScripts>("MenuScripts")
      .Method("AddScript", &MenuScripts::AddScript)
      .Method("ClearScripts", &MenuScripts::ClearScripts)
      .Method("RunScript", &MenuScripts::RunScript)
      .Done();
  return table;
}

com::Variant ModuleConfiguration::GetValue(const com::Variant& path, const com::Variant& name,
                                           const com::Variant& fallback) {
  const com::Variant otherwise = fallback.IsMissing() ? com::Variant(std::string()) : fallback;
  com::ComPtr<ModuleDef> def = Globals::GetModuleDef(key);
  if (!def->dom) {
    HostShell::ErrorSystem("getvalue::The module dom is not valid");
    return otherwise;
  }
  try {
    com::ComPtr<xml::Node> element = def->dom->SelectSingleNode("configuration/" + path.ToString());
    if (!element) return otherwise;
    std::optional<std::string> value;
    if (name.IsMissing() || name.IsEmpty() || name.ToString().empty()) {
      value = element->text();
    } else {
      value = element->Attribute(name.ToString());
    }
    if (value && !value->empty()) return com::Variant(*value);
  } catch (const com::ComError&) {
    // A path that is not a valid expression finds nothing: the default answers.
  }
  return otherwise;
}

const com::DispatchTable& ModuleConfiguration::Table() const {
  static const auto table = com::DispatchTable::Build<ModuleConfiguration>("ModuleConfiguration")
      .Property("Key", &ModuleConfiguration::Key, &ModuleConfiguration::SetKey)
      .Method("GetValue", &ModuleConfiguration::GetValue)
      .Done();
  return table;
}

}  // namespace qvml
