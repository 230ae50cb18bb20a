// The add-in's entry objects: the definition against the dispatch table (27 keys, all to the
// Handler object), the objects and dialogs it declares, each handler object made once, keys
// outside the table ignored, the services object's members kept (and the one the engine makes
// when the workflow object comes first), the dialog factory's keys, and
// the members of the verb and handler objects in the order of their interfaces.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "addin/DialogControllers.h"
#include "addin/DonorHandler.h"
#include "addin/MailingHandler.h"
#include "addin/SettingHandler.h"
#include "addin/Workflow.h"
#include "addin/Volunteers.h"
#include "com/error.h"
#include "kit/Common.h"
#include "module_fixture.h"
#include "volunteers/Services.h"
#include "xml/document.h"
#include "xml/node.h"
#include "xml/node_list.h"

namespace volunteers::testing {
namespace {

using namespace volunteers::addin;
using Dispatch = AddinDb;

com::ComPtr<xml::Document> Definition() {
  auto doc = com::MakeObject<xml::Document>();
  doc->put_async(false);
  EXPECT_TRUE(doc->Load(BV_VOLUNTEERS_DEFINITION));
  return doc;
}

TEST_F(Dispatch, TheDefinitionRoutesExactlyTheTablesKeysAndDeclaresEveryDialogOfTheFactory) {
  const auto doc = Definition();
  std::vector<std::string> routed, table;
  for (const auto& h : doc->SelectNodes("/qvml/module/handlers/handler")->Nodes()) {
    EXPECT_EQ(h->Attribute("object").value_or(""), "Handler");
    routed.push_back(h->Attribute("id").value_or(""));
  }
  for (const HostEventRoute& r : HostEventRoutes()) table.emplace_back(r.key);
  EXPECT_EQ(routed, table);
  EXPECT_EQ(table.size(), 27u);
  std::map<std::string, std::string> objects;
  for (const auto& o : doc->SelectNodes("/qvml/module/objects/object")->Nodes())
    objects[o->Attribute("id").value_or("")] = o->text();
  EXPECT_EQ(objects, (std::map<std::string, std::string>{{"Volunteers", "BVVolunteers.Volunteers"},
                                                         {"Handler", "BVVolunteers.Handler"},
                                                         {"Workflow", "BVVolunteers.Workflow"},
                                                         {"PageVerbs", "BVVolunteers.PageVerbs"}}));
  EXPECT_EQ(doc->SelectSingleNode("/qvml/@id")->text(), "volunteer");
  EXPECT_EQ(doc->SelectSingleNode("/qvml/module/configuration/schema")->text(), "1");
  std::set<std::string> dialogs;
  for (const auto& d : doc->SelectNodes("/qvml/module/dialogs/dialog")->Nodes()) dialogs.insert(d->Attribute("id").value_or(""));
  for (const events::kit::DialogDefinition* d : VolunteerDialogDefinitions())
    if (std::string(d->key) != "rescreenprofile") EXPECT_TRUE(dialogs.count(d->key)) << d->key;
  EXPECT_TRUE(dialogs.count("screenprofileinline") && dialogs.count("progressbar"));
  // The engine takes ids, never paths: the rescreen page is a dialog of its own.
  EXPECT_TRUE(dialogs.count("dialog-rescreen-profile"));
}

TEST_F(Dispatch, EachKeyMakesItsHandlerOnceAndKeysOutsideTheTableAreIgnored) {
  std::map<HandlerKind, int> keys;
  for (const HostEventRoute& r : HostEventRoutes()) ++keys[r.handler];
  EXPECT_EQ(keys, (std::map<HandlerKind, int>{{HandlerKind::Donor, 8}, {HandlerKind::Report, 3},
                                              {HandlerKind::SmartList, 5}, {HandlerKind::Mailing, 2},
                                              {HandlerKind::Setting, 1}, {HandlerKind::General, 7},
                                              {HandlerKind::Security, 1}}));
  Fire("application-signout");
  const auto general = handler->Made(HandlerKind::General);
  ASSERT_TRUE(general);
  Fire("homepage-init");
  EXPECT_EQ(handler->Made(HandlerKind::General), general);
  // The same donor handler serves the confirmation and the delete that follows.
  Fire("donor-detailspage-detailsections");
  const auto donor = handler->Made(HandlerKind::Donor);
  ASSERT_TRUE(donor);
  Fire("donor-detailspage-relationshipsections");
  EXPECT_EQ(handler->Made(HandlerKind::Donor), donor);
  for (const char* key : {"widgets-load", "Application-Signin", "Reports-Categories", "attribute-delete"}) Fire(key);
  EXPECT_FALSE(handler->Made(HandlerKind::Report)) << "a key in another case is outside the table";
  EXPECT_TRUE(unexpected.empty() && userErrors.empty());
}

TEST_F(Dispatch, TheServicesObjectKeepsItsMembersAndStoresItselfOnce) {
  auto own = com::MakeObject<Volunteers>();
  Variant appRef(app.get());
  own->OnInitialize(appRef);
  for (const char* member : {"VolunteerManage", "JobManage", "AssignmentManage", "ListManage", "HourManage", "Dialogs", "Utils"})
    EXPECT_EQ(com::Get(Variant(own.get()), member).RawDispatch(), com::Get(Variant(own.get()), member).RawDispatch()) << member;
  // The fixture's services were asked for before: the add-in keeps the first it stored.
  auto second = com::MakeObject<Volunteers>();
  second->OnInitialize(appRef);
  EXPECT_EQ(volunteers::GetVolunteersServices().RawDispatch(), static_cast<com::IDispatch*>(own.get()));
}

// The workflow object initialised before the engine has made the services object: asking the
// engine for it makes it there, its own initialisation stores it, and from then on the add-in's
// reference and the engine's object are the same one.
TEST_F(Dispatch, AWorkflowInitialisedFirstHasTheEngineMakeTheServicesObjectItKeeps) {
  events::kit::ResetForTesting();  // nothing stored yet: the add-in's first object
  Variant appRef(app.get());
  com::ComPtr<Volunteers> made;
  int requests = 0;
  app->Child("Modules")->Child("volunteer")->On("Objects", [&](std::span<Variant> a) {
    EXPECT_EQ(a[0].Deref().ToString(), "Volunteers");
    ++requests;
    if (!made) {  // the engine makes its one object on the first request and initialises it
      made = com::MakeObject<Volunteers>();
      made->OnInitialize(appRef);
    }
    return Variant(static_cast<com::IDispatch*>(made.get()));
  });
  auto flow = com::MakeObject<Workflow>();
  flow->OnInitialize(appRef);
  ASSERT_TRUE(made);
  EXPECT_EQ(requests, 1);
  EXPECT_EQ(volunteers::GetVolunteersServices().RawDispatch(), static_cast<com::IDispatch*>(made.get()));
  EXPECT_EQ(requests, 1) << "the stored object answers without the engine";
  EXPECT_EQ(com::Call(app->Child("Modules")->Child("volunteer"), "Objects", "Volunteers").RawDispatch(),
            static_cast<com::IDispatch*>(made.get()));
}

TEST_F(Dispatch, TheVerbAndHandlerObjectsOfferTheirMembersInInterfaceOrder) {
  const auto names = [](const com::Object& o) {
    std::vector<std::string> n;
    for (const com::Member& m : o.Table().members()) n.push_back(m.name);
    return n;
  };
  using V = std::vector<std::string>;
  EXPECT_EQ(names(*com::MakeObject<WorkflowVolunteer>()),
            (V{"HasProfile", "CreateProfile", "EditProfile", "ViewProfile", "DeleteProfile", "ScreenProfile",
               "ReScreenProfile", "ActivateProfile", "AssignJob", "FindProfile", "FindVolunteer", "ManageVolunteers",
               "ShowSummaryReport", "ShowHourReport", "CreateVolunteersBySkillList"}));
  EXPECT_EQ(names(*com::MakeObject<WorkflowJob>()),
            (V{"EditJob", "CreateJob", "ViewJob", "NewJob", "ManageJobs", "DeleteJob", "FindJob", "ActivateJob",
               "ReOpenJob", "AssignVolunteer", "ShowSummaryReport", "ShowHourReport"}));
  EXPECT_EQ(names(*com::MakeObject<WorkflowAssignment>()),
            (V{"CreateAssignment", "AssignmentAction", "CompleteAssignment", "EditAssignment", "DeleteAssignment"}));
  EXPECT_EQ(names(*com::MakeObject<DonorHandler>()),
            (V{"EventHandler", "RenderDonorDetailsPageSummarySections", "RenderDonorDetailsPageDetailSections",
               "RenderDonorDetailsPageRelationshipSections", "DeleteDonorValidationConfirmation", "DeleteDonor",
               "DeleteDonorListConfirmation", "DeleteDonorList"}));
  EXPECT_EQ(names(*com::MakeObject<SettingHandler>()), (V{"EventHandler", "AddSettings"}));
  EXPECT_EQ(names(*com::MakeObject<MailingHandler>()), (V{"EventHandler", "LoadMailingFields", "MailingInfoInit"}));
}

TEST_F(Dispatch, TheDialogFactoryTakesKeysInAnyCaseWithOuterBlanksAndRefusesOthers) {
  auto factory = com::MakeObject<addin::Dialogs>();
  Variant key(" AddJob  ");
  const Variant dialog = factory->NewDialog(key);
  ASSERT_TRUE(dialog.IsObject() && !dialog.IsNothing());
  EXPECT_EQ(dynamic_cast<events::kit::AddinDialog*>(dialog.RawDispatch())->Definition().className, std::string("AddJobDialog"));
  Variant matchup("matchup");
  EXPECT_NE(factory->NewDialog(matchup).RawDispatch(), factory->NewDialog(matchup).RawDispatch());
  for (const events::kit::DialogDefinition* d : VolunteerDialogDefinitions()) {
    Variant k(d->key);
    EXPECT_TRUE(factory->NewDialog(k).IsObject()) << d->key;
  }
  Variant progress("ProgressBar");
  EXPECT_TRUE(factory->NewDialog(progress).IsObject());
  for (const char* bad : {"add job", "", "cache/1033/volunteers/dialog-rescreen-profile", "protectedpassword"}) {
    unexpected.clear();
    Variant k(bad);
    EXPECT_FALSE(factory->NewDialog(k).IsObject()) << bad;
    EXPECT_EQ(unexpected, std::vector<std::string>{kNoDialogKey}) << bad;
  }
}

}  // namespace
}  // namespace volunteers::testing
