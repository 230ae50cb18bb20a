// `Preferences`: the open company's preferences as the preferences query of a connect returns
// them; read-only. One row per property names its element and conversion; the row's value is
// held as a Variant (references as `qcListObjectRef`, answered by their full names).
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "com/object.h"
#include "com/variant.h"
#include "tandrel/EnumerationType.h"
#include "tandrel/qcListObjectRef.h"
#include "xml/node.h"

namespace tandrel {

class Preferences : public com::Object {
 public:
  enum class Kind { Boolean, Integer, Amount, Date, Text, Reference, Enumeration };
  struct Row {
    const char* property;
    const char* element;
    Kind kind;
    int detail;  // the list type of a reference, the enumeration of an enumerated value
  };
  static constexpr std::size_t kRowCount = 35;
  static const std::array<Row, kRowCount>& Rows();

  Preferences();

  // The value of row `index` (a reference's full name); the three login and personal-data rows
  // need qbXML 2.0.
  com::Variant Value(std::size_t index) const;
  com::Variant Value(std::string_view property) const;
  bool IsSensitiveDataAccessAllowed() const { return Value("IsSensitiveDataAccessAllowed").ToBool(); }
  bool TimeTrackingEnabled() const { return timeTracking_; }
  std::string HomeCurrency() const { return homeCurrency_; }
  std::int32_t ObjectState() const { return qoObjectStateNew; }
  com::Variant UserData() const { return userData_; }
  void SetUserData(const com::Variant& v) { userData_ = v; }
  com::ComPtr<qcListObjectRef> Reference(std::string_view property) const;

  // ---- library-internal ----
  // Reads the preference record's groups; the personal-data element also sets the session's flag.
  void LoadFromDom(const xml::Node& record);

  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "Tandrel50.Preferences"; }

 private:
  void LoadGroup(const xml::Node& group);
  template <std::size_t I>
  com::Variant At() const {
    return Value(I);
  }
  std::array<com::Variant, kRowCount> values_;
  bool timeTracking_ = false;
  std::string homeCurrency_;
  com::Variant userData_;
};

}  // namespace tandrel
