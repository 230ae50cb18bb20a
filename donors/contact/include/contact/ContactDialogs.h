// The dialog controllers of the contact part of the donors module: copying contact information,
// adding and editing relationships and household members, editing a relationship role, and the
// VaredIdadid registration, event and team dialogs. Each drives one HTML page through the
// module kit's dialog template: the page gets the controller's values under fixed clipboard
// names, the controller reads the page's outputs back when the page closes with True, and
// child pages opened from the page report back through OnDialogChildComplete.
//
// Controllers read and write no rows; the caller saves what the page edited. The ones that edit
// relationships, and the one that adds several household members, need "donors/edit" before
// they open anything; the single household member's two open without it.
#pragma once

#include <optional>
#include <string>

#include "com/dispatch.h"
#include "com/object.h"
#include "modkit/DialogTemplate.h"

namespace donors::contact {

// What every controller shares: Title and Heading, the template, Create (a dialog of its own) and
// Load (a page inside the open dialog, under a restore point named by the cookie).
class ContactDialog : public com::Object, public modkit::DialogTemplateEvents {
 public:
  ContactDialog();
  ~ContactDialog() override;

  com::Variant GetTitle() const { return title_; }
  void SetTitle(const com::Variant& v) { title_ = v.Deref(); }
  com::Variant GetHeading() const { return heading_; }
  void SetHeading(const com::Variant& v) { heading_ = v.Deref(); }
  com::Variant Create();
  com::Variant Load(const com::Variant& cookie);

  modkit::CoreDialogTemplate& Template() { return *template_; }
  static const com::DispatchTable& TextMembers();

 protected:
  // The right the dialog needs and its refusal (what, title), or nullopt for none.
  struct Right {
    const char *key, *what, *title;
  };
  virtual std::optional<Right> NeededRight() const { return std::nullopt; }

  void Input(const com::Variant& value, const char* varName, const char* dlgVarName, bool required = false);
  void InputByRef(const com::Variant& value, const char* varName, const char* dlgVarName);
  // Straight onto the host dialog's clipboard (objects by reference).
  static void Clip(const char* name, const com::Variant& value);
  static com::Variant Clipped(const char* name);
  // Whether a closed child page's cookie is `name`.
  static bool IsCookie(const com::Variant& cookie, const char* name);
  static com::Variant HostDialog();

  com::Variant title_, heading_;
  com::ComPtr<modkit::CoreDialogTemplate> template_;
};

class CopyContactInfoDialog : public ContactDialog {
 public:
  bool showRelatedDonors = true;
  std::string copyContactInfoPage;
  com::Variant toDonor = com::Variant::Nothing();
  const com::DispatchTable& Table() const override;
  void OnHandleInputValues() override;
};

class AddRelationshipDialog : public ContactDialog {
 public:
  com::Variant donorId, donorProfile, relList, relDonorId;
  std::string actionGroup;
  const com::DispatchTable& Table() const override;
  void OnHandleInputValues() override;
  void OnHandleReturnValue(com::Variant& returnValue) override;
  void OnDialogChildComplete(com::Variant& child, const com::Variant& cookie, com::Variant& allowClose) override;

 protected:
  std::optional<Right> NeededRight() const override {
    return Right{"donors/edit", "add a relationship", "Add Relationship"};
  }
};

class EditRelationshipDialog : public ContactDialog {
 public:
  com::Variant relList, relId, trueIndex;
  const com::DispatchTable& Table() const override;
  void OnHandleInputValues() override;
  void OnHandleReturnValue(com::Variant& returnValue) override;

 protected:
  std::optional<Right> NeededRight() const override {
    return Right{"donors/edit", "edit a relationship", "Edit Relationship"};
  }
};

class AddHouseholdMemberDialog : public ContactDialog {
 public:
  com::Variant household, memberName, memberRoleId;
  com::Variant copyAddress{false}, copyEmail{false}, copyPhone{false}, editHousehold{false};
  const com::DispatchTable& Table() const override;
  void OnHandleInputValues() override;
  void OnHandleReturnValue(com::Variant& returnValue) override;
};

class EditHouseholdMemberDialog : public ContactDialog {
 public:
  com::Variant memberName, memberRoleId;
  const com::DispatchTable& Table() const override;
  void OnHandleInputValues() override;
  void OnHandleReturnValue(com::Variant& returnValue) override;
};

class AddHouseholdMembersDialog : public ContactDialog {
 public:
  std::int32_t donorId = 0;
  std::string donorName;
  void SetDonorId(const com::Variant& v) { donorId = v.ToInt32(); }
  com::Variant DonorName(const com::Variant& v) {
    donorName = v.ToDisplayString();
    return com::Variant();
  }
  const com::DispatchTable& Table() const override;
  void OnHandleInputValues() override;

 protected:
  std::optional<Right> NeededRight() const override {
    return Right{"donors/edit", "add household members", "Add Household Members"};
  }
};

class EditRelationshipRoleDialog : public ContactDialog {
 public:
  com::Variant action, list, position, index;
  com::Variant role = com::Variant::Nothing();
  com::Variant GetRole() const { return role; }
  void SetRole(const com::Variant& v);
  const com::DispatchTable& Table() const override;
  void OnHandleInputValues() override;
  void OnHandleReturnValue(com::Variant& returnValue) override;
  void OnDialogChildComplete(com::Variant& child, const com::Variant& cookie, com::Variant& allowClose) override;

 protected:
};

// The four VaredIdadid dialogs: Title, Heading and Description, and their own values.
class VaredIdadidDialog : public ContactDialog {
 public:
  enum class Kind { EditRegistration, AssociateEvent, ViewTeam, ViewEvent };
  explicit VaredIdadidDialog(Kind kind) : kind_(kind) {}
  com::Variant description, registration = com::Variant::Nothing();
  std::int32_t eventId = 0, benivoEventId = 0, teamId = 0;
  const com::DispatchTable& Table() const override;
  void OnHandleInputValues() override;
  void OnHandleReturnValue(com::Variant& returnValue) override;

 private:
  Kind kind_;
};

// A new controller for a key of the donors module's dialog factory (compared lower-cased and
// trimmed), or null for a key that is not one of these. Controllers are made only here.
com::ComPtr<com::IDispatch> NewContactDialog(const std::string& key);

}  // namespace donors::contact
