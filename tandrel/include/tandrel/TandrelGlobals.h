// `TandrelGlobals`, the library's global object: the enumeration look-ups that never raise, a
// connection of the library's own, and the session's company and its collections behind the
// session guard (each collection a member of its own, by its company property name).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "com/object.h"
#include "com/variant.h"
#include "tandrel/Company.h"
#include "tandrel/Enumerations.h"
#include "tandrel/QBConnection.h"

namespace tandrel {

class TandrelGlobals : public com::Object {
 public:
  // The value's description, its tag, or its code; empty or 0 on any failure.
  std::string EStr(std::int32_t Code, std::int32_t Enumeration) const;
  std::int32_t eVal(const std::string& Description, std::int32_t Enumeration) const;
  std::string EXMLStr(std::int32_t Code, std::int32_t Enumeration) const;
  com::Date qbNullDate() const { return {}; }
  com::ComPtr<Enumerations> QBEnumerations() const;
  com::ComPtr<tandrel::QBConnection> GetQBConnection() const;
  std::int32_t QBConnect(const std::string& AppID, const std::string& AppName, std::int32_t ConnectionType,
                         std::optional<std::string> QBWFilePath);
  // The session's company (none when its query failed), once a session has begun.
  com::ComPtr<tandrel::Company> GetCompany() const;
  // Raises 0x800403E8 when no session has begun; the ticket is all it tests.
  static void RequireSession();
  com::Variant GetDataPath() const;
  // The global connection's UI event subscriptions.
  com::ComPtr<tandrel::UISubscriptions> UISubscriptions() const { return GetQBConnection()->UISubscriptions(); }
  com::ComPtr<tandrel::UIExtensionSubscriptions> UIExtensionSubscriptions() const {
    return GetQBConnection()->UIExtensionSubscriptions();
  }

  // After the session guard, the company's collection of that property name.
  com::Variant CompanyCollection(std::string_view property) const;

  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "Tandrel50.TandrelGlobals"; }

 private:
  // The getter of the global collection member at place `I` (TandrelGlobals.cpp).
  template <std::size_t I>
  com::Variant CollectionGetter() const;
};

}  // namespace tandrel
