// The donor's related collections and groups, loaded on first use, and its picture: chosen,
// reduced to a thumbnail, stored, and handed out as a file in the private temporary folder.
#include <gtest/gtest.h>

#include <Magick++.h>

#include <filesystem>

#include "com/error.h"
#include "com/late.h"
#include "fixture.h"

namespace donors::testing {
namespace {

using com::Variant;

// Reads a donor's related collections and picture through the late-bound member table and the
// record's own methods, then checks the results, the logged manager calls and the errors reported
// to the shell. Collections are fetched by donor id on first read and kept on the record, so the
// id has to be set before a collection is read. A picture goes from a drawn file through
// SetPicture, where it is pending, to SavePicture, and is read back through a second record. The
// call log and the error list are shared, so cases that count entries clear them first.
class DonorRelatedTest : public HostFixture {
 protected:
  // The id is put through the member table as a late-bound caller would. No donor row is inserted:
  // the managers are only asked with this number.
  com::ComPtr<Donor> WithId(std::int32_t id) {
    auto d = Donor::Create();
    com::Put(d, "id", id);
    return d;
  }
  // Returned by reference so that a test can clear the log between cases. An entry is the
  // manager's member with the donor id, such as "GetAddresses(5)".
  std::vector<std::string>& Calls() { return donormodules::Managers().calls; }
};

TEST_F(DonorRelatedTest, ContactCollectionsLoadOnceEach) {
  auto d = WithId(5);
  // Asked before the first read on purpose: the flag must answer without loading, otherwise the
  // call list at the end would differ.
  EXPECT_FALSE(com::Get(d, "AddressesLoaded").ToBool());
  Variant first = com::Get(d, "Addresses"), second = com::Get(d, "Addresses");
  EXPECT_EQ(first.RawDispatch(), second.RawDispatch());
  EXPECT_TRUE(com::Get(d, "AddressesLoaded").ToBool());
  // Loading the addresses must not pull in the phones; each collection has its own flag and its
  // own fetch.
  EXPECT_FALSE(com::Get(d, "PhonesLoaded").ToBool());
  com::Get(d, "Phones");
  com::Get(d, "EmailAddresses");
  com::Get(d, "Relationships");
  com::Get(d, "Relationships");
  EXPECT_TRUE(com::Get(d, "RelationshipsLoaded").ToBool());
  // The exact list proves three things: the calls come in the order of the first reads, the second
  // reads of Addresses and Relationships add nothing, and asking the Loaded flags adds nothing
  // either.
  EXPECT_EQ(Calls(), (std::vector<std::string>{"GetAddresses(5)", "GetPhones(5)", "GetEmails(5)", "GetRelationships(5)"}));
}

// A manager that hands back no list leaves the cache empty: the collection does not count as
// loaded (so a save leaves it alone) and the next read asks again.
TEST_F(DonorRelatedTest, ACollectionTheManagerDidNotGiveIsNotLoaded) {
  const struct {
    const char* member;
    const char* loaded;
    const char* managerMember;
  } cases[] = {{"Addresses", "AddressesLoaded", "GetAddresses"},
               {"Phones", "PhonesLoaded", "GetPhones"},
               {"EmailAddresses", "EmailAddressesLoaded", "GetEmails"},
               {"Relationships", "RelationshipsLoaded", "GetRelationships"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.member);
    Calls().clear();
    // The named manager member answers with no list until this is cleared; the other collections
    // are unaffected.
    donormodules::Managers().answerNothing = {c.managerMember};
    auto d = WithId(5);
    EXPECT_TRUE(com::Get(d, c.member).IsNothing());
    EXPECT_FALSE(com::Get(d, c.loaded).ToBool());
    // The same record is kept while the manager starts to answer again, so the next read can only
    // succeed if the empty answer was not cached.
    donormodules::Managers().answerNothing.clear();
    EXPECT_TRUE(com::Get(d, c.member).IsObject());
    EXPECT_FALSE(com::Get(d, c.member).IsNothing());
    EXPECT_TRUE(com::Get(d, c.loaded).ToBool());
    // Three reads but two calls: the first got nothing, the second loaded the list, and the third
    // was served from the record.
    EXPECT_EQ(Calls(), (std::vector<std::string>{std::string(c.managerMember) + "(5)", std::string(c.managerMember) + "(5)"}));
  }
}

TEST_F(DonorRelatedTest, GroupMembershipChangesOnlyThroughTheDonor) {
  donormodules::Managers().storedGroups[5] = {3, 7};
  auto d = WithId(5);
  // Adding to groups that are not loaded yet loads the stored ones first, so the count below is 3
  // (3, 7 and 9) and not 1.
  d->AddToGroup(Variant(9));
  EXPECT_TRUE(d->GroupsLoaded());
  EXPECT_EQ(com::Get(d->LoadedGroups(), "Count").ToInt32(), 3);
  // The Groups member hands out a copy. Removing key 7 from it leaves the record's own three
  // groups alone, so a caller cannot change membership behind the donor's back.
  Variant copy = com::Get(d, "Groups");
  com::Call(copy, "RemoveByKey", 7);
  EXPECT_EQ(com::Get(d->LoadedGroups(), "Count").ToInt32(), 3);
  Variant again = com::Get(d, "Groups");
  EXPECT_NE(again.RawDispatch(), copy.RawDispatch());
  EXPECT_EQ(com::Get(again, "Count").ToInt32(), 3);
  // Through the donor the removal reaches the record's own list: 3, 7 and 9 become 3 and 9.
  com::Call(d, "RemoveFromGroup", 7);
  EXPECT_EQ(com::Get(d->LoadedGroups(), "Count").ToInt32(), 2);
  EXPECT_THROW(d->AddToGroup(Variant(3)), com::ComError);  // already a member: the duplicate-key error
  // Only 0 takes the donor out of every group; 0.3 names a group (none has that key).
  EXPECT_THROW(com::Call(d, "RemoveFromGroup", 0.3), com::ComError);
  EXPECT_EQ(com::Get(d->LoadedGroups(), "Count").ToInt32(), 2);
  // Leaving the key out works like 0 and empties the list, from 2 to 0.
  com::Call(d, "RemoveFromGroup");
  EXPECT_EQ(com::Get(d->LoadedGroups(), "Count").ToInt32(), 0);
  // All the adding, removing and copying above worked on one fetch; a second one would have
  // brought back the stored 3 and 7.
  EXPECT_EQ(std::count(Calls().begin(), Calls().end(), "GetGroups(5)"), 1);
  // LoadedGroups only looks: on a donor whose groups were never used it gives Nothing and does not
  // start a load.
  auto untouched = WithId(6);
  EXPECT_FALSE(untouched->GroupsLoaded());
  EXPECT_TRUE(untouched->LoadedGroups().IsNothing());
}

// The ordering text follows the handler's documentType: for Grants, 1 gives a CASE expression and
// 0 the IIf form of the same rule. The comparison is exact, so the leading space in the
// Memberships ordering counts.
TEST_F(DonorRelatedTest, OtherModulesAreAskedWithTheirOrderings) {
  struct Case {
    std::int32_t documentType;
    const char* member;
    donormodules::ModuleServices* module;
    const char* order;
  };
  const Case cases[] = {
      {1, "Grants", app->grants.get(),
       "CASE WHEN donor_list_grant_statuses.StatusType < 3 THEN donor_grants.dueDate ELSE CASE WHEN "
       "IsDate(donor_grants.responseDate)=0 THEN donor_grants.dueDate ELSE donor_grants.responseDate END END DESC"},
      {0, "Grants", app->grants.get(),
       "IIf( donor_list_grant_statuses.StatusType < 3, donor_grants.dueDate, IIf( IsDate(donor_grants.responseDate)=0, "
       "donor_grants.dueDate, donor_grants.responseDate)) DESC"},
      {0, "Memberships", app->memberships.get(), " donor_memberships.StartDate DESC"},
      {0, "RecurringDonationProfiles", app->donation.get(), "Status DESC, StartDate ASC"},
  };
  for (const auto& c : cases) {
    handler->documentType = c.documentType;
    // A new donor per case, since a list already held by the record would be returned without a
    // new search.
    auto d = WithId(12);
    Variant first = com::Get(d, c.member), second = com::Get(d, c.member);
    EXPECT_EQ(first.RawDispatch(), second.RawDispatch());
    ASSERT_FALSE(c.module->search->searches.empty());
    // The searches pile up in the module across cases and Grants is used twice, so the last entry
    // is the one this case caused.
    auto& criteria = c.module->search->searches.back();
    EXPECT_EQ(criteria->customOrderBy.ToString(), c.order) << c.member;
    EXPECT_EQ(criteria->fkDonorId.ToInt32(), 12);
  }
  app->modules->Register("Grants", nullptr);  // a module that is not there: the error reaches the caller
  // Again a fresh donor: it holds no grants yet, so the read has to go to the module.
  auto d = WithId(12);
  EXPECT_THROW(com::Get(d, "Grants"), com::ComError);
}

// Adds a database, and helpers that draw real image files in the test's folder and measure them,
// so that sizes are checked on decoded pictures and not on what the record reports.
class DonorPictureTest : public HostFixture {
 protected:
  void SetUp() override {
    // The static makes the library start once per process, before the first image is used.
    // InitializeMagick returns nothing, so the comma expression supplies the value to store.
    static bool initialised = (Magick::InitializeMagick(nullptr), true);
    (void)initialised;
    HostFixture::SetUp();
    OpenJet();
  }
  // Magick takes the file format from the extension in the name, so "x.gif" is really written as a
  // GIF.
  std::string Draw(const std::string& name, int width, int height) {
    Magick::Image image(Magick::Geometry(width, height), Magick::Color("blue"));
    const std::string path = (dir / name).string();
    image.write(path);
    return path;
  }
  // Decodes the file, so a file that is not a readable picture throws here and fails the test.
  static std::pair<std::size_t, std::size_t> SizeOf(const std::string& path) {
    Magick::Image image(path);
    return {image.columns(), image.rows()};
  }
};

TEST_F(DonorPictureTest, ALargePictureIsStoredAsItsThumbnailAndReadBack) {
  const std::int32_t id = InsertDonor({{"[display]", "'Ann'"}, {"[profile]", "0"}});
  auto d = AsDonor(manage->GetDonor(id, com::Missing()));
  d->SetPicture(Draw("big.png", 300, 200));
  EXPECT_EQ(com::Get(d, "PictureExtension").ToString(), "png");
  // Choosing a picture does not mark the record changed; the picture is stored by its own
  // SavePicture call.
  EXPECT_FALSE(d->IsDirty());
  d->SavePicture();
  auto loaded = AsDonor(manage->GetDonor(id, Variant(true)));
  EXPECT_FALSE(loaded->PictureBytes().empty());
  EXPECT_EQ(com::Get(loaded, "PictureType").ToInt32(), 3);
  // Without a path GetPicture picks the file itself: a name starting with "BVD", with the stored
  // extension, in the temporary folder.
  const std::string path = loaded->GetPicture(com::Missing(), com::Missing());
  EXPECT_EQ(std::filesystem::path(path).filename().string().rfind("BVD", 0), 0u);
  EXPECT_EQ(std::filesystem::path(path).extension(), ".png");
  EXPECT_EQ((std::filesystem::status(std::filesystem::path(path).parent_path()).permissions() &
             std::filesystem::perms::others_all), std::filesystem::perms::none);  // the user's own folder
  EXPECT_EQ(SizeOf(path).first, 100u);
  const std::string small = (dir / "small.png").string();
  // With a path and a size the picture is written to that path, here scaled from the stored 100
  // pixels down to 50, and the same path is returned.
  EXPECT_EQ(loaded->GetPicture(Variant(small), Variant(50)), small);
  EXPECT_EQ(SizeOf(small).first, 50u);
}

// The edge of the stored size: a picture up to 100 pixels each way is taken as chosen, one a
// pixel wider or taller becomes its thumbnail (its longer side 100), of the chosen type and with
// the extension as the file's name writes it.
TEST_F(DonorPictureTest, OnlyAPictureBeyondAHundredPixelsBecomesItsThumbnail) {
  const struct {
    const char* name;
    int width, height;
    // Whether the pending picture is a new file instead of the chosen one.
    bool thumbnail;
    std::size_t longer;  // the pending picture's longer side
    const char* extension;
    // The expected PictureType: 3 for png, 0 for gif, 1 for jpg; the case of the extension does
    // not matter.
    std::int32_t type;
  } cases[] = {
      {"square.png", 100, 100, false, 100, "png", 3},
      {"wide.png", 101, 40, true, 100, "png", 3},
      {"tall.gif", 40, 101, true, 100, "gif", 0},
      {"CAPITALS.JPG", 300, 200, true, 100, "JPG", 1},
  };
  const std::int32_t id = InsertDonor({{"[display]", "'Ann'"}, {"[profile]", "0"}});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto d = AsDonor(manage->GetDonor(id, com::Missing()));
    const std::string chosen = Draw(c.name, c.width, c.height);
    d->SetPicture(chosen);
    ASSERT_TRUE(d->PicturePending());
    // Must come before SavePicture: while the choice is pending, GetPicture answers with the
    // pending file itself.
    const std::string pending = d->GetPicture(com::Missing(), com::Missing());
    EXPECT_EQ(pending != chosen, c.thumbnail);
    const auto [w, h] = SizeOf(pending);
    // The limit holds for either side: 101 x 40 is reduced by its width and 40 x 101 by its
    // height, and both end with 100 as the longer side.
    EXPECT_EQ(std::max(w, h), c.longer);
    EXPECT_EQ(com::Get(d, "PictureExtension").ToString(), c.extension);
    EXPECT_EQ(com::Get(d, "PictureType").ToInt32(), c.type);
    d->SavePicture();
    EXPECT_EQ(Scalar("SELECT PictureExt FROM donor_donors WHERE id = " + std::to_string(id)).ToDisplayString(), c.extension);
    // Read back, the stored bytes are a picture of that size again.
    auto loaded = AsDonor(manage->GetDonor(id, Variant(true)));
    const auto [sw, sh] = SizeOf(loaded->GetPicture(com::Missing(), com::Missing()));
    EXPECT_EQ(std::max(sw, sh), c.longer);
  }
}

TEST_F(DonorPictureTest, SmallPicturesAreKeptAndRemovalShowsThePlaceholder) {
  const std::int32_t id = InsertDonor({{"[display]", "'Ann'"}, {"[profile]", "1"}});
  auto d = AsDonor(manage->GetDonor(id, com::Missing()));
  const std::string file = Draw("small.gif", 80, 60);
  com::Call(d, "SetPicture", file);
  EXPECT_EQ(d->GetPicture(com::Missing(), com::Missing()), file);  // pending: the chosen file
  d->SavePicture();
  // An empty path removes the picture. The record shows this at once, with type -1 and the
  // placeholder for profile 1, while the stored row changes only with the next SavePicture.
  d->SetPicture("");
  EXPECT_EQ(com::Get(d, "PictureType").ToInt32(), -1);
  EXPECT_EQ(d->GetPicture(com::Missing(), com::Missing()), "gif/organization.bmp");
  d->SavePicture();
  EXPECT_EQ(Scalar("SELECT PictureExt FROM donor_donors WHERE id = " + std::to_string(id)).ToDisplayString(), "");
  EXPECT_EQ(com::Get(d, "PictureDimension").ToInt32(), 100);
}

// A donor without a stored picture is shown by its profile's placeholder; profiles other than
// 0, 1 and 3, and a Null one, have none.
TEST_F(DonorPictureTest, WithoutAPictureEachProfileHasItsPlaceholder) {
  // The profile is pasted into the INSERT as SQL text, so "NULL" stores a real Null.
  const std::pair<const char*, const char*> cases[] = {{"0", "gif/individual.bmp"},
                                                       {"1", "gif/organization.bmp"},
                                                       {"3", "gif/household.bmp"},
                                                       {"2", ""},
                                                       {"NULL", ""}};
  for (const auto& [profile, placeholder] : cases) {
    const std::int32_t id = InsertDonor({{"[display]", "'Ann'"}, {"[profile]", profile}});
    auto d = AsDonor(manage->GetDonor(id, com::Missing()));
    EXPECT_EQ(d->GetPicture(com::Missing(), com::Missing()), placeholder) << profile;
    // Even with a target path and size the placeholder's own path is returned, and no file is
    // written at the target.
    EXPECT_EQ(d->GetPicture(Variant((dir / "none.png").string()), Variant(50)), placeholder) << profile;
    EXPECT_FALSE(std::filesystem::exists(dir / "none.png")) << profile;
  }
  // Having no picture, or no placeholder, is an ordinary state and reports nothing.
  EXPECT_TRUE(app->shell->errors.empty()) << LastError();
}

// At the stored size the picture is written where asked and left as it is.
TEST_F(DonorPictureTest, AtTheStoredSizeThePictureIsWrittenUnscaled) {
  const std::int32_t id = InsertDonor({{"[display]", "'Ann'"}, {"[profile]", "0"}});
  auto d = AsDonor(manage->GetDonor(id, com::Missing()));
  d->SetPicture(Draw("small.png", 80, 60));
  d->SavePicture();
  auto loaded = AsDonor(manage->GetDonor(id, com::Missing()));
  const std::string path = (dir / "shown.png").string();
  // The 100 is the limit for the longer side, not a size to fill: 80 x 60 already fits and is not
  // enlarged.
  EXPECT_EQ(loaded->GetPicture(Variant(path), Variant(100)), path);
  EXPECT_EQ(SizeOf(path), (std::pair<std::size_t, std::size_t>{80, 60}));
}

// The core's picture utility when it can read a large picture but not reduce it.
class UnshrinkablePictures : public com::Object {
 public:
  // Describes whatever path it is given as a valid 300 x 300 picture, which is over the limit of
  // 100 and so forces a thumbnail.
  struct Info : com::Object {
    const com::DispatchTable& Table() const override {
      static const auto table = com::DispatchTable::Build<Info>("PictureInfo")
                                    .Get("Valid", &Info::Valid)
                                    .Get("Width", &Info::Side)
                                    .Get("Height", &Info::Side)
                                    .Done();
      return table;
    }
    bool Valid() const { return true; }
    std::int32_t Side() const { return 300; }
  };
  // Answers 3 for png so that the chosen file passes the type check and the test gets as far as
  // the thumbnail.
  std::int32_t GetPictureTypeFromExtension(const std::string& path) const { return path.ends_with("png") ? 3 : -1; }
  com::ComPtr<Info> GetInfo(const std::string&) const { return com::MakeObject<Info>(); }
  // The reason goes back through the last argument; the donor appends it to its own message after
  // the colon.
  bool CreateThumbnail(const Variant&, Variant&, const Variant&, Variant& reason) {
    reason = Variant("Not enough memory");
    return false;
  }
  // Returns itself, so one object serves both as the utilities and as their Pictures member, and
  // one table holds the members of both.
  com::ComPtr<com::IDispatch> Pictures() { return this; }
  const com::DispatchTable& Table() const override {
    static const auto table = com::DispatchTable::Build<UnshrinkablePictures>("Utils")
                                  .Get("Pictures", &UnshrinkablePictures::Pictures)
                                  .Method("GetPictureTypeFromExtension", &UnshrinkablePictures::GetPictureTypeFromExtension)
                                  .Method("GetInfo", &UnshrinkablePictures::GetInfo)
                                  .Method("CreateThumbnail", &UnshrinkablePictures::CreateThumbnail)
                                  .Done();
    return table;
  }
};

// A picture that cannot be reduced when it is chosen, or scaled when it is shown, is reported
// with the utility's reason; the choice leaves the donor's picture as it was.
TEST_F(DonorPictureTest, APictureThatCannotBeScaledIsReportedWithTheReason) {
  const std::int32_t id = InsertDonor({{"[display]", "'Ann'"}, {"[profile]", "0"}});
  auto d = AsDonor(manage->GetDonor(id, com::Missing()));
  d->SetPicture(Draw("small.png", 80, 60));
  d->SavePicture();
  // The stored picture written to a file the utility cannot take as a picture.
  app->shell->errors.clear();
  // Asking for 50 makes the 80 x 60 picture need scaling, which fails for a .dat file; the result
  // is then an empty path, not an exception.
  EXPECT_EQ(d->GetPicture(Variant((dir / "shown.dat").string()), Variant(50)), "");
  EXPECT_EQ(LastError(), "The picture you selected could not be re-sized: Unknown picture format");
  EXPECT_EQ(app->shell->errors[0].code, 1717);

  // Swapped in only now, because storing small.png and the first failure above need the regular
  // utility.
  handler->utils = com::MakeObject<UnshrinkablePictures>();
  app->shell->errors.clear();
  d->SetPicture(Draw("big.png", 300, 300));
  EXPECT_EQ(LastError(), "The picture you selected could not be loaded: Not enough memory");
  EXPECT_EQ(app->shell->errors[0].code, 1717);
  // The failed choice leaves nothing pending, and the extension is still that of the stored
  // small.png.
  EXPECT_FALSE(d->PicturePending());
  EXPECT_EQ(com::Get(d, "PictureExtension").ToString(), "png");
}

// In a merge the survivor takes the other donor's picture only when it has none of its own.
TEST_F(DonorPictureTest, AMergeGivesThePictureOnlyToASurvivorWithout) {
  struct Case {
    const char* survivorPicture;  // nullptr: none
    const char* fromPicture;
    std::string want;             // the survivor's extension afterwards
  } cases[] = {{nullptr, "face.jpg", "jpg"}, {"own.png", "face.jpg", "png"}, {nullptr, nullptr, ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.want);
    // Inserts a new row per donor and leaves its picture pending, so the merge works on choices
    // that were never saved.
    auto donor = [&](const char* picture) {
      auto d = AsDonor(manage->GetDonor(InsertDonor({{"[display]", "'Ann'"}, {"[profile]", "0"}}), com::Missing()));
      if (picture) d->SetPicture(Draw(picture, 80, 60));
      return d;
    };
    auto to = donor(c.survivorPicture), from = donor(c.fromPicture);
    // The source comes first and the survivor second; swapping them would test the opposite
    // direction.
    DonorManage::MergeDonorAttributes(*from, *to);
    EXPECT_EQ(com::Get(to, "PictureExtension").ToDisplayString(), c.want);
    // When the picture was taken over, both records answer with the same file. In the other cases
    // the expected extension alone decides.
    if (c.fromPicture && !c.survivorPicture)
      EXPECT_EQ(to->GetPicture(com::Missing(), com::Missing()), from->GetPicture(com::Missing(), com::Missing()));
  }
}

TEST_F(DonorPictureTest, WrongTypesAndMissingIdsAreReported) {
  struct Case {
    const char* path;
    std::int32_t id;
    // Chooses the call under test: true reads the picture, false sets it from the path.
    bool get;
    const char* message;
  };
  const Case cases[] = {
      {"photo.jpeg", 1, false, "Trying to save a contact picture of the wrong type"},
      {"", 0, true, "Trying to get a picture for an invalid donor"},
  };
  for (const auto& c : cases) {
    app->shell->errors.clear();
    auto d = Donor::Create();
    com::Put(d, "id", c.id);
    if (c.get)
      d->GetPicture(com::Missing(), com::Missing());
    else
      d->SetPicture(c.path);
    ASSERT_EQ(app->shell->errors.size(), 1u);
    EXPECT_EQ(app->shell->errors[0].message, c.message);
    EXPECT_EQ(app->shell->errors[0].code, 1717);
    EXPECT_FALSE(d->PicturePending());
  }
  auto d = Donor::Create();
  d->SavePicture();  // nothing pending: nothing happens, also with id 0
  // The one error is still the last case's, as the list was not cleared after the loop; the save
  // added none.
  EXPECT_EQ(app->shell->errors.size(), 1u);
  // Choosing works without an id; only saving needs one. The failed save below keeps the choice
  // pending, so it is not lost.
  d->SetPicture(Draw("x.JPG", 10, 10));
  EXPECT_EQ(com::Get(d, "PictureExtension").ToString(), "JPG");
  d->SavePicture();
  EXPECT_EQ(LastError(), "Trying to save a picture for an invalid donor");
  EXPECT_TRUE(d->PicturePending());
}

}  // namespace
}  // namespace donors::testing
