// The donor record: its state at creation, conversions and change marking through the member
// table, the sound-alike keys, the history-entry template, the picture bytes and the class
// extensions attached at creation.
#include <gtest/gtest.h>

#include "com/error.h"
#include "com/late.h"
#include "com/safearray.h"
#include "donors/DonorFields.h"
#include "fixture.h"
#include "testing/slot_order.h"

namespace donors::testing {
namespace {

using com::Variant;

class DonorRecordTest : public HostFixture {
 protected:
  com::ComPtr<Donor> NewDonor() { return Donor::Create(); }
};

TEST_F(DonorRecordTest, ANewRecordHoldsTheDefaultsOfItsTypes) {
  auto d = NewDonor();
  EXPECT_EQ(com::Get(d, "ObjectType").ToString(), "Individual");
  EXPECT_FALSE(com::Get(d, "IsNew").ToBool());
  EXPECT_FALSE(com::Get(d, "IsDirty").ToBool());
  EXPECT_TRUE(com::Get(d, "HistoryRecord").ToBool());
  EXPECT_EQ(com::Get(d, "id").vt(), com::VT_I4);
  EXPECT_EQ(com::Get(d, "id").ToInt32(), 0);
  for (const auto& f : DonorFields()) {
    Variant v = com::Get(d, f.name);
    EXPECT_EQ(v.vt(), VarTypeOf(f.type)) << f.name;
    if (f.type == FieldType::String) EXPECT_EQ(v.ToString(), "") << f.name;
    if (f.type == FieldType::Date) EXPECT_EQ(v.RawDate().days, 0.0) << f.name;
  }
  Variant picture = com::Get(d, "Picture");
  ASSERT_TRUE(picture.IsArray());
  EXPECT_EQ(picture.RawArray()->size(), 0u);
  EXPECT_EQ(app->services->history->made, 0);  // never read, never asked for
}

TEST_F(DonorRecordTest, TheMemberTableHoldsEveryLoadedColumnOnce) {
  EXPECT_EQ(DonorLoadOrder().size(), 191u);
  for (std::size_t i = 0; i < DonorLoadOrder().size(); ++i)
    EXPECT_EQ(DonorFields()[DonorLoadOrder()[i]].loadOrder, static_cast<int>(i) + 1);
  EXPECT_GE(DonorFields().size(), 190u);
}

TEST_F(DonorRecordTest, AnyNumberOfValuesReadsBackAndSurvivesARolledBackChange) {
  // A record keeps a few values beside the defaults and all of them once many are set: each
  // count reads back the same, the rest stay their defaults, and a snapshot puts them back.
  std::vector<std::size_t> texts;
  for (std::size_t i = 0; i < DonorFields().size(); ++i)
    if (DonorFields()[i].type == FieldType::String && !(DonorFields()[i].flags & kFieldReadOnly)) texts.push_back(i);
  for (std::size_t count : {std::size_t{1}, std::size_t{8}, std::size_t{9}, texts.size()}) {
    auto d = NewDonor();
    for (std::size_t k = 0; k < count; ++k) d->SetField(texts[k], Variant("v" + std::to_string(k)));
    d->SetField(texts[0], Variant("again"));  // a member set twice keeps its latest value
    const auto state = d->Snapshot();
    for (std::size_t k = 0; k < texts.size(); ++k) d->SetField(texts[k], Variant("later"));
    d->Restore(state);
    for (std::size_t k = 0; k < texts.size(); ++k) {
      const std::string want = k == 0 ? "again" : k < count ? "v" + std::to_string(k) : "";
      EXPECT_EQ(com::Get(d, DonorFields()[texts[k]].name).ToString(), want) << count << " set, " << DonorFields()[texts[k]].name;
    }
    EXPECT_EQ(com::Get(d, "id").ToInt32(), 0);
  }
}

TEST_F(DonorRecordTest, EverySetterMarksTheRecordChangedButTheThreeFlags) {
  for (const auto& f : DonorFields()) {
    if (f.flags & kFieldReadOnly) continue;
    auto d = NewDonor();
    com::Put(d, f.name, com::Get(d, f.name));  // the value it already holds
    EXPECT_TRUE(d->IsDirty()) << f.name;
  }
  auto d = NewDonor();
  com::Put(d, "IsNew", true);
  com::Put(d, "HistoryRecord", false);
  EXPECT_FALSE(d->IsDirty());
  EXPECT_THROW(com::Put(d, "PictureExtension", "jpg"), com::ComError);  // read-only on the interface
}

TEST_F(DonorRecordTest, AssignmentConvertsByTheAutomationRules) {
  struct Case {
    const char* member;
    Variant value;
    Variant expected;
  };
  const Case cases[] = {
      {"DoNotCall", Variant(2), Variant(std::int16_t{2})},
      {"id", Variant(2.5), Variant(std::int32_t{2})},
      {"id", Variant(3.5), Variant(std::int32_t{4})},
      {"id", Variant("12"), Variant(std::int32_t{12})},
      {"Anonymous", Variant("True"), Variant(true)},
      {"Custom200", Variant(12.34), Variant(com::Currency{123400})},
      {"Custom150", Variant("1.5"), Variant(1.5)},
      {"City", Variant(42), Variant("42")},
  };
  for (const auto& c : cases) {
    auto d = NewDonor();
    com::Put(d, c.member, c.value);
    Variant got = com::Get(d, c.member);
    EXPECT_EQ(got.vt(), c.expected.vt()) << c.member;
    EXPECT_EQ(got.ToDisplayString(), c.expected.ToDisplayString()) << c.member;
  }
}

TEST_F(DonorRecordTest, ATemporaryIsStoredAsTheSameValueGivenByReference) {
  // The lists hand their rows' values over as temporaries, of the member's own type or not.
  struct Case {
    const char* member;
    Variant value;
  };
  const Case cases[] = {
      {"id", Variant(std::int32_t{7})}, {"id", Variant(2.5)},          {"id", Variant("12")},
      {"Display", Variant("Lee, Ann")}, {"City", Variant(42)},          {"LName", Variant("Tymczak")},
      {"DoNotCall", Variant(std::int16_t{1})}, {"Custom200", Variant(com::Currency{123400})}, {"Anonymous", Variant(true)},
  };
  for (const auto& c : cases) {
    const std::size_t index = *DonorFieldIndex(c.member);
    auto byReference = NewDonor(), temporary = NewDonor();
    byReference->SetField(index, c.value);
    temporary->SetField(index, Variant(c.value));
    EXPECT_EQ(temporary->Field(index).vt(), VarTypeOf(DonorFields()[index].type)) << c.member;
    EXPECT_EQ(temporary->Field(index).ToDisplayString(), byReference->Field(index).ToDisplayString()) << c.member;
    EXPECT_EQ(temporary->LNameSoundex(), byReference->LNameSoundex()) << c.member;
    EXPECT_TRUE(temporary->IsDirty()) << c.member;
  }
  auto d = NewDonor();
  EXPECT_THROW(d->SetField(*DonorFieldIndex("id"), Variant("abc")), com::ComError);
  EXPECT_FALSE(d->IsDirty());
  EXPECT_EQ(d->Id(), 0);
}

TEST_F(DonorRecordTest, AValueThatDoesNotConvertChangesNothing) {
  struct Case {
    const char* member;
    Variant value;
    std::int32_t number;  // 6 overflow, 13 type mismatch, 94 invalid use of Null
  };
  const Case cases[] = {{"EntityType", Variant(40000), 6}, {"id", Variant("abc"), 13}, {"City", Variant::Null(), 94}};
  for (const auto& c : cases) {
    auto d = NewDonor();
    Variant before = com::Get(d, c.member);
    try {
      com::Put(d, c.member, c.value);
      ADD_FAILURE() << c.member << " took the value";
    } catch (const com::ComError& e) {
      EXPECT_EQ(e.number(), c.number) << c.member;
    }
    EXPECT_FALSE(d->IsDirty()) << c.member;
    EXPECT_EQ(com::Get(d, c.member).ToDisplayString(), before.ToDisplayString()) << c.member;
  }
}

TEST_F(DonorRecordTest, NameSettersKeepTheSoundAlikeKeyOfTheLatestName) {
  auto d = NewDonor();
  com::Put(d, "FName", "Robert");
  com::Put(d, "FName", "Ashcraft");
  com::Put(d, "LName", "Tymczak");
  com::Put(d, "CompanyName", "Pfister");
  com::Put(d, "MName", "Lee");
  EXPECT_EQ(d->FNameSoundex(), donormodules::TestSoundex("Ashcraft", 8));
  EXPECT_EQ(d->LNameSoundex(), donormodules::TestSoundex("Tymczak", 8));
  EXPECT_EQ(d->CompanyNameSoundex(), donormodules::TestSoundex("Pfister", 8));
  EXPECT_EQ(d->FNameSoundex().size(), 8u);
  // When the key cannot be made, the name is stored, the key and the changed mark stay.
  d->SetIsDirty(false);
  auto provider = app->provider;
  app->provider = nullptr;
  EXPECT_THROW(com::Put(d, "FName", "Robert"), com::ComError);
  app->provider = provider;
  EXPECT_EQ(com::Get(d, "FName").ToString(), "Robert");
  EXPECT_EQ(d->FNameSoundex(), donormodules::TestSoundex("Ashcraft", 8));
  EXPECT_FALSE(d->IsDirty());
}

TEST_F(DonorRecordTest, TheHistoryEntryIsMadeOnceOnFirstRead) {
  auto d = NewDonor();
  Variant first = com::Get(d, "HistoryEntry"), second = com::Get(d, "HistoryEntry");
  EXPECT_EQ(first.RawDispatch(), second.RawDispatch());
  EXPECT_EQ(app->services->history->made, 1);
  // Without the history manager the read fails and holds nothing: the next read asks again.
  auto later = NewDonor();
  auto history = app->services->history;
  app->services->history = nullptr;
  EXPECT_THROW(com::Get(later, "HistoryEntry"), com::ComError);
  app->services->history = history;
  EXPECT_TRUE(com::Get(later, "HistoryEntry").IsObject());
  EXPECT_EQ(app->services->history->made, 2);
}

TEST_F(DonorRecordTest, PictureBytesAreCopiesAndANullFieldKeepsThem) {
  struct Field : com::Object {
    Variant value;
    Variant Value() const { return value; }
    const com::DispatchTable& Table() const override {
      static const auto t = com::DispatchTable::Build<Field>("Field").Get("Value", &Field::Value).Done();
      return t;
    }
  };
  auto d = NewDonor();
  auto field = com::MakeObject<Field>();
  const std::uint8_t bytes[] = {1, 2, 3};
  field->value = Variant(com::SafeArray::FromBytes(bytes));
  d->SetPictureFromField(Variant(field));
  Variant copy = com::Get(d, "Picture");
  copy.RawArray()->bytes()[0] = 9;
  EXPECT_EQ(d->PictureBytes()[0], 1);
  d->SetIsDirty(false);
  field->value = Variant::Null();
  d->SetPictureFromField(Variant(field));
  EXPECT_EQ(d->PictureBytes().size(), 3u);
  EXPECT_TRUE(d->IsDirty());
  // An object without a value fails as a missing member and changes nothing.
  d->SetIsDirty(false);
  try {
    d->SetPictureFromField(Variant(static_cast<com::IDispatch*>(NewDonor().get())));
    ADD_FAILURE() << "an object without a value was taken";
  } catch (const com::ComError& e) {
    EXPECT_EQ(e.number(), 438);
  }
  EXPECT_EQ(d->PictureBytes().size(), 3u);
  EXPECT_FALSE(d->IsDirty());
}

// A field's value becomes the picture by the automation conversion to a byte array: a value
// with no byte-array form (Empty, a number) fails and changes nothing. A text is a binary
// column's content as the file database handed it back: its own bytes, accents and all.
TEST_F(DonorRecordTest, APictureFieldIsConvertedToBytesByTheAutomationRules) {
  struct Field : com::Object {
    Variant value;
    Variant Value() const { return value; }
    const com::DispatchTable& Table() const override {
      static const auto t = com::DispatchTable::Build<Field>("Field").Get("Value", &Field::Value).Done();
      return t;
    }
  };
  const struct {
    Variant value;
    std::vector<std::uint8_t> bytes;  // the picture afterwards
    std::int32_t error;               // 0: taken
  } cases[] = {
      {Variant("Aé"), {'A', 0xC3, 0xA9}, 0},
      {Variant(""), {}, 0},
      {Variant(), {7}, 13},
      {Variant(12), {7}, 13},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value.ToDisplayString());
    auto d = NewDonor();
    auto field = com::MakeObject<Field>();
    const std::uint8_t before[] = {7};
    field->value = Variant(com::SafeArray::FromBytes(before));
    d->SetPictureFromField(Variant(field));
    d->SetIsDirty(false);
    field->value = c.value;
    try {
      d->SetPictureFromField(Variant(field));
      EXPECT_EQ(c.error, 0) << "the value was taken";
    } catch (const com::ComError& e) {
      EXPECT_EQ(e.number(), c.error);
    }
    EXPECT_EQ(d->PictureBytes(), c.bytes);
    EXPECT_EQ(d->IsDirty(), c.error == 0);
  }
}

TEST_F(DonorRecordTest, ExtensionsAreAttachedAndReachedThroughTheClassExtender) {
  app->sdk->donors->Register("DonationStats", "DonorTest.Stats");
  app->sdk->donors->Register("Missing", "No.Such.Class");  // cannot be created: skipped
  auto d = NewDonor();
  Variant extender = com::Get(d, "Extended");
  Variant stats = com::Get(extender, "DonationStats");
  ASSERT_TRUE(stats.IsObject());
  EXPECT_EQ(donormodules::CountingExtension::news, 1);
  EXPECT_EQ(com::Get(com::Get(stats, "Parent"), "ObjectType").ToString(), "Individual");
  EXPECT_FALSE(com::HasMember(extender, "Missing"));
  EXPECT_EQ(com::Get(com::Get(extender, "Parent"), "ObjectType").ToString(), "Individual");
}

TEST_F(DonorRecordTest, TheExtenderCanBeReplacedAndThatMarksTheRecord) {
  auto d = NewDonor();
  Variant other = com::Get(NewDonor(), "Extended");
  com::PutRef(d, "Extended", other);
  EXPECT_EQ(com::Get(d, "Extended").RawDispatch(), other.RawDispatch());
  EXPECT_TRUE(d->IsDirty());
}

TEST_F(DonorRecordTest, WithoutRegistrationsTheRecordHasNoExtensions) {
  auto d = NewDonor();
  EXPECT_FALSE(com::HasMember(com::Get(d, "Extended"), "DonationStats"));
}

TEST_F(DonorRecordTest, WithoutRegistrationsTheExtenderIsOneObjectWhoseParentIsTheRecord) {
  auto d = NewDonor();
  Variant first = com::Get(d, "Extended");
  ASSERT_TRUE(first.IsObject());
  ASSERT_FALSE(first.IsNothing());
  EXPECT_EQ(com::Get(d, "Extended").RawDispatch(), first.RawDispatch());
  EXPECT_EQ(com::Get(first, "Parent").RawDispatch(), static_cast<com::IDispatch*>(d.get()));
  EXPECT_FALSE(d->IsDirty());
  // Replaced before it was ever read: the replacement is what the record hands out.
  auto e = NewDonor();
  com::PutRef(e, "Extended", Variant::Nothing());
  EXPECT_TRUE(com::Get(e, "Extended").IsNothing());
}

// A late binder that caches member numbers sees the interface's order: the record's own members
// stand between the typed ones, and every typed member is still read and set by its number.
TEST_F(DonorRecordTest, MembersAreNumberedInTheInterfaceOrder) {
  auto d = NewDonor();
  testing_support::ExpectNumberedInOrder(
      d.get(), {"Extended", "ObjectType", "IsNew", "IsDirty", "id", "HistoryRecord", "HistoryEntry", "EntityType",
                "Profile", "Display", "AccountingId", "Description", "PictureExtension", "PictureLoaded", "Picture",
                "SalutationFormal", "FKprimary", "Address", "Dpbc3", "EmailName", "Phone3", "BestTimeToContact",
                "Deleted", "Custom1", "Custom209", "CompanyName", "FKcontactType", "EmailServiceId",
                "MailingListDateLastUpdate", "Facebook", "FKGrantRating", "Addresses", "RecurringDonationProfiles",
                "SetPicture", "PictureDimension"});
  EXPECT_EQ(com::DispIdOf(d.get(), "Extended"), 1);
  EXPECT_EQ(com::DispIdOf(d.get(), "id"), 5);
  EXPECT_EQ(com::DispIdOf(d.get(), "Picture") - com::DispIdOf(d.get(), "PictureLoaded"), 1);
  EXPECT_EQ(com::DispIdOf(d.get(), "SalutationFormal") - com::DispIdOf(d.get(), "Picture"), 1);
  EXPECT_EQ(com::DispIdOf(d.get(), "Addresses") - com::DispIdOf(d.get(), "FKGrantRating"), 1);
  // Each number reaches its own member, the typed ones included.
  com::Put(d, "id", 7);
  com::Put(d, "Display", "Lee, Ann");
  com::Put(d, "FKGrantRating", 3);
  EXPECT_EQ(com::Get(d, "id").ToInt32(), 7);
  EXPECT_EQ(com::Get(d, "Display").ToString(), "Lee, Ann");
  EXPECT_EQ(com::Get(d, "FKGrantRating").ToInt32(), 3);
  EXPECT_EQ(com::Get(d, "ObjectType").ToString(), "Individual");
  EXPECT_THROW(com::Put(d, "PictureLoaded", true), com::ComError);  // read-only through its number too
}

TEST_F(DonorRecordTest, UnreachableRegistrationsFailTheCreation) {
  app->modules->Register("Benivo", nullptr);
  EXPECT_THROW(NewDonor(), com::ComError);
}

}  // namespace
}  // namespace donors::testing
