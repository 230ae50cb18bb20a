// The ProgIDs of the contact classes (see Register.h).
#include "contact/Register.h"

#include "com/guid.h"
#include "contact/ContactDialogs.h"
#include "contact/ContactManage.h"
#include "contact/Groups.h"
#include "contact/Households.h"
#include "contact/Relationships.h"
#include "contact/VaredIdadid.h"

namespace donors::contact {

namespace {
// Registers a class whose objects come from a factory function instead of a plain type. The cast
// to IDispatch names one fixed base path to IUnknown, and it compiles only if what make() returns
// points to a class derived from IDispatch. The temporary smart pointer from make() lives until
// the return statement ends, so the object still has an owner while the returned ComPtr is built
// from the raw pointer.
template <class F>
void RegisterMade(com::ClassRegistry& registry, const char* progId, const com::CLSID& clsid, F make) {
  registry.Register(progId, clsid,
                    [make] { return com::ComPtr<com::IUnknown>(static_cast<com::IDispatch*>(make().get())); });
}
}  // namespace

// The GUIDs here differ only in their last two hex digits, and they do not run in file order: 1B
// and 1C stand between 07 and 08, and 0A comes last. Check the whole function, dialog table
// included, before giving a new class a number. Callers create these classes by ProgID or CLSID,
// so changing either one breaks them.
void RegisterContactClasses(com::ClassRegistry& registry) {
  // RegisterClass gets the type alone, with no constructor arguments. A class that needs
  // arguments, such as a kind, goes through RegisterMade with a function or lambda that supplies
  // them.
  registry.RegisterClass<ContactManage>("Donors.ContactManage.1", com::MakeGuid("6E2A4C30-1B7D-4E5A-8C13-3A0F5B2D7E01"));
  registry.RegisterClass<RelationshipManage>("Donors.RelationshipManage.1",
                                             com::MakeGuid("6E2A4C30-1B7D-4E5A-8C13-3A0F5B2D7E02"));
  registry.RegisterClass<GroupManage>("Donors.GroupManage.1", com::MakeGuid("6E2A4C30-1B7D-4E5A-8C13-3A0F5B2D7E03"));
  registry.RegisterClass<AttributeManage>("Donors.AttributeManage.1",
                                          com::MakeGuid("6E2A4C30-1B7D-4E5A-8C13-3A0F5B2D7E04"));
  RegisterMade(registry, "Donors.Groups.1", com::MakeGuid("6E2A4C30-1B7D-4E5A-8C13-3A0F5B2D7E05"), &NewGroups);
  RegisterMade(registry, "Donors.Relationships.1", com::MakeGuid("6E2A4C30-1B7D-4E5A-8C13-3A0F5B2D7E06"), &NewRelationships);
  RegisterMade(registry, "Donors.RelationshipRoles.1", com::MakeGuid("6E2A4C30-1B7D-4E5A-8C13-3A0F5B2D7E07"), &NewRelationshipRoles);
  // A keyed list for pages (the role page's attached donors).
  RegisterMade(registry, "Donors.KeyedList.1", com::MakeGuid("6E2A4C30-1B7D-4E5A-8C13-3A0F5B2D7E1B"),
               [] { return com::MakeObject<EntityList>(EntityList::Kind{"KeyedList", false, true, EntityList::Members::Groups}); });
  registry.RegisterClass<HouseholdFinder>("Donors.HouseholdFinder.1",
                                          com::MakeGuid("6E2A4C30-1B7D-4E5A-8C13-3A0F5B2D7E1C"));
  RegisterMade(registry, "Donors.Addresses.1", com::MakeGuid("6E2A4C30-1B7D-4E5A-8C13-3A0F5B2D7E08"), &NewAddresses);
  RegisterMade(registry, "Donors.EmailAddresses.1", com::MakeGuid("6E2A4C30-1B7D-4E5A-8C13-3A0F5B2D7E09"), &NewEmailAddresses);
  // The event manager and the team manager are one C++ class. The factory fixes the kind at
  // construction, and the kind then picks the tables and the method names callers see.
  RegisterMade(registry, "Donors.VaredIdadidEventManage.1", com::MakeGuid("6E2A4C30-1B7D-4E5A-8C13-3A0F5B2D7E0B"),
               &NewVaredIdadidEventManage);
  RegisterMade(registry, "Donors.VaredIdadidTeamManage.1", com::MakeGuid("6E2A4C30-1B7D-4E5A-8C13-3A0F5B2D7E0C"),
               &NewVaredIdadidTeamManage);
  RegisterMade(registry, "Donors.ViravOdirerEziviz.1", com::MakeGuid("6E2A4C30-1B7D-4E5A-8C13-3A0F5B2D7E0D"),
               [] { return com::MakeObject<VaredIdadidList>(VaredIdadidKind::Event); });
  RegisterMade(registry, "Donors.VaredIdadidTeams.1", com::MakeGuid("6E2A4C30-1B7D-4E5A-8C13-3A0F5B2D7E0E"),
               [] { return com::MakeObject<VaredIdadidList>(VaredIdadidKind::Team); });
  // The dialog controllers, for the module's dialog factory and for pages that make them by name.
  const struct {
    const char* progId;
    com::CLSID clsid;
    // Passed unchanged to NewContactDialog when the stored lambda runs. Nothing compares it with
    // the factory's keys at registration, so a mistyped key compiles and registers like a good
    // one.
    const char* key;
  } dialogs[] = {
      {"Donors.CopyContactInfoDialog.1", com::MakeGuid("6E2A4C30-1B7D-4E5A-8C13-3A0F5B2D7E10"), "copycontactinfo"},
      {"Donors.AddRelationshipDialog.1", com::MakeGuid("6E2A4C30-1B7D-4E5A-8C13-3A0F5B2D7E11"), "addrelationship"},
      {"Donors.EditRelationshipDialog.1", com::MakeGuid("6E2A4C30-1B7D-4E5A-8C13-3A0F5B2D7E12"), "editrelationship"},
      {"Donors.AddHouseholdMemberDialog.1", com::MakeGuid("6E2A4C30-1B7D-4E5A-8C13-3A0F5B2D7E13"), "addhouseholdmember"},
      {"Donors.EditHouseholdMemberDialog.1", com::MakeGuid("6E2A4C30-1B7D-4E5A-8C13-3A0F5B2D7E14"), "edithouseholdmember"},
      {"Donors.AddHouseholdMembersDialog.1", com::MakeGuid("6E2A4C30-1B7D-4E5A-8C13-3A0F5B2D7E15"), "addhouseholdmembers"},
      {"Donors.EditRelationshipRoleDialog.1", com::MakeGuid("6E2A4C30-1B7D-4E5A-8C13-3A0F5B2D7E16"), "editrelationshiprole"},
      {"Donors.DialogFSEditRegistration.1", com::MakeGuid("6E2A4C30-1B7D-4E5A-8C13-3A0F5B2D7E17"), "frontstreameditregistration"},
      {"Donors.DialogFSAssociateEvent.1", com::MakeGuid("6E2A4C30-1B7D-4E5A-8C13-3A0F5B2D7E18"), "frontstreamassociateevent"},
      {"Donors.DialogFSViewTeam.1", com::MakeGuid("6E2A4C30-1B7D-4E5A-8C13-3A0F5B2D7E19"), "frontstreamviewteam"},
      {"Donors.DialogFSViewEvent.1", com::MakeGuid("6E2A4C30-1B7D-4E5A-8C13-3A0F5B2D7E1A"), "frontstreamviewevent"},
  };
  for (const auto& d : dialogs) {
    // The lambda outlives this loop and the local table, so it captures its own copy of the key.
    // Capturing d by reference would leave it dangling once the function returns.
    const std::string key = d.key;
    registry.Register(d.progId, d.clsid, [key] { return com::ComPtr<com::IUnknown>(NewContactDialog(key).get()); });
  }
  RegisterMade(registry, "Donors.PhoneNumbers.1", com::MakeGuid("6E2A4C30-1B7D-4E5A-8C13-3A0F5B2D7E0A"), &NewPhoneNumbers);
}

}  // namespace donors::contact
