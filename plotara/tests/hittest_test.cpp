// Hit objects: what COBJ, CDATA, CHINT and CTIP record, the regions' containment with the
// tolerance of 141 units, and the conversions between device pixels and drawing units.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "com/error.h"
#include "com/safearray.h"
#include "drain_support.h"

namespace {

using namespace plotara_test;
using plotara::Dwi;
using plotara::TDrainBaseDisplay;

TEST(Regions, ContainmentTable) {
  plotara::TPointHitRegion point;
  point.x = point.y = 1000;
  plotara::TDataRectHitRegion rect;
  rect.left = 0; rect.bottom = 0; rect.right = 1000; rect.top = 500;
  plotara::TWedgeHitRegion upper;  // 90 down to 0 around the origin
  upper.radius = 100; upper.startAngle = 90; upper.endAngle = 0;
  plotara::TWedgeHitRegion rest = upper;
  rest.startAngle = 0; rest.endAngle = 90;

  struct Case { const plotara::THitRegion* region; int x, y; bool in; };
  for (const Case& c : {Case{&point, 1141, 859, true}, Case{&point, 1142, 1000, false},
                        Case{&point, 1000, 1141, true},
                        Case{&rect, 0, 141, true}, Case{&rect, 1000, 500, true},
                        Case{&rect, 0, 140, false}, Case{&rect, 1001, 300, false},
                        Case{&upper, 50, 50, true}, Case{&upper, -50, 50, false},
                        Case{&upper, 0, 0, true}, Case{&upper, 90, 90, false},  // beyond the radius
                        Case{&rest, 50, 50, false}, Case{&rest, -50, 50, true}, Case{&rest, 0, 0, true},
                        Case{&rest, 50, -50, true},
                        // 65536 squared wraps to 0 in 32 bits: the far point is still outside.
                        Case{&upper, 65536, 0, false}})
    EXPECT_EQ(c.region->Contains(c.x, c.y), c.in) << c.x << "," << c.y;
}

TEST(HitObjects, ChartObjectsAreStoredTopDownAndDataPointsAsGiven) {
  TDrainBaseDisplay d;
  d.Interpret(OnePage(10000, 8000, [](Dwi& l) {
    l.Row("COBJ", Vector({"axis", "the x axis", 2.0, 7.0}), Numbers({100, 200, 300, 400}));
    l.Row("COBJ", Vector({"key", "", 100.0, 1.0}), Numbers({0, 0, 1, 1}));
    l.Row("COBJ", Vector({"note", "", 55.0, 1.0}), Numbers({0, 0, 1, 1}));
    l.Row("CDATA", Vector({"bars", "Sales", 2.0, 2.0}),
          Numbers({1, 1, 10, 20, 30, 40, 0, 0, 1, 2, 50, 60, 70, 80, 0, 0}));
    l.Row("CDATA", Vector({"pie", "Share", 3.0, 1.0}), Numbers({2, 7, 5000, 4000, 900, 90, 0, 0}));
  }));
  const auto& hits = d.pages()[0].hits;
  ASSERT_EQ(hits.size(), 6u);
  EXPECT_EQ(hits[0]->kind, 0);
  EXPECT_EQ(hits[1]->kind, 2);
  EXPECT_EQ(hits[2]->kind, 3);
  auto& axis = static_cast<const plotara::TObjectRectHitRegion&>(*hits[0]->region);
  EXPECT_EQ(axis.left, 100);
  EXPECT_EQ(axis.top, 8000 - 400);
  EXPECT_EQ(axis.right, 300);
  EXPECT_EQ(axis.bottom, 8000 - 200);
  EXPECT_EQ(axis.objectNumber, 7);
  EXPECT_EQ(hits[0]->description, "the x axis");
  auto& bar = static_cast<const plotara::TRectHitRegion&>(*hits[4]->region);
  EXPECT_EQ(hits[4]->key2, 2);
  EXPECT_EQ(bar.left, 50);
  EXPECT_EQ(bar.bottom, 60);
  EXPECT_EQ(bar.top, 80);
  EXPECT_EQ(hits[5]->kind, 5);
  EXPECT_EQ(hits[5]->key1, 7);  // wedges keep their keys the other way round
  EXPECT_EQ(hits[5]->key2, 2);
}

TEST(HitObjects, TipsAndHintsFindTheLastObjectWithNameAndKeys) {
  TDrainBaseDisplay d;
  d.Interpret(OnePage(10000, 8000, [](Dwi& l) {
    l.Row("CDATA", Vector({"pie", "", 3.0, 1.0}), Numbers({2, 7, 0, 0, 10, 90, 0, 0}));
    l.Row("CDATA", Vector({"pts", "", 1.0, 2.0}), Numbers({1, 1, 5, 5, 0, 0, 0, 0, 1, 1, 9, 9, 0, 0, 0, 0}));
    l.Row("CTIP", Vector({"pie"}), Vector({7.0, 2.0, "found", 2.0, 7.0, "not this way"}));
    l.Row("CHINT", Vector({"pts"}), Vector({1.0, 1.0, "later one"}));
    l.Row("CHINT", Vector({"PTS"}), Vector({1.0, 1.0, "names are case-sensitive"}));
  }));
  const auto& hits = d.pages()[0].hits;
  EXPECT_EQ(hits[0]->tip, "found");
  EXPECT_EQ(hits[1]->hint, "");
  EXPECT_EQ(hits[2]->hint, "later one");
  EXPECT_EQ(d.FindHitObject("pie", 2, 7), nullptr);
}

// A vector of `items` whose first element has the index `lower`.
Variant VectorFrom(std::int32_t lower, const std::vector<Variant>& items) {
  com::SafeArray a(com::VT_VARIANT, {{lower, static_cast<std::uint32_t>(items.size())}});
  for (std::size_t i = 0; i < items.size(); ++i) a.items()[i] = items[i];
  return Variant(std::move(a));
}

// The triples of CHINT and CTIP are counted by the data vector's bound numbers: j from the lower
// bound up to the upper bound divided by 3, the triple j the elements whose indexes are 3j to
// 3j + 2, wherever the vector starts.
TEST(HitObjects, TipsAndHintsCountTheirTriplesByTheVectorsBounds) {
  struct Case {
    const char* what;
    std::int32_t lower;
    std::vector<Variant> data;
    bool raises;
    const char* text;  // what the object with keys 7, 2 holds afterwards
  };
  const Case cases[] = {
      {"from 0, every triple", 0, {1.0, 1.0, "other", 7.0, 2.0, "found"}, false, "found"},
      {"from 1, the triple at indexes 3 to 5", 1, {0.0, 0.0, 7.0, 2.0, "found"}, false, "found"},
      {"from 3, none: the upper bound 5 divided by 3 is below the lower bound", 3, {7.0, 2.0, "not read"}, false, ""},
      {"from -1, the first triple at index -3", -1, {7.0, 2.0, "not read"}, true, ""},
  };
  for (const char* op : {"CTIP", "CHINT"}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(op) + " " + c.what);
      TDrainBaseDisplay d;
      const auto list = OnePage(10000, 8000, [&](Dwi& l) {
        l.Row("CDATA", Vector({"pts", "", 1.0, 2.0}), Numbers({7, 2, 5, 5, 0, 0, 0, 0, 1, 1, 9, 9, 0, 0, 0, 0}));
        l.Row(op, Vector({"pts"}), VectorFrom(c.lower, c.data));
      });
      if (c.raises) EXPECT_THROW(d.Interpret(list), com::ComError);
      else EXPECT_NO_THROW(d.Interpret(list));
      const plotara::THitTestObject* obj = d.FindHitObject("pts", 7, 2);
      ASSERT_NE(obj, nullptr);
      EXPECT_EQ(std::string_view(op) == "CTIP" ? obj->tip : obj->hint, c.text);
    }
  }
}

TEST(HitObjects, TriplesThatAreNotWholeRaiseTheIndexError) {
  // An empty vector still reads its first triple.
  const std::vector<std::vector<Variant>> cases = {{1.0, 2.0, "a", 4.0}, {}, {1.0, 2.0}};
  for (const char* op : {"CTIP", "CHINT"}) {
    for (const auto& data : cases) {
      TDrainBaseDisplay d;
      EXPECT_THROW(d.Interpret(OnePage(100, 100, [&](Dwi& l) { l.Row(op, Vector({"x"}), Vector(data)); })),
                   com::ComError)
          << op << " with " << data.size() << " values";
    }
  }
}

// A display whose test frees the current page, as the raster outputs do once it is written.
class PageFreeing : public TDrainBaseDisplay {
 public:
  using TDrainBaseDisplay::DiscardCurrentPage;
};

// H of the conversions is the current page's height, and 0 while no page is current: before any
// page, and once the current page was freed with another still held.
TEST(Conversions, DeviceAndPageUseTheCurrentPagesHeight) {
  const auto twoPages = [] {
    Dwi l;
    l.Row("DRAWBEGIN", Variant("out")).Row("INITPAGE").Row("BBX", {}, Numbers({0, 0, 10000, 5000}));
    l.Row("INITPAGE").Row("BBX", {}, Numbers({0, 0, 21000, 29700})).Row("DRAWEND");
    return l.ToVariant();
  };
  struct Case {
    const char* what;
    std::function<void(PageFreeing&)> state;
    std::int32_t height;
  };
  const Case cases[] = {
      {"no pages", [](PageFreeing&) {}, 0},
      {"the second page current", [&](PageFreeing& d) { d.Interpret(twoPages()); }, 29700},
      {"the current page freed, the first still held",
       [&](PageFreeing& d) {
         d.Interpret(twoPages());
         d.DiscardCurrentPage();
         ASSERT_EQ(d.pages().size(), 1u);
       },
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PageFreeing d;
    d.horizontalResolution = d.verticalResolution = 300;
    c.state(d);
    EXPECT_EQ(d.DeviceToPage({300, 300}), (gdi::Point{2540, c.height - 2540}));
    EXPECT_EQ(d.PageToDevice({2540, c.height - 2540}), (gdi::Point{300, 300}));
  }
  PageFreeing d;
  d.horizontalResolution = d.verticalResolution = 300;
  d.Interpret(OnePage(21000, 29700, [](Dwi&) {}));
  EXPECT_EQ(d.PageToDevice({21000, 0}), (gdi::Point{2480, 3508}));  // 3507.87 rounds up here
}

}  // namespace
