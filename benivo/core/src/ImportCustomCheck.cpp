// ImportCustomCheck (see ImportCustomCheck.h): the value comes from the source's record set on
// its current record, by the column the map's element gave, and is read as the custom-field
// handlers read it (bvhandler::ReadDate, ReadNumber).
#include "core/ImportCustomCheck.h"

#include "com/late.h"
#include "com/strings.h"
#include "importhandlers/Procedures.h"
#include "procedures/text.h"
#include "xml/node.h"

namespace benivo {

namespace {

// Tests one custom-field column of an import record against its field type. Init takes the column,
// type and list width from the map's element and has to run before Value, which reads the current
// record and asks Refusal. A value that passes is replaced by a fixed text for its type, while a
// refused one comes through as its own text, so the two can be told apart.
constexpr std::int32_t kDropList = 2, kDropEdit = 3, kDate = 4, kNumber = 7, kCurrency = 8;

std::optional<std::string> LongerThan(const std::string& text, std::size_t most) {
  // Counts UTF-16 units, not bytes: "é" is two bytes in UTF-8 but counts as 1.
  if (com::Utf8ToUtf16(text).size() <= most) return std::nullopt;
  return "is longer than the " + std::to_string(most) + " characters the field holds";
}

}  // namespace

void ImportCustomCheck::Init(com::Variant& node, std::int16_t) {
  if (const auto* element = xml::Node::FromDispatch(com::DispatchOf(node))) {
    column_ = element->Attribute("column").value_or("");
    // Text without a leading number throws and falls back to 1, the text type; "4x" still reads as
    // 4.
    try {
      fieldType_ = std::stoi(element->Attribute("fieldtype").value_or("1"));
    } catch (const std::exception&) {
      fieldType_ = 1;
    }
    try {
      listWidth_ = std::stoi(element->Attribute("width").value_or("0"));
    } catch (const std::exception&) {
      listWidth_ = 0;
    }
  }
}

const char* ImportCustomCheck::Accepted(std::int32_t fieldType) { return fieldType == kDate ? "1/1/2000" : "0"; }

// No value means accepted, and a blank is accepted for every type. Otherwise the text is the end
// of a sentence about the value.
std::optional<std::string> ImportCustomCheck::Refusal(std::int32_t fieldType, const com::Variant& value,
                                                      std::int32_t listWidth) {
  if (bvhandler::IsBlank(value)) return std::nullopt;
  switch (fieldType) {
    case kDate:
      if (!bvhandler::ReadDate(value)) return "is not a valid date";
      return std::nullopt;
    case kNumber:
    case kCurrency:
      if (!bvhandler::ReadNumber(value)) return "is not a number";
      return std::nullopt;
    case kDropList:
    case kDropEdit:
      // A width of 10 accepts 10 characters and refuses 11; zero or less falls back to
      // kListEntryCharacters.
      return LongerThan(ValueText(value), listWidth > 0 ? static_cast<std::size_t>(listWidth) : kListEntryCharacters);
    case 1: return LongerThan(ValueText(value), kTextCharacters);
    default: return std::nullopt;  // a check box reads any value as yes or no
  }
}

com::Variant ImportCustomCheck::Value(const com::Variant&, const com::Variant& oSource, const std::string&,
                                      const std::string&) {
  const com::Variant value = com::Get(com::Call(com::Get(com::Get(oSource, "RS"), "Fields"), "Item", column_), "Value");
  if (!Refusal(fieldType_, value, listWidth_)) return com::Variant(std::string(Accepted(fieldType_)));
  return com::Variant(ValueText(value));
}

const com::DispatchTable& ImportCustomCheck::Table() const {
  static const auto table = ContractTable("_ImportCustomCheck");
  return table;
}

}  // namespace benivo
