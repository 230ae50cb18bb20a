// The member table of the donor record: every typed value member of a donor, declared once
// with its type, its column of donor_donors and its place in the load, and whether a setter
// also keeps a sound-alike key. The record stores, converts and marks members from this table,
// its dispatch interface answers their names from it, and the loader copies columns by it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "com/variant.h"

namespace donors {

enum class FieldType : std::uint8_t { String, Long, Short, Boolean, Double, Date, Currency };

enum FieldFlags : std::uint8_t {
  kFieldReadOnly = 1,   // set only through a module-internal setter
  kSoundexFName = 2,    // the setter keeps the first name's sound-alike key
  kSoundexLName = 4,
  kSoundexCompany = 8,
};

struct DonorField {
  std::string name;         // the member's name
  FieldType type;
  std::string column;       // the column of donor_donors the load reads; empty: not loaded
  std::int16_t loadOrder;   // 1.. in the order the load copies columns; 0: not loaded
  std::uint8_t flags;
};

// The members in slot order.
std::span<const DonorField> DonorFields();
// Field indexes in the order the load copies their columns.
std::span<const std::uint16_t> DonorLoadOrder();
// The index of a member by name (without regard to case), or nullopt.
std::optional<std::size_t> DonorFieldIndex(std::string_view name);
// The automation kind a member of `type` holds.
com::VARTYPE VarTypeOf(FieldType type);
// The value a member of `type` holds at creation (empty text, 0, False, date 0).
com::Variant DefaultOf(FieldType type);

// Indexes of the members the record's own code reads and writes by position.
struct DonorFieldIds {
  std::size_t id, Profile, EntityType, Display, FName, LName, CompanyName, PictureExtension, PictureLoaded,
      EmailServiceDateLastUpdate, MailingListDateLastUpdate;
};
const DonorFieldIds& Ids();

}  // namespace donors
