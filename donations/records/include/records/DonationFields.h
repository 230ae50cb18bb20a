// The member table of the gift record: every typed value member of a Donation, declared once
// with its stored type and whether callers may set it, plus the column lists of the gift's two
// rows in the order the load reads and the insert and edit write them. The record stores and
// converts by this table, its dispatch interface answers the names from it, and the manager
// builds its statements from the column lists.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "com/variant.h"

namespace donations {

enum class FieldType : std::uint8_t { Long, Boolean, String, Date, Double, Currency };

struct DonationField {
  std::string name;
  FieldType type;
  bool readOnly;  // set only through a module-internal setter
};

// A column of a stored row and the member it holds (a member index into DonationFields).
struct ColumnMap {
  std::string column;
  std::size_t member;
};

std::span<const DonationField> DonationFields();
std::optional<std::size_t> DonationFieldIndex(std::string_view name);
// The index of a member the code names itself; raises when the table lacks it.
std::size_t FieldId(std::string_view name);
com::VARTYPE VarTypeOf(FieldType type);
com::Variant DefaultOf(FieldType type);
// The SQL literal kind of a member's type (date or NULL, number, text, boolean).
std::int32_t LiteralKindOf(FieldType type);

// The load: result columns (aliases included) in the order they fill the record.
std::span<const ColumnMap> LoadColumns();
// The custom members (Custom1 … Custom209) with their columns, in the order the rows list them.
std::span<const ColumnMap> CustomColumns();

}  // namespace donations
