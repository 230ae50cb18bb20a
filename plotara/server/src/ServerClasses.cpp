#include "server/ServerClasses.h"

#include <iostream>

#include "server/engine.h"
#include "server/winapi.h"

namespace plotara::server {

std::string CreationFailureText(const std::string& message) {
  if (!message.empty() && static_cast<unsigned char>(message.back()) > '.') return message + ".";
  return message;
}

void RegisterChartServerClasses(com::ClassRegistry& registry) {
  registry.Register(kEngineProgId, CLSID_engine, []() -> com::ComPtr<com::IUnknown> {
    com::ComPtr<Tengine> chart = com::MakeObject<Tengine>();
    try {
      chart->Initialize();
    } catch (const std::exception& e) {
      const auto* com = dynamic_cast<const com::ComError*>(&e);
      const std::string text = CreationFailureText(com ? com->description() : e.what());
      std::cerr << kEngineProgId << ": " << text << "\n";
      throw com::ComError(com::E_UNEXPECTED, kEngineProgId, text);
    }
    return com::ComPtr<com::IUnknown>(static_cast<com::IDispatch*>(chart.get()));
  });
  registry.RegisterClass<TWinAPI>(kWinApiProgId, CLSID_WinAPI);
}

}  // namespace plotara::server
