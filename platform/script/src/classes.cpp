// Registers the script layer's classes and exports the library's entry.
#include "script/classes.h"

#include "com/registry.h"
#include "script/RegExp.h"
#include "script/ScriptControl.h"

namespace script {

namespace {
constexpr com::CLSID kClsidScriptControl = com::MakeGuid("0E59F1D5-1FBE-11D0-8FF2-00A0D10038BC");
constexpr com::CLSID kClsidRegExp = com::MakeGuid("3F4DACA4-160D-11D2-A8E9-00104B365C9F");
}  // namespace

void RegisterScriptClasses(com::ClassRegistry& registry) {
  registry.RegisterClass<ScriptControl>("MSScriptControl.ScriptControl.1", kClsidScriptControl);
  registry.RegisterClass<RegExp>("VBScript.RegExp", kClsidRegExp);
}

}  // namespace script

BV_EXPORT_CLASSES(script::RegisterScriptClasses)
