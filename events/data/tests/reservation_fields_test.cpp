// The reservation field documents: hostile texts round trip, layouts and failures.
#include <gtest/gtest.h>

#include "com/collection.h"
#include "com/late.h"
#include "data/ReservationFieldsXml.h"
#include "fixture.h"
#include "records/SubRecords.h"

namespace events {
namespace {

using com::Variant;

class ReservationFieldsTest : public testing::EventsDb {};

TEST_F(ReservationFieldsTest, HostileTextsRoundTrip) {
  // A plain ]]> would end a CDATA section early, and an XML parser turns \r\n into \n, so these
  // texts come back whole only if the writer breaks them up and the reader undoes it. The last
  // text is empty and must come back as empty.
  const std::string texts[] = {"plain", "a ]]> b", "]]>]]>", "<b>&amp;</b>\r\nline", "quote \" and 'single'", ""};
  auto fields = com::MakeObject<com::Collection>();
  for (std::size_t i = 0; i < std::size(texts); ++i) {
    auto f = com::MakeObject<cEventActivityReservationField>();
    f->Put("Name", Variant("Q" + std::to_string(i) + " <&\">"));
    // Six texts give the types 1 to 6, one per field.
    f->Put("FieldType", Variant(std::int32_t(i % 6 + 1)));
    f->Put("Description", Variant(texts[i]));
    // The texts run backwards here: field 0 has the description "plain" and an empty default,
    // field 5 the reverse, so swapping the two elements on either side of the trip would show.
    f->Put("DefaultValue", Variant(texts[std::size(texts) - 1 - i]));
    Variant duplicate;
    // Odd fields get a visible and a hidden list item, even ones none. An even field must still
    // read back with a list of count 0, because the check below uses the collection without a null
    // test.
    if (i % 2) {
      f->AddListItem(Variant("item " + texts[i]), Variant(true), duplicate);
      f->AddListItem(Variant("hidden"), Variant(false), duplicate);
    }
    fields->Add(Variant(f.get()), f->Text("Name"));
  }
  const std::string xml = data::BuildReservationFieldsXml(Variant(fields.get()));
  // Searching backwards from position 0 can match only at the start, so this is a prefix test:
  // attributes are escaped, element texts sit in CDATA.
  EXPECT_EQ(xml.rfind("<fields><field id=\"Q0 &lt;&amp;&quot;&gt;\" type=\"1\"><description><![CDATA[plain]]>", 0), 0u) << xml;
  const Variant back = data::ReadReservationFieldsXml(xml);
  ASSERT_TRUE(back.IsObject() && !back.IsNothing()) << xml;
  auto* b = dynamic_cast<com::Collection*>(back.RawDispatch());
  ASSERT_EQ(b->Count(), static_cast<std::int32_t>(std::size(texts)));
  for (std::size_t i = 0; i < std::size(texts); ++i) {
    Variant f = b->Items()[i];
    EXPECT_EQ(com::Get(f, "Name").ToString(), "Q" + std::to_string(i) + " <&\">");
    EXPECT_EQ(com::Get(f, "Description").ToString(), texts[i]);
    EXPECT_EQ(com::Get(f, "DefaultValue").ToString(), texts[std::size(texts) - 1 - i]);
    EXPECT_EQ(com::Get(f, "FieldType").ToInt32(), static_cast<std::int32_t>(i % 6 + 1));
    const Variant items = com::Get(f, "ListItems");
    auto* l = dynamic_cast<com::Collection*>(items.RawDispatch());
    ASSERT_EQ(l->Count(), i % 2 ? 2 : 0);
    if (i % 2) {
      EXPECT_EQ(com::Get(l->Items()[0], "Name").ToString(), "item " + texts[i]);
      EXPECT_FALSE(com::Get(l->Items()[1], "Visible").ToBool());
    }
  }
  auto values = com::MakeObject<com::Collection>();
  for (const std::string& t : texts) {
    auto v = com::MakeObject<cEventReservationActivityField>();
    v->Put("Name", Variant("V" + std::to_string(values->Count())));
    v->Put("Value", Variant(t));
    values->Add(Variant(v.get()), v->Text("Name"));
  }
  // The values have their own writer and reader, so the same texts make a second trip.
  const Variant valuesBack = data::ReadReservationFieldValuesXml(data::BuildReservationFieldValuesXml(Variant(values.get())));
  auto* vb = dynamic_cast<com::Collection*>(valuesBack.RawDispatch());
  ASSERT_TRUE(vb);
  for (std::size_t i = 0; i < std::size(texts); ++i) EXPECT_EQ(com::Get(vb->Items()[i], "Value").ToString(), texts[i]);
}

TEST_F(ReservationFieldsTest, EmptyBrokenAndForeignDocuments) {
  EXPECT_EQ(data::BuildReservationFieldsXml(Variant(com::MakeObject<com::Collection>().get())), "");
  EXPECT_TRUE(data::ReadReservationFieldsXml("   ").IsNothing());
  // A blank document means no fields and is not an error: Nothing comes back and no report is
  // made. The broken texts below also give Nothing, but with a report.
  EXPECT_TRUE(unexpected.empty());
  EXPECT_TRUE(data::ReadReservationFieldValuesXml("<fields><field").IsNothing());
  ASSERT_EQ(unexpected.size(), 1u);
  EXPECT_EQ(unexpected[0], "There was an error reading the reservation field values: ");
  EXPECT_TRUE(data::ReadReservationFieldsXml("<fields>").IsNothing());
  EXPECT_EQ(unexpected.back(), "There was an error reading the reservation fields: ");
  // Another root name reads; visible as a number; a name twice (in any case) fails the read.
  const Variant other = data::ReadReservationFieldsXml(
      "<answers><field id=\"A\" type=\"5\"><description/><defaultvalue/><list><listitem value=\"x\" visible=\"0\"/>"
      "</list></field></answers>");
  auto* o = dynamic_cast<com::Collection*>(other.RawDispatch());
  ASSERT_TRUE(o);
  // Item counts from 1 while Items() counts from 0, so this asks for the single list item.
  EXPECT_FALSE(com::Get(com::Get(o->Items()[0], "ListItems"), "Item", std::int32_t{1}).IsEmpty());
  // The document is well formed, so the failure is thrown to the caller; text that does not parse
  // is reported and read as Nothing.
  EXPECT_ANY_THROW(data::ReadReservationFieldsXml(
      "<fields><field id=\"A\" type=\"1\"><description/><defaultvalue/></field><field id=\"a\" type=\"1\"><description/>"
      "<defaultvalue/></field></fields>"));
  EXPECT_ANY_THROW(data::ReadReservationFieldValuesXml("<fields><field id=\"A\" type=\"1\"/></fields>"));
}

}  // namespace
}  // namespace events
