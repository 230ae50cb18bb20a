// TWinAPI ("plotara.WinAPI"): the profile, locale date and time formatting and text
// measuring for automation clients. No state; every call stands alone. Results of the date
// and time members are escaped with EscapeNonAscii; failures carry the source
// "plotara.WinAPI".
#pragma once

#include <cstdint>
#include <string>

#include "com/dispatch.h"
#include "com/guid.h"
#include "com/object.h"
#include "server/LiveObjects.h"

namespace plotara::server {

constexpr com::CLSID CLSID_WinAPI = com::MakeGuid("3C2660F9-3BDB-419F-A733-5A8E71EAE1E5");
constexpr com::IID IID_IWinAPI = com::MakeGuid("8A614AF0-D7E7-45A1-B9DA-BD36EEE4ABAD");
inline constexpr const char* kWinApiProgId = "plotara.WinAPI";

class TWinAPI : public com::Object {
 public:
  std::string GetProfileString(const std::string& appName, const std::string& keyName,
                               const std::string& defaultValue);
  std::string GetDateFormat(std::int32_t locale, std::int32_t flags, const com::Variant& time,
                            const std::string& format);
  std::string GetTimeFormat(std::int32_t locale, std::int32_t flags, const com::Variant& time,
                            const std::string& format);
  std::int32_t GetTextLength(const std::string& text, std::int32_t charHeight,
                             const std::string& fontName, bool bold, bool italic);

  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return kWinApiProgId; }

 private:
  LiveObject live_;
};

}  // namespace plotara::server
