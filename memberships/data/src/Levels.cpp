// Levels and programs (see memberships/Levels.h).
#include "memberships/Levels.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "Access.h"
#include "ado/row_reader.h"
#include "com/enum.h"
#include "com/late.h"
#include "memberships/LevelManage.h"
#include "memberships/ListManage.h"

namespace memberships {

using com::Variant;
using namespace detail;

namespace {

using events::kit::FieldDef;
using events::kit::FieldType;

// Names for the positional flags of the two field tables below. ObjectType and Id are kUntracked
// in both, and ObjectType is also kReadOnly; the other entries leave both flags at FieldDef's
// defaults.
constexpr bool kUntracked = false, kReadOnly = true;

// The names here are the ones Store, Int, Text and Field are called with, so renaming an entry
// means changing those calls and LevelManage's column map too. Start is held as text, although
// LevelManage::Save converts it to a number for the table.
constexpr FieldDef kLevelFields[] = {{"ObjectType", FieldType::Text, kUntracked, kReadOnly},
                                     {"Id", FieldType::Int32, kUntracked},
                                     {"Name", FieldType::Text},
                                     {"FKProgram", FieldType::Int32},
                                     {"Dues", FieldType::Currency},
                                     {"Units", FieldType::Int32},
                                     {"Duration", FieldType::Int32},
                                     {"Description", FieldType::Text},
                                     {"Start", FieldType::Text},
                                     {"Order", FieldType::Int32},
                                     {"Default", FieldType::Bool},
                                     {"Visible", FieldType::Bool}};

constexpr FieldDef kProgramFields[] = {{"ObjectType", FieldType::Text, kUntracked, kReadOnly},
                                       {"Id", FieldType::Int32, kUntracked},
                                       {"Name", FieldType::Text},
                                       {"FKFund", FieldType::Int32},
                                       {"FKCampaign", FieldType::Int32},
                                       {"FKAppeal", FieldType::Int32},
                                       {"Description", FieldType::Text},
                                       {"Order", FieldType::Int32},
                                       {"Default", FieldType::Bool},
                                       {"Visible", FieldType::Bool}};

// An OLE day as a civil date and back (day 0 is 30 December 1899).
constexpr std::chrono::sys_days kEpoch = std::chrono::sys_days(std::chrono::year{1899} / 12 / 30);

// Turns a day number into a calendar date, dropping the time of day: day 2 is 1 January 1900 and
// day 45322.75 is 31 January 2024.
std::chrono::year_month_day Civil(double day) {
  return std::chrono::year_month_day(kEpoch + std::chrono::days(static_cast<long>(std::floor(day))));
}
// Expects a date that exists, as AddMonths makes sure by limiting the day; the result is a whole
// number of days.
double Day(std::chrono::year_month_day d) { return static_cast<double>((std::chrono::sys_days(d) - kEpoch).count()); }

// `d` moved by `months`, on the last day of the target month when it lacks the day.
std::chrono::year_month_day AddMonths(std::chrono::year_month_day d, int months) {
  // Year and month are moved without the day, so the year carries by itself: November 2023 plus 3
  // months is February 2024.
  auto ym = std::chrono::year_month(d.year(), d.month()) + std::chrono::months(months);
  const auto last = std::chrono::year_month_day_last(ym.year(), std::chrono::month_day_last(ym.month())).day();
  // 31 January 2024 plus one month becomes 29 February 2024, and the same step from 31 January
  // 2023 gives 28 February.
  return {ym.year(), ym.month(), std::min(d.day(), last)};
}

}  // namespace

// Gives the last day covered, counting the start day itself, which is why each case takes one day
// off. `duration` picks the unit: 1 days, 2 weeks, 3 months, 4 years. One year from day 45292 (1
// January 2024) reaches 45658 (1 January 2025) and returns 45657, 31 December 2024.
Variant ExpiryFor(com::Date start, std::int32_t units, std::int32_t duration) {
  const double s = std::floor(start.days);
  switch (duration) {
    case 1: return Variant(com::Date{s + units - 1});
    // Two weeks from day 45292 give 45292 + 14 - 1 = 45305, 14 January 2024. The 7.0 keeps the
    // product in floating point.
    case 2: return Variant(com::Date{s + 7.0 * units - 1});
    // The month end is limited before the day is taken off: one month from 31 January 2024 goes to
    // 29 February and returns 28 February.
    case 3: return Variant(com::Date{Day(AddMonths(Civil(s), units)) - 1});
    case 4: return Variant(com::Date{Day(AddMonths(Civil(s), 12 * units)) - 1});
    // Any other code yields a default Variant instead of a date, so callers must be ready for a
    // result without one.
    default: return {};
  }
}

// A level starts out visible, so one made by GetNewMembershipLevel is stored as visible unless the
// caller changes it.
cLevel::cLevel() : FieldRecord("cLevel", kLevelFields) {
  Store("ObjectType", Variant("cLevel"));
  Store("Visible", Variant(true));
}

// Reads the benefits on first use and keeps them. The second argument asks for hidden ones too:
// BenefitsList marks them, and a save rewrites the links from this collection, so a hidden benefit
// left out here would lose its link. The flag is set after the read, so a read that throws is
// tried again on the next call.
Variant cLevel::Benefits() {
  if (!benefitsLoaded_) {
    benefits_ = com::MakeObject<ListManage>()->GetMembershipLevelBenefits(Variant(Int("Id")), Variant(true));
    benefitsLoaded_ = true;
  }
  return benefits_;
}

// LevelManage writes the level's links from this list. When Benefits() holds no object the list is
// empty, and a save then removes the level's links and adds none.
std::vector<std::int32_t> cLevel::BenefitIds() {
  std::vector<std::int32_t> ids;
  const Variant benefits = Benefits();
  if (benefits.IsObject() && !benefits.IsNothing())
    com::ForEach(com::Get(benefits, "Items"), [&](const Variant& b) { ids.push_back(com::Get(b, "Id").ToInt32()); });
  return ids;
}

// Builds display text in the collection's order, such as "Parking, Newsletter (hidden)".
std::string cLevel::BenefitsList() {
  std::string out;
  const Variant benefits = Benefits();
  if (!benefits.IsObject() || benefits.IsNothing()) return out;
  com::ForEach(com::Get(benefits, "Items"), [&](const Variant& b) {
    if (!out.empty()) out += ", ";
    out += com::Get(b, "value").ToDisplayString();
    if (!com::Get(b, "Visible").ToBool()) out += " (hidden)";
  });
  return out;
}

// The level's own members stand where its interface lists them: IsNew first, IsDirty after
// ObjectType, SortValue after Duration, the benefits' members and SortOrder after Visible.
const com::DispatchTable& cLevel::Table() const {
  using L = cLevel;
  const auto after = [](std::string_view field, int place) { return SlotAfter(kLevelFields, field, place); };
  static const auto t = com::DispatchTable::Build<L>("cLevel")
                            .Get("IsNew", &L::IsNew)
                            .Get("IsDirty", &L::IsDirty, after("ObjectType", 1))
                            .Get("SortValue", &L::SortValue, after("Duration", 1))
                            .Property("BenefitsLoaded", &L::BenefitsLoaded, &L::SetBenefitsLoaded, after("Visible", 1))
                            .Get("Benefits", &L::Benefits, after("Visible", 2))
                            .Get("BenefitsList", &L::BenefitsList, after("Visible", 3))
                            .Get("SortOrder", &L::SortOrder, after("Visible", 4))
                            .Done();
  return t;
}

// The member table shared by cLevels and cPrograms, which both inherit it unchanged; a member
// added here appears on both.
const com::DispatchTable& DirectedCollection::DirectedMembers() {
  using K = events::kit::KeyedCollection;
  using D = DirectedCollection;
  // The builder needs a name because AddMembers takes it between two chains of calls, so a lambda
  // that runs once wraps the steps.
  static const auto t = [] {
    auto b = com::DispatchTable::Build<D>("DirectedCollection");
    b.Get("ObjectType", &D::ObjectType);
    AddMembers(b, events::kit::kSortedItemsMember | events::kit::kItemsMember | events::kit::kNewEnumName,
               [](auto&) {});
    // Move and MoveByKey are bound to the keyed collection's own methods, whereas Sort goes to
    // SortBy of this class.
    b.Method("Move", &K::Move)
        .Method("MoveByKey", &K::MoveByKey)
        .Method("Sort", &D::SortBy)
        .Property("Direction", &D::Direction, &D::SetDirection);
    return b.Done();
  }();
  return t;
}

const com::DispatchTable& cLevels::Table() const {
  static const auto t = com::DispatchTable::Build<cLevels>("cLevels").Inherit(DirectedMembers()).Done();
  return t;
}

cProgram::cProgram() : FieldRecord("cProgram", kProgramFields) {
  Store("ObjectType", Variant("cProgram"));
  Store("Visible", Variant(true));
}

// Loads the program's levels once, hidden ones included since the query has no visible filter. A
// program without a positive Id has no stored levels, so it gets an empty collection with no
// query, to which levels can be added.
Variant cProgram::Levels() {
  if (!levelsLoaded_) {
    if (Int("Id") > 0)
      levels_ = Variant(LevelManage::Load("SELECT * FROM donor_list_membership_levels WHERE FKProgram = " + Num(Int("Id")) +
                                          " ORDER BY [order] ASC")
                            .get());
    else
      levels_ = Variant(com::MakeObject<cLevels>().get());
    // Set last, so a failed load leaves the program unloaded and the next call queries again.
    levelsLoaded_ = true;
  }
  return levels_;
}

std::string cProgram::LevelsList() {
  std::string out;
  auto* levels = Maybe<cLevels>(Levels());
  if (levels->Count() == 0) return out;
  // Sorting at call time makes the text follow the levels' present SortOrder instead of the order
  // they were loaded in. It acts on the program's own collection, not on a copy.
  levels->Sort("SortOrder");
  // The sorted array is 1-based: its slot 0 holds nothing.
  com::ForEach(levels->SortedItems(), [&](const Variant& level) {
    // Returning true goes on to the next slot, so the empty first one is passed over without
    // ending the walk.
    if (!level.IsObject() || level.IsNothing()) return true;
    if (!out.empty()) out += ", ";
    out += com::Get(level, "Name").ToDisplayString();
    if (!com::Get(level, "Visible").ToBool()) out += " (hidden)";
    return true;
  });
  return out;
}

// The program's own members stand where its interface lists them: IsNew first, IsDirty after
// ObjectType, SortValue after Name, the levels' members and SortOrder after Visible.
const com::DispatchTable& cProgram::Table() const {
  using P = cProgram;
  const auto after = [](std::string_view field, int place) { return SlotAfter(kProgramFields, field, place); };
  static const auto t = com::DispatchTable::Build<P>("cProgram")
                            .Get("IsNew", &P::IsNew)
                            .Get("IsDirty", &P::IsDirty, after("ObjectType", 1))
                            .Get("SortValue", &P::SortValue, after("Name", 1))
                            .Property("LevelsLoaded", &P::LevelsLoaded, &P::SetLevelsLoaded, after("Visible", 1))
                            .Get("Levels", &P::Levels, after("Visible", 2))
                            .Get("LevelsList", &P::LevelsList, after("Visible", 3))
                            .Get("SortOrder", &P::SortOrder, after("Visible", 4))
                            .Done();
  return t;
}

const com::DispatchTable& cPrograms::Table() const {
  static const auto t = com::DispatchTable::Build<cPrograms>("cPrograms").Inherit(DirectedMembers()).Done();
  return t;
}

}  // namespace memberships
