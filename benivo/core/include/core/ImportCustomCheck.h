// ImportCustomCheck (ProgID Benivo.ImportCustomCheck): the custom handler the import pages' maps
// name for each custom field a column fills, so that a row whose value the field cannot take is
// left out whole rather than stored empty or as 0 (the custom-field handlers answer an empty date
// and 0 for what they cannot read). The map's `custom` element names the file's column (`column`)
// and the field's type code (`fieldtype`), and for a list field the characters its lookup table
// holds (`width`, absent when not known). Its value is Accepted(type) when the row's value can
// be stored — empty, a date or a number as the custom-field handlers read them, a list entry or a
// text the column holds — and the value itself when it cannot; the map refuses any value but
// Accepted(type) (ImportMap.cpp).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "com/variant.h"
#include "core/ImportCustomHandler.h"

namespace benivo {

class ImportCustomCheck : public ImportCustomHandler {
 public:
  void Init(com::Variant& node, std::int16_t importMode) override;

  // The answer for a value that can be stored: itself a value the check takes for that type, so
  // that no value it refuses reads as it.
  static const char* Accepted(std::int32_t fieldType);
  // Why a value of the type is refused, or nothing when it can be stored; `listWidth` is what the
  // field's lookup table holds (0: the width a new database's tables have).
  static std::optional<std::string> Refusal(std::int32_t fieldType, const com::Variant& value,
                                            std::int32_t listWidth = 0);
  // The most characters a list entry of a new database's lookup tables and a text field hold.
  static constexpr std::size_t kListEntryCharacters = 100, kTextCharacters = 255;

  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "Benivo.ImportCustomCheck"; }

 protected:
  com::Variant Value(const com::Variant& context, const com::Variant& oSource, const std::string& request,
                     const std::string& defaultValue) override;

 private:
  std::string column_;
  std::int32_t fieldType_ = 1;
  std::int32_t listWidth_ = 0;
};

}  // namespace benivo
