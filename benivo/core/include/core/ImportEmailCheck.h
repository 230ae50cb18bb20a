// ImportEmailCheck (ProgID Benivo.ImportEmailCheck): the custom handler the import pages' maps
// name where a row brings a donor's e-mail address to store, so that an import stores no address
// the program's own e-mail dialog refuses. The map's `custom` element names the file's column
// (`column`; on a folder of contact cards the card's property, "Email1Address"). Its value is
// kChecked when the row's address is empty or valid, and the address (trimmed) when it is not;
// the map refuses any value but kChecked (ImportMap.cpp), which leaves such a row out whole.
#pragma once

#include <cstdint>
#include <string>

#include "com/variant.h"
#include "core/ImportCustomHandler.h"

namespace benivo {

class ImportEmailCheck : public ImportCustomHandler {
 public:
  void Init(com::Variant& node, std::int16_t importMode) override;

  // The answer for an address that may be stored: itself a valid address, so that no address
  // that is not valid reads as it.
  static constexpr const char* kChecked = "checked@example.org";

  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "Benivo.ImportEmailCheck"; }

 protected:
  com::Variant Value(const com::Variant& context, const com::Variant& oSource, const std::string& request,
                     const std::string& defaultValue) override;

 private:
  std::string column_;
};

}  // namespace benivo
