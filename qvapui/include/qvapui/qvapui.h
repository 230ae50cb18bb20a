// The UI library's entry: its classes and page resources, registered by the host when it
// loads the library (or by a test that links it).
#pragma once

namespace com {
class ClassRegistry;
}

namespace qvapui {

constexpr const char* kLibrary = "qvapui.dll";  // the res: library name of its pages
void RegisterQvapuiClasses(com::ClassRegistry& registry);

}  // namespace qvapui
