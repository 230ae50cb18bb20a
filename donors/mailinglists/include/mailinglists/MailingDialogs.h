// The mailing dialogs' controllers that only carry values to their page and back: the letter
// template's text, labels and their options, a template to choose, envelopes and their options,
// an e-mail's addresses and subject, the tray of a saved mailing, the e-mail service's field
// mapping, lists and bounces, and the mailing work's print, recipients, merge-field, table,
// e-mail options and quick-mail dialogs. (Adding and saving a template and its page layout are the letter
// templates' own, in donors/templates.) Each is one description — dialog key, page, window size, and its values
// with their storage types and directions — served by one controller class; the facade
// (Dialogs.NewDialog) makes them by their ProgIDs ("Donors.<class>").
//
// A page's answer counts as confirmed only when it is True (a Boolean true or the number -1);
// then the page's values are read back in order, each converted to its property's type (a
// number the page left empty is a type mismatch, as a property write of text would be).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "com/dispatch.h"
#include "com/registry.h"
#include "contact/ContactDialogs.h"

namespace donors::mailinglists {

struct DialogValue {
  enum class Type { Variant, Long, Integer, Double, Boolean, Text };
  enum class Access { ReadWrite, ReadOnly, WriteOnly };
  // Plain: passed by value; ByRef: an object the page changes for the caller; StartPage: the
  // page to show instead of the default one, when not empty.
  enum class Role { Plain, ByRef, StartPage };
  const char* property;
  const char* name;  // the dialog value name, or nullptr for a value the page never sees
  Type type;
  bool in = true, out = true;
  Access access = Access::ReadWrite;
  Role role = Role::Plain;
  bool required = false;  // the dialog is not made without it
  bool field = false;     // a public field, answered before Create and Load
};

struct DialogDescription {
  const char* className;
  const char* key;
  const char* page;
  std::int32_t width, height;
  bool titled;            // passes Title and Heading first
  bool pageAtCreation;    // the page is set once, when the controller is made (no input handler)
  bool returnHandler;     // reads anything back at all
  std::vector<DialogValue> values;
  // The pages a StartPage value may name (value, page; the first for an empty value); when
  // empty, any plain page of this module.
  std::vector<std::pair<const char*, const char*>> startPages = {};
  // Lets pending window messages run after a confirmed answer.
  bool eventsOnConfirm = false;
  // A child page loaded with this cookie brings the dialog back to its own page when it
  // completes, and keeps it open.
  const char* returnCookie = nullptr;
};

// The seventeen descriptions.
const std::vector<DialogDescription>& MailingDialogDescriptions();

class MailingValuesDialog : public contact::ContactDialog {
 public:
  static constexpr std::size_t kMaxValues = 12;
  // `description` is one of MailingDialogDescriptions(), which outlive every controller.
  explicit MailingValuesDialog(const DialogDescription* description);

  com::Variant Create();
  com::Variant Load(const com::Variant& cookie);
  const com::DispatchTable& Table() const override;
  void OnHandleInputValues() override;
  void OnHandleReturnValue(com::Variant& returnValue) override;
  void OnDialogChildComplete(com::Variant& child, const com::Variant& cookie, com::Variant& allowClose) override;

  const com::Variant& Value(std::size_t i) const { return values_[i]; }
  const DialogDescription& Description() const { return *description_; }

  // The members by index, for the member tables.
  template <std::size_t I>
  com::Variant Prop() const { return values_[I]; }
  template <std::size_t I>
  void SetVariant(const com::Variant& v) { values_[I] = v.Deref(); }
  template <std::size_t I>
  void SetLong(std::int32_t v) { values_[I] = com::Variant(v); }
  template <std::size_t I>
  void SetInteger(std::int16_t v) { values_[I] = com::Variant(v); }
  template <std::size_t I>
  void SetDouble(double v) { values_[I] = com::Variant(v); }
  template <std::size_t I>
  void SetBoolean(bool v) { values_[I] = com::Variant(v); }
  template <std::size_t I>
  void SetText(const std::string& v) { values_[I] = com::Variant(v); }

 private:
  com::Variant Show(bool child, const com::Variant& cookie);

  const DialogDescription* description_;
  std::array<com::Variant, kMaxValues> values_;
};

void RegisterMailingDialogs(com::ClassRegistry& registry);
// `page` when it is a plain page name of this module (letters, digits, "-", "_", ending ".htm"
// or ".html"); anything else (a path, "..", an address) raises 1717.
std::string PlainPage(const std::string& page);
// The page a StartPage value names among the description's start pages; an unknown value names
// none, and the dialog is left without a page.
std::string NamedStartPage(const DialogDescription& description, const std::string& given);
// A value the page gave (or the caller wrote) in a property's storage type, converted as a
// property write converts it: a Null or an object is no text, and the empty text no number or
// Boolean (each a conversion error to whoever asked).
com::Variant Converted(const com::Variant& given, DialogValue::Type type);

}  // namespace donors::mailinglists
