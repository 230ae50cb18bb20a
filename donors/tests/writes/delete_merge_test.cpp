// Deleting, restoring and permanently deleting donors, and merging two donors: the state
// transitions with their refusals, nothing left pointing at a removed donor, the merge's
// re-pointing and field rules, and a fault at each step rolling everything back.
#include <algorithm>
#include <fstream>

#include "com/enum.h"
#include "com/late.h"
#include "datastore/DocumentProvider.h"
#include "procedures/common.h"
#include "procedures/international.h"
#include "testing/lock_holder_process.h"
#include "write_fixture.h"

namespace donors::writetest {
namespace {

// Drives DonorManage through Delete, DeleteDonorDone and MergeDonors, then judges the outcome by
// SQL on the stored rows, the shell's recorded errors, boxes and prompts, and the events and
// refresh counts in Faults(). The helpers below build the rows that point at a donor and count
// them again afterwards.
class DeleteMergeTest : public WriteFixture {
 protected:
  // The base set-up comes first, and the database is opened on top of it. The tests write Jet's
  // own SQL (#date# literals, Nz, IIF, -1 for true), so they depend on this database being the
  // open one.
  void SetUp() override {
    WriteFixture::SetUp();
    OpenJetDatabase();
  }
  std::string N(std::int32_t v) { return std::to_string(v); }
  // Two saved donors, "<first> From" and "<first> To".
  std::pair<com::ComPtr<Donor>, com::ComPtr<Donor>> TwoDonors(const std::string& first) {
    // The elements of a braced list are evaluated from left to right, so the "From" donor is saved
    // before the "To" donor.
    return {SavedDonor(first, "From"), SavedDonor(first, "To")};
  }
  // Reads the stored flag, not the donor object in hand. The row must still exist: where a donor
  // may be gone, the tests count its row first and ask for the flag afterwards.
  bool IsDeleted(std::int32_t id) {
    return Scalar("SELECT deleted FROM donor_donors WHERE id = " + N(id)).ToBool();
  }
  // Rows of the neighbours' tables that point at `id`.
  void Attach(std::int32_t id, std::int32_t other) {
    // Leaves twelve rows pointing at `id` in ten tables. Relationships and grants get two rows
    // apiece, since a donor can stand in either of two columns there: once in the row's own donor
    // column and once as the related donor or the grant manager of `other`.
    const std::string n = N(id);
    Sql("INSERT INTO donor_donorgroups (FKdonorId, FKGroupId) VALUES (" + n + ", 3)");
    Sql("INSERT INTO donor_list_honorariums_notify (FKListId, FKContentId) VALUES (5, " + n + ")");
    Sql("INSERT INTO donor_donor_relationships (FKDonorId, FKRelatedToId, DonorRoleId, DonorRelatedToRoleId) VALUES (" + n + ", " + N(other) + ", 1, 1)");
    Sql("INSERT INTO donor_donor_relationships (FKDonorId, FKRelatedToId, DonorRoleId, DonorRelatedToRoleId) VALUES (" + N(other) + ", " + n + ", 1, 1)");
    Sql("INSERT INTO donor_grants (FKDonorId) VALUES (" + n + ")");
    Sql("INSERT INTO donor_grants (FKDonorId, FKGrantManager) VALUES (" + N(other) + ", " + n + ")");
    Sql("INSERT INTO donor_memberships (FKDonorId, FKMembershipStatus) VALUES (" + n + ", 1)");
    Sql("INSERT INTO varedidadid_teams_members (FKTeamId, FKDonorId) VALUES (9, " + n + ")");
    Sql("INSERT INTO donor_recurring_donation_profiles (FKDonorId) VALUES (" + n + ")");
    Sql("INSERT INTO actions_actions (ActionGroup) VALUES ('Event')");
    // The assignment needs the key of the action inserted just above, and the highest actionId is
    // taken as that key.
    const std::string action = N(Scalar("SELECT MAX(actionId) FROM actions_actions").ToInt32());
    Sql("INSERT INTO actions_assignments (assignFKActionId, assignFKEntityId, assignIsUser) VALUES (" + action + ", " +
        n + ", 0)");
    Sql("INSERT INTO donor_gifts (DonorId, FKCreditId, Amount) VALUES (" + n + ", 0, 10)");
    Sql("INSERT INTO donor_contactInfo_phones (FKdonorId) VALUES (" + n + ")");
  }
  // Sums over the same ten tables that Attach fills, so a table added there needs its count here
  // too, or a leftover row would go unnoticed. After Attach alone the sum is 12. The OR counts a
  // row once even if both of its columns hold the id.
  std::int64_t Pointing(std::int32_t id) {
    const std::string n = N(id);
    return Count("donor_donorgroups WHERE FKdonorId = " + n) +
           Count("donor_list_honorariums_notify WHERE FKContentId = " + n) +
           Count("donor_donor_relationships WHERE FKDonorId = " + n + " OR FKRelatedToId = " + n) +
           Count("donor_grants WHERE FKDonorId = " + n + " OR FKGrantManager = " + n) +
           Count("donor_memberships WHERE FKDonorId = " + n) + Count("varedidadid_teams_members WHERE FKDonorId = " + n) +
           Count("donor_recurring_donation_profiles WHERE FKDonorId = " + n) +
           Count("actions_assignments WHERE assignFKEntityId = " + n) + Count("donor_gifts WHERE DonorId = " + n) +
           Count("donor_contactInfo_phones WHERE FKdonorId = " + n);
  }
};

// One delete asked of a donor in a given state. As the cases show, type 0 marks the donor deleted,
// 1 removes the row and 2 restores it; `validate` is handed on to Delete, and `message` is the
// last error expected, empty on success.
struct Transition {
  bool startDeleted;
  std::int32_t type;
  bool validate;
  bool result;
  const char* after;  // "active", "deleted", "gone"
  const char* message;
};

TEST_F(DeleteMergeTest, DeleteRestoreAndPermanentDeleteFollowTheStates) {
  // Marking a marked donor and restoring an active one are refused, so a repeated request is
  // noticed. A permanent delete of an active donor depends on `validate`: with true the row goes,
  // with false the donor stays active and the "previously restored" message is given, as if it had
  // been restored in the meantime.
  const Transition cases[] = {
      {false, 0, false, true, "deleted", ""},
      {true, 0, false, false, "deleted", "This donor had been previously deleted"},
      {true, 2, false, true, "active", ""},
      {false, 2, true, false, "active", "This donor had been previously restored"},
      {true, 1, false, true, "gone", ""},
      {false, 1, true, true, "gone", ""},
      {false, 1, false, false, "active", "This donor had been previously restored"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.type) + (c.startDeleted ? " deleted" : " active"));
    auto donor = SavedDonor("Del", "State");
    // The mark is written straight to the table, so the case starts from the state alone, without
    // the events, history or messages of an earlier delete.
    if (c.startDeleted) Sql("UPDATE donor_donors SET deleted = -1 WHERE id = " + N(donor->Id()));
    // LastError must answer for this delete only; a message left from an earlier case would fail
    // the successes, which expect an empty text.
    app->shell->errors.clear();
    EXPECT_EQ(Delete(*donor, c.type, c.validate).ToBool(), c.result);
    // Whether the row exists is settled before IsDeleted is asked, because a removed row has no
    // flag to read.
    const bool gone = Count("donor_donors WHERE id = " + N(donor->Id())) == 0;
    const std::string state = gone ? "gone" : IsDeleted(donor->Id()) ? "deleted" : "active";
    EXPECT_EQ(state, c.after);
    EXPECT_EQ(LastError(), c.message);
  }
  // Gone stays gone.
  auto donor = SavedDonor("Del", "Gone");
  // The row is removed behind the object's back, so the donor still carries an id that no longer
  // leads anywhere. That has its own message, apart from the two for a wrong state.
  Sql("DELETE FROM donor_donors WHERE id = " + N(donor->Id()));
  EXPECT_FALSE(Delete(*donor, 0).ToBool());
  EXPECT_EQ(LastError(), "This donor had already been permanently deleted");
}

TEST_F(DeleteMergeTest, APermanentDeleteLeavesNothingPointingAtTheRemovedDonor) {
  auto other = SavedDonor("Kept", "Other");
  // Covers both ways to a permanent delete: straight from active, and after an ordinary delete.
  // The neighbours' rows are attached before the first step, so rows that an ordinary delete
  // leaves behind must be cleared by the permanent one.
  for (bool deletedFirst : {false, true}) {
    auto donor = SavedDonor("Gone", deletedFirst ? "Marked" : "Active");
    Attach(donor->Id(), other->Id());
    if (deletedFirst) {
      ASSERT_TRUE(Delete(*donor, 0).ToBool()) << LastError();
    }
    // An active donor can be permanently deleted only with validation on, while a marked one needs
    // none; hence the negated flag.
    ASSERT_TRUE(Delete(*donor, 1, !deletedFirst).ToBool()) << LastError();
    EXPECT_EQ(Pointing(donor->Id()), 0);
    EXPECT_EQ(Count("donor_donors WHERE id = " + N(donor->Id())), 0);
  }
  // Without the right to edit relationships a delete keeps them (their manager refuses), and a
  // permanent delete still removes them with the row.
  auto donor = SavedDonor("Only", "Delete");
  Attach(donor->Id(), other->Id());
  // With allowAll off, the list of allowed rights decides. The delete right alone is granted, so
  // the delete itself passes while the relationships' manager refuses.
  app->security->allowAll = false;
  app->security->allowed = {"donors/delete"};
  // Counts afresh at each call and looks at both columns, because Attach writes one relationship
  // in each direction. Both rows still being there gives 2.
  const auto relationships = [&] {
    return Count("donor_donor_relationships WHERE FKDonorId = " + N(donor->Id()) + " OR FKRelatedToId = " +
                 N(donor->Id()));
  };
  // Emptied so that the count below covers this delete alone. One recorded call together with two
  // remaining rows shows that the manager was asked and refused, and not that the step was left
  // out.
  Faults().calls.clear();
  ASSERT_TRUE(Delete(*donor, 0).ToBool()) << LastError();
  EXPECT_EQ(std::count(Faults().calls.begin(), Faults().calls.end(), "DeleteDonorRelationships"), 1);
  EXPECT_EQ(relationships(), 2);
  // Validation can be off here, since the donor was marked deleted by the call before.
  ASSERT_TRUE(Delete(*donor, 1, false).ToBool()) << LastError();
  EXPECT_EQ(relationships(), 0);
}

TEST_F(DeleteMergeTest, AFaultAtAnyDeleteStepRollsTheWholeDeleteBack) {
  auto other = SavedDonor("Kept", "Other");
  // Points at which a fault is raised. Entries with "Execute:" hold the beginning of an SQL
  // statement, the others name a call or an event. The last ones come after the neighbours' rows
  // are gone, so a failing history entry or listener must bring back the donor's row and all that
  // pointed at it.
  const char* steps[] = {"Execute:DELETE FROM donor_donorgroups", "Execute:DELETE FROM donor_grants",
                         "Execute:DELETE FROM varedidadid_contacts", "Execute:DELETE FROM donor_recurring",
                         "DeleteAllForDonor", "Execute:DELETE FROM donor_contactInfo_phones",
                         "Execute:DELETE FROM donor_donors", "InsertHistoryEntry",
                         "FireEvent:donor-delete"};
  for (const char* step : steps) {
    SCOPED_TRACE(step);
    // A new donor for each step. Those of earlier rounds stay in the database because their
    // deletes were rolled back, so the comparison text is taken anew each time, after Attach.
    auto donor = SavedDonor("Fault", step);
    Attach(donor->Id(), other->Id());
    const std::string before = Dump();
    // Armed only once the donor is saved and attached: saving writes a history entry too, so an
    // armed "InsertHistoryEntry" could hit the preparation instead of the delete.
    Faults().failAt = step;
    EXPECT_FALSE(Delete(*donor, 1, true).ToBool());
    Faults().failAt.clear();
    EXPECT_EQ(Dump(), before);
    // The prefix shows that the fault went through the delete's own error report. What follows it
    // differs from step to step, so only the prefix is looked for.
    EXPECT_NE(LastError().find("DonorManage:DeleteDonor:"), std::string::npos);
  }
}

// Called by name, the delete answers nothing; the donor read again tells what it did.
TEST_F(DeleteMergeTest, TheDeleteMemberAnswersNothing) {
  auto donor = SavedDonor("Quiet", "Delete");
  // Goes by member name through IDispatch, as a late-bound caller does, and so tests the
  // DeleteDonor entry of the dispatch table. The other tests call DeleteDonorDone directly, which
  // does give a yes or no.
  com::Variant answer = com::Call(com::Variant(static_cast<com::IDispatch*>(manage.get())), "DeleteDonor",
                                  com::Variant(static_cast<com::IDispatch*>(donor.get())), std::int32_t{0}, false, false);
  EXPECT_TRUE(answer.IsEmpty());
  EXPECT_TRUE(Scalar("SELECT deleted FROM donor_donors WHERE id = " + N(donor->Id())).ToBool());
  // No donor: reading its id fails, and that failure is the delete's unexpected error.
  app->shell->errors.clear();
  const std::string before = Dump();
  // The failure is reported and not thrown here, so the call returns normally. The report names
  // DeleteDonor even though DeleteDonorDone was called, which is the text a caller of either one
  // sees.
  manage->DeleteDonorDone(com::Variant::Nothing(), com::Variant(std::int32_t{0}), com::Variant(false), com::Variant(false));
  ASSERT_EQ(app->shell->errors.size(), 1u);
  EXPECT_EQ(app->shell->errors[0].message, "DonorManage:DeleteDonor:Object variable or With block variable not set");
  EXPECT_EQ(app->shell->errors[0].code, 1717);
  EXPECT_EQ(Dump(), before);
}

// The list cache's delete by id: an individual's or an organization's donor id, the delete type
// and the refresh, as DeleteDonor takes them after the donor; an id of no donor is the unset
// donor's error, and nothing changes.
TEST_F(DeleteMergeTest, TheDeletesByIdDeleteTheDonorOfThatId) {
  const com::Variant m(static_cast<com::IDispatch*>(manage.get()));
  // Both members get the same kind of saved donor, so the id alone leads to the donor and the two
  // must behave alike.
  for (const char* member : {"DeleteIndividual", "DeleteOrganization"}) {
    SCOPED_TRACE(member);
    auto donor = SavedDonor("ById", member);
    app->shell->errors.clear();
    EXPECT_TRUE(com::Call(m, member, donor->Id(), std::int32_t{0}, true).IsEmpty());
    EXPECT_TRUE(IsDeleted(donor->Id()));
    EXPECT_TRUE(app->shell->errors.empty());
    // The same donor is restored through the same member. This relies on the delete above having
    // marked it, since restoring an active donor is refused.
    com::Call(m, member, donor->Id(), std::int32_t{2}, false);
    EXPECT_FALSE(IsDeleted(donor->Id()));
  }
  const std::string before = Dump();
  // No donor saved here has this id. The lookup gives no donor, and the delete then fails exactly
  // as it does when it is handed Nothing.
  com::Call(m, "DeleteIndividual", std::int32_t{987654}, std::int32_t{0}, true);
  ASSERT_EQ(app->shell->errors.size(), 1u);
  EXPECT_EQ(app->shell->errors[0].message, "DonorManage:DeleteDonor:Object variable or With block variable not set");
  EXPECT_EQ(Dump(), before);
}

// A type other than 0, 1 and 2 is asked about without a verb, changes no row and writes no
// history, yet the listeners hear of it and the page is refreshed; a veto changes nothing and
// fires no "donor-delete".
TEST_F(DeleteMergeTest, AnUnknownDeleteTypeAndAVetoChangeNothing) {
  auto donor = SavedDonor("Veto", "Me");
  // The prompt is expected to use the stored display name, so it is read from the row and not put
  // together from the first and last name.
  const std::string display = Scalar("SELECT display FROM donor_donors WHERE id = " + N(donor->Id())).ToDisplayString();
  const std::string before = Dump();
  Faults().events.clear();
  Faults().forceUpdates = 0;
  app->shell->prompts.clear();
  manage->DeleteDonorDone(com::Variant(static_cast<com::IDispatch*>(donor.get())), com::Variant(std::int32_t{7}),
                          com::Variant(true), com::Variant(true));
  // The two spaces after "to" are intended: an unknown type has no verb, so the text is "to " plus
  // an empty verb plus " " plus the name.
  EXPECT_EQ(app->shell->prompts,
            std::vector<std::string>{"Delete this Donor (36): Are you sure you want to  " + display + "?\r\n"});
  // The order counts: listeners are first asked to validate and only then told of the delete. Type
  // 7 passes through both although no row changes.
  EXPECT_EQ(Faults().events, (std::vector<std::string>{"donor-delete-validate-and-confirm", "donor-delete"}));
  EXPECT_EQ(Faults().forceUpdates, 1);
  EXPECT_EQ(Dump(), before);
  Faults().events.clear();
  // One or more validation errors make the veto. The delete answers false after the first event,
  // so the second event is missing from the list below.
  Faults().validationErrors = {"Used by events", "Used by volunteers"};
  EXPECT_FALSE(Delete(*donor, 0, true).ToBool());
  EXPECT_EQ(Faults().events, std::vector<std::string>{"donor-delete-validate-and-confirm"});
  EXPECT_EQ(Dump(), before);
}

// One delete with validation and refresh asked for, and the user's answer to it. `refreshes` is
// the number of page refreshes expected, and `events` lists the events in the order they must
// fire.
struct Asked {
  bool startDeleted;
  std::int32_t type;
  std::int32_t answer;             // the user's answer to the prompt
  const char* verb;                // in the prompt; none: no prompt
  std::vector<std::string> events;
  const char* after;
  int refreshes;
};

// Only a delete or a permanent delete is confirmed, once, with the donor's name; No changes
// nothing and fires no "donor-delete"; the page is refreshed except after a declined prompt.
TEST_F(DeleteMergeTest, TheConfirmationNamesTheDonorAndNoChangesNothing) {
  const std::string validate = "donor-delete-validate-and-confirm";
  // Answer 6 goes ahead and 7 declines. The declined delete has fired the validating event
  // already, but neither "donor-delete" nor a refresh follows. The restore in the last row skips
  // the validating event along with the prompt, though validation is asked for.
  const Asked cases[] = {
      {false, 0, 6, "delete", {validate, "donor-delete"}, "deleted", 1},
      {false, 0, 7, "delete", {validate}, "active", 0},
      {true, 1, 6, "permanently delete", {validate, "donor-delete"}, "gone", 1},
      {true, 2, 6, nullptr, {"donor-delete"}, "active", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.type) + " answered " + std::to_string(c.answer));
    auto donor = SavedDonor("Pat", "Asked");
    const std::string n = N(donor->Id());
    if (c.startDeleted) Sql("UPDATE donor_donors SET deleted = -1 WHERE id = " + n);
    const std::string display = Scalar("SELECT display FROM donor_donors WHERE id = " + n).ToDisplayString();
    Faults().events.clear();
    Faults().forceUpdates = 0;
    app->shell->prompts.clear();
    // The answer stays set on the shell until it is changed, so each case sets its own, and the
    // loop is followed by a return to 6.
    app->shell->promptAnswer = c.answer;
    manage->DeleteDonorDone(com::Variant(static_cast<com::IDispatch*>(donor.get())), com::Variant(c.type),
                            com::Variant(true), com::Variant(true));
    // With a verb exactly one prompt is expected, for instance "... want to permanently delete "
    // and the name. Without one the list must be empty, so a stray prompt fails the case as well.
    const std::vector<std::string> prompts =
        c.verb ? std::vector<std::string>{"Delete this Donor (36): Are you sure you want to " + std::string(c.verb) +
                                          " " + display + "?\r\n"}
               : std::vector<std::string>{};
    EXPECT_EQ(app->shell->prompts, prompts);
    EXPECT_EQ(Faults().events, c.events);
    const bool gone = Count("donor_donors WHERE id = " + n) == 0;
    // The left side is a plain character pointer. Making the right side a std::string compares the
    // texts and not the addresses.
    EXPECT_EQ(gone ? "gone" : IsDeleted(donor->Id()) ? "deleted" : "active", std::string(c.after));
    EXPECT_EQ(Faults().forceUpdates, c.refreshes);
  }
  app->shell->promptAnswer = 6;
}

// The listeners' vetoes come in one box, each line ended; their warnings follow the question
// in the same prompt.
TEST_F(DeleteMergeTest, ListenersVetoInOneBoxAndWarnInTheSamePrompt) {
  auto donor = SavedDonor("Lee", "Heard");
  const std::string display =
      Scalar("SELECT display FROM donor_donors WHERE id = " + N(donor->Id())).ToDisplayString();
  // Two errors, so that the joining shows: each is followed by its own line end, the last one
  // included.
  Faults().validationErrors = {"Used by events", "Used by volunteers"};
  Faults().forceUpdates = 0;
  manage->DeleteDonorDone(com::Variant(static_cast<com::IDispatch*>(donor.get())), com::Variant(std::int32_t{0}),
                          com::Variant(true), com::Variant(true));
  EXPECT_EQ(app->shell->boxes, std::vector<std::string>{"Delete Donor: Used by events\r\nUsed by volunteers\r\n"});
  // A veto ends the delete before the user is asked anything, and without a refresh, since nothing
  // has changed.
  EXPECT_TRUE(app->shell->prompts.empty());
  EXPECT_EQ(Faults().forceUpdates, 0);
  EXPECT_FALSE(IsDeleted(donor->Id()));

  // The veto must be lifted first, or the second delete would be refused too. The donor is still
  // active after the refusal, so the same one can be used again.
  Faults().validationErrors.clear();
  // A confirmation text does not stop the delete. It is added after the question's line end, with
  // a line end of its own, and the user decides.
  Faults().confirmations = {"Lee has open pledges."};
  ASSERT_TRUE(Delete(*donor, 0, true).ToBool()) << LastError();
  EXPECT_EQ(app->shell->prompts, std::vector<std::string>{"Delete this Donor (36): Are you sure you want to delete " +
                                                          display + "?\r\nLee has open pledges.\r\n"});
}

// The history entry: written by default, replaced where the caller's entry says otherwise, left
// out when the caller asks; the events fire either way.
// App.Provider with the locale-neutral reading of stored values, everything else passed on.
class ValuesProvider : public com::Object {
 public:
  // Shares ownership of the wrapped provider, which keeps it alive once the wrapper has taken its
  // place in the application.
  explicit ValuesProvider(com::ComPtr<com::IDispatch> inner) : inner_(std::move(inner)) {}
  // Late-bound callers may pass arguments by reference, so each is dereferenced before the
  // conversion looks at its type.
  com::Variant GetXMLInValue(const com::Variant& value, const com::Variant& fallback, const com::Variant& type) {
    return benivo::modInternational::GetXMLInValue(value.Deref(), fallback.Deref(), type.Deref());
  }
  // Built once, at the first call, and shared by all instances. It lists just the one member
  // answered here; other names go through ResolveName.
  const com::DispatchTable& Table() const override {
    static const auto t = com::DispatchTable::Build<ValuesProvider>("Provider")
                              .Method("GetXMLInValue", &ValuesProvider::GetXMLInValue)
                              .Done();
    return t;
  }

 protected:
  // Keeps the inner provider's ids apart from those of this class's own table. An inner id of 12
  // is given out as 100012 and turned back into 12 when invoked, so the table's own ids must stay
  // below the offset.
  static constexpr com::DISPID kOffset = 100000;
  com::HRESULT ResolveName(std::string_view name, com::DISPID& id) override {
    // The id is shifted only when the inner object knows the name. Otherwise its failure code goes
    // back unchanged, so a caller sees the same error as without the wrapper.
    const com::HRESULT hr = inner_->GetIDsOfNames(name, id);
    if (hr == com::S_OK) id += kOffset;
    return hr;
  }
  com::HRESULT InvokeDynamic(com::DISPID id, com::WORD flags, std::span<com::Variant> args, com::Variant* result,
                             com::ExcepInfo* excep) override {
    // An id below the offset was not given out by ResolveName, and subtracting would make it
    // negative, so it is refused before the inner object is reached.
    if (id < kOffset) return com::DISP_E_MEMBERNOTFOUND;
    return inner_->Invoke(id - kOffset, flags, args, result, excep);
  }

 private:
  com::ComPtr<com::IDispatch> inner_;
};

// A permanent delete waits while the e-mail marketing service has not yet heard of the donor's
// last change: refused before any event or prompt, the page still refreshed. Without a service
// id, or with no change since the last synchronisation, the donor goes.
TEST_F(DeleteMergeTest, APermanentDeleteWaitsForTheEmailServicesNextSynchronisation) {
  // The old provider is passed in before the assignment replaces it, so the wrapper holds the
  // original and not itself.
  app->provider = com::MakeObject<ValuesProvider>(app->provider);
  const double lastSync = 46174;  // the day of the last synchronisation
  // The setting is stored as text by GetXMLOutValue. Its counterpart GetXMLInValue has to turn it
  // back into a date, which is why the provider is wrapped above.
  doc->SetSetting("email_service_last_sync",
                  benivo::modInternational::GetXMLOutValue(com::Variant(com::Date{lastSync}),
                                                           com::Variant(std::int32_t{com::VT_DATE})));
  // The comparison is strict: with the last synchronisation on day 46174, a change on 46175 is
  // refused, while changes on 46174 and 46173 let the donor go. The last case has the late change
  // but an empty service id, so there is nothing to wait for.
  const struct {
    const char* what;
    const char* serviceId;
    double updated;
    bool refused;
  } cases[] = {
      {"changed since", "svc-1", lastSync + 1, true},
      {"changed at the synchronisation", "svc-1", lastSync, false},
      {"changed before it", "svc-1", lastSync - 1, false},
      {"not known to the service", "", lastSync + 1, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto donor = SavedDonor("Mae", "Synced");
    const std::string n = N(donor->Id());
    // The donor is marked deleted as well, so the ordinary state rules allow the permanent delete
    // and the synchronisation is the one thing that can refuse it.
    Sql("UPDATE donor_donors SET deleted = -1, emailserviceid = '" + std::string(c.serviceId) +
        "', emailservicedatelastupdate = " +
        benivo::modCommon::VToSQL(com::Variant(com::Date{c.updated}), benivo::icDATE) + " WHERE id = " + n);
    const std::string display = Scalar("SELECT display FROM donor_donors WHERE id = " + n).ToDisplayString();
    app->shell->errors.clear();
    app->shell->prompts.clear();
    Faults().events.clear();
    Faults().forceUpdates = 0;
    manage->DeleteDonorDone(com::Variant(static_cast<com::IDispatch*>(donor.get())), com::Variant(std::int32_t{1}),
                            com::Variant(true), com::Variant(true));
    EXPECT_EQ(Count("donor_donors WHERE id = " + n), c.refused ? 1 : 0);
    EXPECT_EQ(LastError(), c.refused ? display +
                                           " cannot be permanently deleted since it has been updated since the last "
                                           "synchronization with Mailhive."
                                     : "");
    // Both lists are empty exactly when the delete is refused: the check stands before the
    // listeners and the user, so nobody is asked about a delete that cannot happen.
    EXPECT_EQ(Faults().events.empty(), c.refused);
    EXPECT_EQ(app->shell->prompts.empty(), c.refused);
    EXPECT_EQ(Faults().forceUpdates, 1);
  }
}

TEST_F(DeleteMergeTest, TheHistoryEntryFollowsTheCallersDonor) {
  // An empty description stands for a caller who sets none. The text is then made from the action
  // and the donor's name, as in the first case.
  struct Case {
    bool record;
    const char* description;  // of the caller's entry
    const char* written;      // none: no entry
  } cases[] = {{true, "", "Deleted donor \"Hal Story\""},
               {true, "Removed at the owners wish", "Removed at the owners wish"},
               {false, "", nullptr}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.description);
    auto donor = SavedDonor("Hal", "Story");
    const com::Variant d(static_cast<com::IDispatch*>(donor.get()));
    com::Put(d, "HistoryRecord", c.record);
    // The description is set on the entry object that belongs to the donor, so the delete picks it
    // up from the donor it is given and needs no further argument.
    com::Put(com::Get(d, "HistoryEntry"), "Description", std::string(c.description));
    const std::string entries = "history_entities WHERE EntityId = " + N(donor->Id());
    // Saving the donor has written history already, so the delete's part is the difference: 1
    // where an entry is expected, 0 where the caller switched it off.
    const auto before = Count(entries);  // the save's own entry
    Faults().events.clear();
    ASSERT_TRUE(Delete(*donor, 0).ToBool()) << LastError();
    EXPECT_EQ(Count(entries) - before, c.written ? 1 : 0);
    if (c.written) {
      // The join goes from the entity row to its history row, so an entry with the right text that
      // is not linked to this donor does not count.
      EXPECT_EQ(Count("history h INNER JOIN history_entities e ON e.HistoryId = h.id WHERE e.EntityId = " +
                      N(donor->Id()) + " AND h.[Action] = 3 AND h.Description = '" + c.written + "'"),
                1);
    }
    EXPECT_EQ(Faults().events, std::vector<std::string>{"donor-delete"});
  }
}

TEST_F(DeleteMergeTest, AMergeMovesEverythingToTheSurvivorAndRemovesTheOtherDonor) {
  auto from = SavedDonor("Al", "Away");
  // The survivor has no first name, which lets the merge fill it with "Al". It also shows which
  // name the messages use: they say "Stay", the name from before the fields were merged.
  auto to = SavedDonor("", "Stay");
  auto third = SavedDonor("Tim", "Third");
  const std::string f = N(from->Id()), t = N(to->Id()), x = N(third->Id());
  Sql("UPDATE donor_donors SET accountingId = 'QB-1', entitytype = 0 WHERE id = " + f);
  Sql("UPDATE donor_donors SET entitytype = 1 WHERE id = " + t);
  // Three gifts cover the two columns: given and credited to the leaving donor, given by it but
  // credited to the third, and given by the third but credited to it. Afterwards the survivor has
  // the first two, and the third donor's gift is credited to the survivor.
  Sql("INSERT INTO donor_gifts (DonorId, FKCreditId, Amount) VALUES (" + f + ", " + f + ", 5)");
  Sql("INSERT INTO donor_gifts (DonorId, FKCreditId, Amount) VALUES (" + f + ", " + x + ", 6)");
  Sql("INSERT INTO donor_gifts (DonorId, FKCreditId, Amount) VALUES (" + x + ", " + f + ", 7)");
  // List 5 holds both donors and list 6 only the leaving one. Moving both rows blindly would put
  // the survivor on list 5 twice; the expected result is two rows, one per list.
  Sql("INSERT INTO donor_list_honorariums_notify (FKListId, FKContentId) VALUES (5, " + f + ")");
  Sql("INSERT INTO donor_list_honorariums_notify (FKListId, FKContentId) VALUES (5, " + t + ")");
  Sql("INSERT INTO donor_list_honorariums_notify (FKListId, FKContentId) VALUES (6, " + f + ")");
  // The assignments below use the keys 1 and 2, which relies on these two being the first actions
  // in the table. The leaving donor has both and the survivor already has the second, so the
  // survivor must end with two and not three.
  Sql("INSERT INTO actions_actions (ActionGroup) VALUES ('Event')");
  Sql("INSERT INTO actions_actions (ActionGroup) VALUES ('Task')");
  Sql("INSERT INTO actions_assignments (assignFKActionId, assignFKEntityId, assignIsUser) VALUES (1, " + f + ", 0)");
  Sql("INSERT INTO actions_assignments (assignFKActionId, assignFKEntityId, assignIsUser) VALUES (2, " + f + ", 0)");
  Sql("INSERT INTO actions_assignments (assignFKActionId, assignFKEntityId, assignIsUser) VALUES (2, " + t + ", 0)");
  Sql("INSERT INTO donor_donorgroups (FKdonorId, FKGroupId) VALUES (" + f + ", 3)");
  // A relationship between the two merged donors would turn into one of the survivor with itself,
  // so it has to disappear. The next one, to the third donor, has to move.
  Sql("INSERT INTO donor_donor_relationships (FKDonorId, FKRelatedToId, DonorRoleId, DonorRelatedToRoleId) VALUES (" + f + ", " + t + ", 1, 1)");
  Sql("INSERT INTO donor_donor_relationships (FKDonorId, FKRelatedToId, DonorRoleId, DonorRelatedToRoleId) VALUES (" + f + ", " + x + ", 1, 1)");
  // The same pattern for teams: team 9 is shared and team 8 belongs to the leaving donor, so the
  // survivor ends with two memberships.
  Sql("INSERT INTO varedidadid_teams_members (FKTeamId, FKDonorId) VALUES (9, " + f + ")");
  Sql("INSERT INTO varedidadid_teams_members (FKTeamId, FKDonorId) VALUES (9, " + t + ")");
  Sql("INSERT INTO varedidadid_teams_members (FKTeamId, FKDonorId) VALUES (8, " + f + ")");
  Sql("INSERT INTO donor_contactInfo_phones (FKdonorId) VALUES (" + f + ")");
  // One visible and one hidden list, both with the leaving donor on them. MAX(id) picks the list
  // just inserted.
  for (const char* visible : {"1", "0"}) {
    Sql(std::string("INSERT INTO donor_list_mailinglists ([value], contentType, [order], visible) VALUES ('List ") +
        visible + "', -1, 1, " + visible + ")");
    Sql("INSERT INTO donor_mailing_lists (FKListId, FKContentId) SELECT MAX(id), " + f + " FROM donor_list_mailinglists");
  }
  // Set up for the rule that a key of 1 still counts as unset: the survivor's 1 gives way to 7 for
  // the status, and for the source even to the other donor's 0.
  Sql("UPDATE donor_donors SET FKstatus = 7, FKsource = 0 WHERE id = " + f);
  Sql("UPDATE donor_donors SET FKstatus = 1, FKsource = 1 WHERE id = " + t);

  com::Variant text;
  // The third argument suppresses messages, so the outcome comes back in `text`, which the merge
  // fills for success and refusal alike.
  ASSERT_TRUE(manage->MergeDonors(com::Variant(from->Id()), com::Variant(to->Id()), com::Variant(true), text).ToBool())
      << LastError();
  EXPECT_EQ(text.ToString(), "Al Away was successfully merged with Stay");
  EXPECT_EQ(Count("donor_donors WHERE id = " + f), 0);
  EXPECT_EQ(Count("donor_gifts WHERE DonorId = " + t), 2);
  EXPECT_EQ(Count("donor_gifts WHERE DonorId = " + t + " AND FKCreditId = " + x), 1);  // its credited donor stays
  EXPECT_EQ(Count("donor_gifts WHERE DonorId = " + x + " AND FKCreditId = " + t), 1);
  EXPECT_EQ(Count("donor_list_honorariums_notify WHERE FKContentId = " + t), 2);  // list 5 once, list 6 added
  EXPECT_EQ(Count("actions_assignments WHERE assignFKEntityId = " + t), 2);      // the Event moved, the Task once
  EXPECT_EQ(Count("donor_donorgroups WHERE FKdonorId = " + t + " AND FKGroupId = 3"), 1);
  EXPECT_EQ(Count("donor_donor_relationships WHERE FKDonorId = " + t + " AND FKRelatedToId = " + t), 0);
  EXPECT_EQ(Count("donor_donor_relationships WHERE FKDonorId = " + t + " AND FKRelatedToId = " + x), 1);
  EXPECT_EQ(Count("varedidadid_teams_members WHERE FKDonorId = " + t), 2);
  EXPECT_EQ(Count("donor_contactInfo_phones WHERE FKdonorId = " + t), 1);
  EXPECT_EQ(Count("donor_mailing_lists WHERE FKContentId = " + t), 2);  // a hidden list's membership too
  const std::string row = " FROM donor_donors WHERE id = " + t;
  EXPECT_EQ(Scalar("SELECT accountingId" + row).ToString(), "QB-1");
  EXPECT_EQ(Scalar("SELECT entitytype" + row).ToInt32(), 0);  // an affiliate with gifts now is a donor
  EXPECT_EQ(Scalar("SELECT fName" + row).ToString(), "Al");
  EXPECT_EQ(Scalar("SELECT FKstatus" + row).ToInt32(), 7);
  EXPECT_EQ(Scalar("SELECT FKsource" + row).ToInt32(), 0);  // 1 counts as unset: the other donor's key is taken
  // This entry carries the survivor's name from before the merge, "Stay", although the row now has
  // "Al" as its first name.
  EXPECT_EQ(Count("history WHERE [Group] = 8 AND Description = 'Merged from donor \"Al Away\" to donor \"Stay\"'"), 1);
}

// The survivor's stored giving figures, which the smart lists read, count the gifts it took over.
TEST_F(DeleteMergeTest, AMergeRewritesTheSurvivorsGivingFigures) {
  auto from = SavedDonor("Di", "From");
  auto to = SavedDonor("Di", "To");
  // Amount and date are put into the SQL as literals. Jet reads #2/1/2023# with the month first,
  // so the three gifts fall on the first of January, February and March.
  auto gift = [&](std::int32_t donor, const char* amount, const char* date) {
    Sql("INSERT INTO donor_gifts (DonorId, FKCreditId, Amount, GiftDate, deleted, pledge) VALUES (" + N(donor) + ", 0, " +
        amount + ", " + date + ", False, False)");
  };
  gift(to->Id(), "7", "#2/1/2023#");
  gift(from->Id(), "5", "#1/1/2023#");
  gift(from->Id(), "6", "#3/1/2023#");
  // Stores the survivor's figures from its single gift of 7. Without a rewrite by the merge these
  // old figures would still be there and the checks below would fail.
  manage->UpdateDonorAggregates(to->Id(), com::Variant(false), com::Missing(), com::Missing());
  com::Variant text;
  ASSERT_TRUE(manage->MergeDonors(com::Variant(from->Id()), com::Variant(to->Id()), com::Variant(true), text).ToBool())
      << LastError();
  const std::string row = " FROM donor_ext_aggregates WHERE FKDonorId = " + N(to->Id());
  // Currency is held in ten-thousandths: 7 + 5 + 6 = 18 gives 180000. The last gift is the 6 of
  // March and the first the 5 of January, both taken over, so both ends must be worked out again
  // and not just the sum.
  EXPECT_EQ(Scalar("SELECT TotalDonations" + row).ToCurrency().scaled, 180000);
  EXPECT_EQ(Scalar("SELECT NumberDonations" + row).ToInt32(), 3);
  EXPECT_EQ(Scalar("SELECT LastDonationAmount" + row).ToCurrency().scaled, 60000);
  EXPECT_EQ(Scalar("SELECT FirstDonationAmount" + row).ToCurrency().scaled, 50000);
}

TEST_F(DeleteMergeTest, AMergeIsRefusedUpFrontAndAFaultAtAnyStepRollsItBack) {
  auto from = SavedDonor("Ro", "From");
  auto to = SavedDonor("Ro", "To");
  // Gift, list entry and membership give the merge something to move, so that a rollback has real
  // changes to undo.
  Sql("INSERT INTO donor_gifts (DonorId, FKCreditId, Amount) VALUES (" + N(from->Id()) + ", 0, 5)");
  Sql("INSERT INTO donor_list_honorariums_notify (FKListId, FKContentId) VALUES (5, " + N(from->Id()) + ")");
  Sql("INSERT INTO donor_memberships (FKDonorId, FKMembershipStatus) VALUES (" + N(from->Id()) + ", 1)");
  const std::string before = Dump();
  com::Variant text;
  auto merge = [&](std::int32_t a, std::int32_t b) {
    return manage->MergeDonors(com::Variant(a), com::Variant(b), com::Variant(true), text).ToBool();
  };
  // Refused on the ids alone, with a text that names no donor.
  EXPECT_FALSE(merge(from->Id(), from->Id()));
  EXPECT_EQ(text.ToString(), "A donor cannot be merged with itself.  Choose two different donors.");
  // Only the merge right is asked up front (even when messages are suppressed, and before any
  // lock); without the edit or delete right the survivor's save or the delete refuses inside the
  // transaction, with its own message, and the whole merge is rolled back.
  struct RightCase {
    const char* missing;
    const char* message;
    const char* title;
  } rights[] = {
      {"donors/merge",
       "Based on your current security settings, you are not authorized to merge donors.  Contact your database "
       "administrator",
       "Not Authorized To Merge Donors"},
      {"donors/edit",
       "Based on your current security settings, you are not authorized to update a donor.  Contact your database "
       "administrator",
       "Not Authorized To Update Donor"},
      {"donors/delete",
       "Based on your current security settings, you are not authorized to delete a donor.  Contact your database "
       "administrator",
       "Not Authorized To Delete Donor"},
  };
  for (const RightCase& c : rights) {
    SCOPED_TRACE(c.missing);
    // Each round starts from the full set of three rights and takes one away, so a refusal can be
    // put down to that right.
    app->security->allowAll = false;
    app->security->allowed = {"donors/merge", "donors/edit", "donors/delete"};
    app->security->allowed.erase(c.missing);
    app->shell->boxes.clear();
    text = com::Variant();
    EXPECT_FALSE(merge(from->Id(), to->Id()));
    EXPECT_EQ(Dump(), before);
    // Lock rows are counted separately, since Dump leaves them out: the lock test further down
    // finds a lock row while Dump is unchanged. A refused merge must not leave a lock behind.
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM INTERNAL_locks").ToInt32(), 0);
    // Asserted, because front() on an empty vector is undefined. The first box is the one
    // compared, so the refusal's own message must come before anything that follows it.
    ASSERT_FALSE(app->shell->boxes.empty());
    EXPECT_EQ(app->shell->boxes.front(), std::string(c.title) + ": " + c.message);
  }
  app->security->allowAll = true;
  // A donor that does not exist has no name for its lock text: the error reaches the caller.
  EXPECT_THROW(merge(from->Id(), to->Id() + 1000), com::ComError);
  EXPECT_EQ(Dump(), before);
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM INTERNAL_locks").ToInt32(), 0);
  // From copying the contact details to removing the row. The leaving donor is marked deleted
  // first and removed as the last step, and both are in the list, so even the latest fault must
  // undo the moved rows and the survivor's saved fields.
  const char* steps[] = {"CopyDonorContactInformation", "Execute:UPDATE actions_assignments",
                         "AddToNotifyList", "Execute:UPDATE donor_gifts SET DonorId", "Execute:UPDATE donor_grants",
                         "ChangeDonorRenewalDate", "Execute:UPDATE donor_recurring_donation_profiles",
                         "Execute:UPDATE varedidadid_contacts", "UpdateDonorGroups", "InsertHistoryEntry",
                         "Execute:UPDATE donor_donors SET deleted", "DeleteAllForDonor",
                         "Execute:DELETE FROM donor_donors"};
  for (const char* step : steps) {
    SCOPED_TRACE(step);
    // The same two donors serve all rounds. That works only because each failed merge puts the
    // database back, so a step that failed to roll back would show at once.
    Faults().failAt = step;
    EXPECT_FALSE(merge(from->Id(), to->Id()));
    Faults().failAt.clear();
    EXPECT_EQ(Dump(), before);
  }
  // Left to the end, since the mark changes the stored data for good and makes any further merge
  // of this pair impossible.
  Sql("UPDATE donor_donors SET deleted = -1 WHERE id = " + N(to->Id()));
  EXPECT_FALSE(merge(from->Id(), to->Id()));
  EXPECT_EQ(text.ToString(), "Deleted donors cannot be merged.  Make sure both donors are not deleted.");
}

// Registrations both donors hold are asked about (or told in the suppressed text); a No keeps
// the registration text and changes nothing.
TEST_F(DeleteMergeTest, SharedRegistrationsAreAskedAboutAndANoChangesNothing) {
  struct Case {
    bool team, event;
    const char* tail;
  } cases[] = {
      {true, false, " fundraising teams."},
      {false, true, " fundraising events."},
      {true, true, " fundraising events and the same fundraising teams."},
  };
  // Numbers the first names, so each round has its own pair, such as "Reg0 From" and "Reg0 To".
  // Pairs of earlier rounds remain, as their merges were refused.
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tail);
    const std::string first = "Reg" + std::to_string(n++);
    const auto [from, to] = TwoDonors(first);
    for (auto id : {from->Id(), to->Id()}) {
      if (c.team) Sql("INSERT INTO varedidadid_teams_members (FKTeamId, FKDonorId) VALUES (4, " + N(id) + ")");
      if (c.event) Sql("INSERT INTO varedidadid_events_participants (FKEventId, FKDonorId) VALUES (5, " + N(id) + ")");
    }
    // The full text for the first case reads "Reg0 From and Reg0 To both registered for at least
    // one of the same fundraising teams." The prompt below repeats it and adds the question.
    const std::string shared = first + " From and " + first + " To both registered for at least one of the same" + c.tail;
    const std::string before = Dump();
    app->shell->prompts.clear();
    app->shell->promptAnswer = 7;
    com::Variant text;
    // Not suppressed, so the user is asked. After a No the text is still filled, which lets the
    // caller tell why nothing was merged.
    EXPECT_FALSE(manage->MergeDonors(com::Variant(from->Id()), com::Variant(to->Id()), com::Variant(false), text).ToBool());
    EXPECT_EQ(text.ToString(), shared);
    ASSERT_EQ(app->shell->prompts.size(), 1u);
    EXPECT_EQ(app->shell->prompts[0],
              "Donor Merge (36): " + shared + "\r\n\r\nDo you want to continue and delete any duplicate registrations?");
    EXPECT_EQ(Dump(), before);
    // Suppressed, the merge goes on; a later refusal replaces the registration text.
    app->shell->promptAnswer = 6;
    // The survivor is marked so that the merge gets past the registrations and is stopped by a
    // later check. The prompt count staying at 1 shows that a suppressed merge does not ask,
    // whatever answer is set.
    Sql("UPDATE donor_donors SET deleted = -1 WHERE id = " + N(to->Id()));
    EXPECT_FALSE(manage->MergeDonors(com::Variant(from->Id()), com::Variant(to->Id()), com::Variant(true), text).ToBool());
    EXPECT_EQ(text.ToString(), "Deleted donors cannot be merged.  Make sure both donors are not deleted.");
    EXPECT_EQ(app->shell->prompts.size(), 1u);
  }
}

// A merged-away donor linked to the e-mail service stays, marked deleted; one without the link
// is removed. The history names both donors as they are after the survivor's save.
TEST_F(DeleteMergeTest, TheMergedAwayDonorIsKeptOnlyWhenTheEmailServiceKnowsIt) {
  // `rowsLeft` is the number of rows with the leaving donor's id after the merge, and `history` is
  // the beginning of the entry, which tells removal from marking.
  struct Case {
    const char* serviceId;
    int rowsLeft;
    const char* history;
  } cases[] = {
      {"", 0, "Permanently deleted donor "},
      {"ES-1", 1, "Deleted donor "},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.history);
    const std::string first = "Em" + std::to_string(n++);
    const auto [from, to] = TwoDonors(first);
    Sql("UPDATE donor_donors SET emailserviceid = '" + std::string(c.serviceId) + "' WHERE id = " + N(from->Id()));
    // The inner parentheses are needed: `history` is a character pointer, and adding a string
    // literal to it directly would not compile. The result reads, for example, Deleted donor "Em1
    // From" after merging with "Em1 To".
    const std::string description =
        c.history + ("\"" + first + " From\" after merging with \"" + first + " To\"");
    com::Variant text;
    ASSERT_TRUE(manage->MergeDonors(com::Variant(from->Id()), com::Variant(to->Id()), com::Variant(true), text).ToBool())
        << LastError();
    EXPECT_EQ(Count("donor_donors WHERE id = " + N(from->Id())), c.rowsLeft);
    if (c.rowsLeft) EXPECT_TRUE(IsDeleted(from->Id()));
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM history WHERE [Group] = 8 AND Description = '" + description + "'").ToInt32(), 1)
        << description;
  }
}

// Another program (a child process with a document of its own on the same file) holds the
// surviving donor's lock: the merge is refused with its message, changes nothing and leaves
// that program's row; once that program has gone, the merge goes through and its own lock rows
// are gone once it has ended.
TEST_F(DeleteMergeTest, ALockOfAnotherLiveProgramRefusesTheMergeAndChangesNothing) {
  auto from = SavedDonor("Lo", "From");
  auto to = SavedDonor("Lo", "To");
  Sql("INSERT INTO donor_gifts (DonorId, FKCreditId, Amount) VALUES (" + N(from->Id()) + ", 0, 5)");
  const std::string before = Dump();
  // Started after the comparison text is taken, so the text describes the data before anyone holds
  // a lock.
  auto holder = HoldDonorElsewhere(to->Id());
  // Without a lock really held the merge would simply succeed, so the test stops here instead of
  // giving a misleading failure later.
  ASSERT_TRUE(holder->Holding());
  com::Variant text;
  auto merge = [&] { return manage->MergeDonors(com::Variant(from->Id()), com::Variant(to->Id()), com::Variant(true), text).ToBool(); };
  auto locks = [&] { return Scalar("SELECT COUNT(*) FROM INTERNAL_locks").ToInt32(); };
  EXPECT_FALSE(merge());
  EXPECT_NE(LastError().find("is currently being edited by"), std::string::npos) << LastError();
  EXPECT_EQ(Dump(), before);
  EXPECT_EQ(locks(), 1);
  // Together with the total of 1 this shows that the remaining row belongs to the other program
  // and that the refused merge left none of its own.
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM INTERNAL_locks WHERE [process] = " + std::to_string(holder->Pid())).ToInt32(), 1);
  // The program is ended from outside. A lock whose holder is no longer running must not block the
  // merge, and the count of 0 at the end covers its row as well as the merge's own.
  holder->Kill();
  EXPECT_TRUE(merge()) << LastError();
  EXPECT_NE(Dump(), before);
  EXPECT_EQ(locks(), 0);
}

// Another program holds the donor's lock. Where the shell's report returns, the lock's message is
// all the user sees; where it raises, the delete reports it as its own failure, which reaches the
// caller. Either way nothing changes, no event fires and no refresh runs.
TEST_F(DeleteMergeTest, ALockHeldElsewhereRefusesTheDeleteAndChangesNothing) {
  auto donor = SavedDonor("Held", "Elsewhere");
  const std::string before = Dump();
  auto holder = HoldDonorElsewhere(donor->Id());
  ASSERT_TRUE(holder->Holding());
  // What follows "by " tells who holds the lock and differs between runs, so the messages are
  // compared up to that point.
  const std::string lockText = "This donor is currently being edited by ";
  for (bool raises : {false, true}) {
    SCOPED_TRACE(raises ? "the report raises" : "the report returns");
    app->shell->errors.clear();
    // The switch for the shell's error report: true lets the report return to the caller, false
    // makes it raise.
    app->shell->pageHandlesStop = !raises;
    Faults().events.clear();
    Faults().forceUpdates = 0;
    const auto call = [&] {
      return manage->DeleteDonorDone(com::Variant(static_cast<com::IDispatch*>(donor.get())), com::Variant(0),
                                     com::Variant(true), com::Variant(true));
    };
    if (raises) {
      EXPECT_THROW(call(), com::ComError);
    } else {
      EXPECT_FALSE(call().ToBool());
    }
    // Put back at once, before anything else is reported, so the raising mode stays limited to
    // this one call.
    app->shell->pageHandlesStop = true;
    std::vector<std::string> said;
    // Cuts each message after "by ". Were that text missing, npos + 3 would wrap round to 2 and
    // leave two characters, so a different message still fails the comparison.
    for (const auto& e : app->shell->errors) said.push_back(e.message.substr(0, e.message.find("by ") + 3));
    std::vector<std::string> want{lockText};
    // When the report raises, two errors are recorded: the lock's own message, then the same
    // message under the delete's prefix as it passes through the delete's error handling.
    if (raises) want.push_back("DonorManage:DeleteDonor:" + lockText);
    EXPECT_EQ(said, want);
    EXPECT_TRUE(Faults().events.empty());
    EXPECT_EQ(Faults().forceUpdates, 0);
    EXPECT_EQ(Dump(), before);
  }
}

// One field, set by name on both donors before the merge; `want` is what the survivor must hold
// afterwards.
struct FieldCase {
  const char* member;
  com::Variant survivor, from, want;
};

TEST_F(DeleteMergeTest, TheFieldMergeFillsOnlyWhatTheSurvivorLacks) {
  // Visible definitions: 3 a text field, 4 a check box; 5 has none (hidden or never defined).
  app->services->customFields->definitions = {{3, 1}, {4, 6}, {120, 2}};
  // What counts as unset differs by field. Texts are trimmed, so three blanks are empty. For
  // Gender only "Unknown" in that exact case, trimmed, gives way; an empty one stays. FKstatus
  // gives way at 0 or 1, but FKGrantManager not at 1, where the key is a real donor. The date and
  // number fields Custom52, Custom150 and Custom200 are filled though no definition is listed for
  // them, unlike the texts.
  const FieldCase cases[] = {
      {"FName", com::Variant(""), com::Variant("Ann"), com::Variant("Ann")},
      {"FName", com::Variant("   "), com::Variant("Ann"), com::Variant("Ann")},
      {"FName", com::Variant("Bea"), com::Variant("Ann"), com::Variant("Bea")},
      {"Gender", com::Variant("Unknown"), com::Variant("Female"), com::Variant("Female")},
      {"Gender", com::Variant(""), com::Variant("Female"), com::Variant("")},
      {"Gender", com::Variant("unknown"), com::Variant("Female"), com::Variant("unknown")},
      {"Gender", com::Variant(" Unknown "), com::Variant(""), com::Variant("")},
      {"BestWayToContact", com::Variant("No Preference"), com::Variant("Email"), com::Variant("Email")},
      {"DoNotMail", com::Variant(std::int16_t{0}), com::Variant(std::int16_t{2}), com::Variant(std::int16_t{2})},
      {"DoNotMail", com::Variant(std::int16_t{1}), com::Variant(std::int16_t{2}), com::Variant(std::int16_t{1})},
      {"FKstatus", com::Variant(1), com::Variant(7), com::Variant(7)},
      {"FKstatus", com::Variant(1), com::Variant(0), com::Variant(0)},
      {"FKstatus", com::Variant(2), com::Variant(7), com::Variant(2)},
      {"FKGrantManager", com::Variant(1), com::Variant(5), com::Variant(1)},
      {"FKGrantManager", com::Variant(0), com::Variant(5), com::Variant(5)},
      {"Custom150", com::Variant(0.0), com::Variant(2.5), com::Variant(2.5)},
      {"Custom200", com::Variant(0.0), com::Variant(10.0), com::Variant(10.0)},
      {"Custom3", com::Variant(""), com::Variant("kept"), com::Variant("kept")},
      {"Custom4", com::Variant(""), com::Variant("True"), com::Variant("")},  // a check box
      {"Custom5", com::Variant(""), com::Variant("lost"), com::Variant("")},  // no visible definition
      {"Custom52", com::Variant(com::Date{0}), com::Variant(com::Date{45000}), com::Variant(com::Date{45000})},
      {"MemberSince", com::Variant(com::Date{0}), com::Variant(com::Date{45000}), com::Variant(com::Date{45000})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.member) + " " + c.survivor.ToDisplayString());
    // Both donors exist in memory only. The field merge is a static function that changes the
    // second donor in place and saves nothing, so no rows are needed.
    auto from = Donor::Create();
    auto to = Donor::Create();
    from->SetByName(c.member, c.from);
    to->SetByName(c.member, c.survivor);
    DonorManage::MergeDonorAttributes(*from, *to);
    // Compared as display text, so a value that comes back in another Variant type, such as a
    // wider integer, still matches.
    EXPECT_EQ(to->GetByName(c.member).ToDisplayString(), c.want.ToDisplayString());
  }

  // An unset value is assigned even when the other donor's is unset too: the survivor changes.
  auto from = Donor::Create();
  auto to = Donor::Create();
  from->SetByName("Title", com::Variant(""));
  to->SetByName("Title", com::Variant(""));
  // Setting the title has already marked the donor as changed. The flag is cleared so that only
  // the merge can set it again.
  to->SetIsDirty(false);
  DonorManage::MergeDonorAttributes(*from, *to);
  EXPECT_TRUE(to->IsDirty());
}

// Rows as an import or an older program leaves them, with NULL in the columns the survivor
// lacks: the merged survivor's row is what a query over both rows, written from the rules, says
// it should be (accented and quoted texts, a leap day, a check box's answer left alone).
TEST_F(DeleteMergeTest, AMergeOfRowsWithEmptyColumnsFillsTheSurvivorAsAQueryOfBothRowsSays) {
  app->services->customFields->definitions = {{3, 1}, {4, 6}};
  // Saved first so that it gets id 1. A grant writer key of 1 then points at a real donor and must
  // be kept, unlike a status or source of 1, which counts as unset.
  auto writer = SavedDonor("Wyn", "Writer");  // donor 1, the survivor's grant writer, who stays
  ASSERT_EQ(writer->Id(), 1);
  auto from = SavedDonor("", "Away");
  auto to = SavedDonor("", "Stay");
  const std::string f = N(from->Id()), t = N(to->Id());
  Sql("UPDATE donor_donors SET fName = 'Zo\xC3\xAB', Title = 'Dr.', [gender] = 'Female', maritalStatus = 'Married', "
      "BestWayToContact = 'Email', doNotMail = 2, doNotCall = 2, memberSince = #2/29/2024#, renewalDate = #3/1/2025#, "
      "FKstatus = 7, FKsource = 0, FKGrantManager = 5, FKGrantWriter = 6, Custom150 = 2.5, Custom3 = 'O''Brien', "
      "Custom4 = 'True', Nickname = 'Z' WHERE id = " + f);
  // NULL, blanks, padded words and low keys are mixed to reach the separate rules. Three fields
  // hold real values that must stay although the other row offers its own: doNotCall 1, the
  // renewal date and the nickname.
  Sql("UPDATE donor_donors SET fName = NULL, Title = '  ', [gender] = NULL, maritalStatus = ' Unknown ', "
      "BestWayToContact = 'No Preference', doNotMail = NULL, doNotCall = 1, memberSince = NULL, renewalDate = #1/5/2025#, "
      "FKstatus = NULL, FKsource = 1, FKGrantManager = NULL, FKGrantWriter = 1, Custom150 = NULL, Custom3 = NULL, "
      "Custom4 = NULL, Nickname = 'Stays' WHERE id = " + t);
  // The merge rules written a second time, as SQL over both rows, with t the survivor and f the
  // leaving donor. Nz turns NULL into the type's empty value before the test. For example,
  // FKstatus NULL becomes 0, which is at most 1, so 7 is taken; FKGrantWriter 1 is above 0, so it
  // stays.
  const std::string pick =
      "IIF(Trim(Nz(t.fName, '')) = '', f.fName, t.fName), IIF(Trim(Nz(t.Title, '')) = '', f.Title, t.Title), "
      "IIF(Trim(Nz(t.[gender], '')) = 'Unknown', f.[gender], Nz(t.[gender], '')), "
      "IIF(Trim(Nz(t.maritalStatus, '')) = 'Unknown', f.maritalStatus, t.maritalStatus), "
      "IIF(Trim(Nz(t.BestWayToContact, '')) = 'No Preference', f.BestWayToContact, t.BestWayToContact), "
      "IIF(Nz(t.doNotMail, 0) = 0, f.doNotMail, t.doNotMail), IIF(Nz(t.doNotCall, 0) = 0, f.doNotCall, t.doNotCall), "
      "IIF(t.memberSince IS NULL, f.memberSince, t.memberSince), IIF(t.renewalDate IS NULL, f.renewalDate, t.renewalDate), "
      "IIF(Nz(t.FKstatus, 0) <= 1, f.FKstatus, t.FKstatus), IIF(Nz(t.FKsource, 0) <= 1, f.FKsource, t.FKsource), "
      "IIF(Nz(t.FKGrantManager, 0) <= 0, f.FKGrantManager, t.FKGrantManager), "
      "IIF(Nz(t.FKGrantWriter, 0) <= 0, f.FKGrantWriter, t.FKGrantWriter), "
      "IIF(Nz(t.Custom150, 0) = 0, f.Custom150, t.Custom150), IIF(Trim(Nz(t.Custom3, '')) = '', f.Custom3, t.Custom3), "
      "Nz(t.Custom4, ''), IIF(Trim(Nz(t.Nickname, '')) = '', f.Nickname, t.Nickname)";
  // Must list the same seventeen columns in the same order as `pick`, because the two results are
  // compared by position.
  const std::string columns =
      "fName, Title, [gender], maritalStatus, BestWayToContact, doNotMail, doNotCall, memberSince, renewalDate, FKstatus, "
      "FKsource, FKGrantManager, FKGrantWriter, Custom150, Custom3, Nz(Custom4, ''), Nickname";
  // Returns the fields of the first record as display texts and closes the recordset before
  // returning, so none is left open on the tables when the merge begins.
  auto row = [&](const std::string& select, const std::string& tables) {
    std::vector<std::string> out;
    com::Variant rs = doc->Execute("SELECT " + select + " FROM " + tables);
    const com::Variant fields = com::Get(rs, "Fields");
    for (std::int32_t i = 0; i < com::Get(fields, "Count").ToInt32(); ++i)
      out.push_back(com::Get(com::Call(fields, "Item", i), "Value").ToDisplayString());
    com::Call(rs, "Close");
    return out;
  };
  // Read before the merge, as the query needs both rows and the merge removes one of them.
  const auto want = row(pick, "donor_donors AS t, donor_donors AS f WHERE t.id = " + t + " AND f.id = " + f);
  com::Variant text;
  ASSERT_TRUE(manage->MergeDonors(com::Variant(from->Id()), com::Variant(to->Id()), com::Variant(true), text).ToBool())
      << LastError();
  EXPECT_EQ(row(columns, "donor_donors WHERE id = " + t), want);
  ASSERT_EQ(want.size(), 17u);
  // Checks fixed values in the expected row, so that a query and a merge that are wrong in the
  // same way do not pass unnoticed.
  EXPECT_EQ(want[0], "Zo\xC3\xAB");  // the query itself: the survivor's empty first name is filled
  EXPECT_EQ(want[2], "");            // a NULL gender is no "Unknown"
  EXPECT_EQ(want[16], "Stays");
}

// The picture comes over only to a survivor that has none, and only when the other donor has one.
TEST_F(DeleteMergeTest, AFieldMergeTakesThePictureOnlyWhereTheSurvivorHasNone) {
  auto file = [&](const std::string& name) {
    const std::string path = (dir / name).string();
    // The temporary stream is destroyed at the end of the statement, which closes the file, so it
    // is complete before a donor is given its path.
    std::ofstream(path) << "picture";
    return path;
  };
  const std::string jpg = file("from.jpg"), png = file("own.png");
  struct Case {
    const char* name;
    std::string from, survivor, want;
  } cases[] = {
      {"only the merged-away donor has one", jpg, "", jpg},
      {"both have one", jpg, png, png},
      {"neither has one", "", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto from = SavedDonor("Pia", "From");
    auto to = SavedDonor("Pia", "To");
    // An empty path stands for no picture, and SetPicture is then not called at all.
    if (!c.from.empty()) from->SetPicture(c.from);
    if (!c.survivor.empty()) to->SetPicture(c.survivor);
    DonorManage::MergeDonorAttributes(*from, *to);
    if (c.want.empty()) {
      // A type of -1 means the donor has no picture. The two files differ in name and extension,
      // so in the case with two pictures the path tells whose was kept.
      EXPECT_EQ(to->PictureType(), -1);
    } else {
      EXPECT_NE(to->PictureType(), -1);
      EXPECT_EQ(to->GetPicture(com::Missing(), com::Missing()), c.want);
    }
  }
}

// Without the definitions the merge stops where the custom text fields come: what came
// before is merged, nothing after, and the failure is reported and handed on.
TEST_F(DeleteMergeTest, AFieldMergeWithoutTheDefinitionsStopsAtTheCustomFields) {
  app->services->customFields->definitionsFail = true;
  auto from = Donor::Create();
  auto to = Donor::Create();
  // The first element spells out std::pair and so fixes the list's type; the plain braces after it
  // are converted to that type.
  for (const auto& [member, value] : {std::pair{"FName", com::Variant("Ann")}, {"AssignedTo", com::Variant(4)},
                                      {"Custom52", com::Variant(com::Date{45000})}, {"Facebook", com::Variant("ann")}})
    from->SetByName(member, value);
  for (const char* member : {"FName", "Facebook"}) to->SetByName(member, com::Variant(""));
  // The survivor's fields are all put in their unset state, so each would be taken over if the
  // merge reached it.
  to->SetByName("AssignedTo", com::Variant(0));
  to->SetByName("Custom52", com::Variant(com::Date{0}));
  app->shell->errors.clear();
  EXPECT_THROW(DonorManage::MergeDonorAttributes(*from, *to), com::ComError);
  // The four fields mark the stopping point: the first name and AssignedTo come before the
  // definitions are needed, while Custom52 and Facebook come after and keep their unset values. A
  // caller that catches the error therefore holds a partly merged donor.
  EXPECT_EQ(to->GetByName("FName").ToString(), "Ann");
  EXPECT_EQ(to->GetByName("AssignedTo").ToInt32(), 4);
  EXPECT_EQ(to->GetByName("Custom52").ToDate().days, 0);
  EXPECT_EQ(to->GetByName("Facebook").ToString(), "");
  ASSERT_EQ(app->shell->errors.size(), 1u);
  EXPECT_EQ(app->shell->errors[0].message, "DonorManage:MergeDonorAttributes:The field definitions could not be read.");
  EXPECT_EQ(app->shell->errors[0].code, 1717);
}

// The bodies of these two tests come from the fixture. They run a delete and a merge with the
// neighbouring modules' tables absent, so the steps for those tables must be passed over and not
// fail.
TEST_F(DeleteMergeTest, ADeleteWorksWithoutTheGrantsActionsAndMembershipsTables) { DeleteWithoutNeighbourModules(); }
TEST_F(DeleteMergeTest, AMergeWorksWithoutTheGrantsActionsAndMembershipsTables) { MergeWithoutNeighbourModules(); }

}  // namespace
}  // namespace donors::writetest
