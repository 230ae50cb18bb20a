// Registration of the script layer's classes: MSScriptControl.ScriptControl(.1) and
// VBScript.RegExp.
#pragma once

namespace com {
class ClassRegistry;
}

namespace script {

void RegisterScriptClasses(com::ClassRegistry& registry);

}  // namespace script
