// Price levels: a fixed percentage for every item or custom prices per item, read from the
// package. The company's list is never the master, so nothing is added or committed through
// it; a level's per-item prices are those of its last reading.
#pragma once

#include <optional>
#include <string>

#include "com/collection.h"
#include "tandrel/FlatListElement.h"
#include "tandrel/qcList.h"

namespace tandrel {

inline constexpr ListTraits kPriceLevelTraits{"PriceLevel", 55, 64, false, false};

// One custom price of a level: the item, the price or percentage.
class levelPerItem : public com::Object {
 public:
  levelPerItem();
  com::ComPtr<qcListObjectRef> ItemRef() const { return itemRef_; }
  std::string Item() const { return itemRef_->FullName(); }
  float CustomPrice() const { return customPrice_; }
  bool CustomPriceIsPercent() const { return isPercent_; }
  std::int32_t ObjectState() const { return qoObjectStateNew; }
  com::Variant UserData() const { return userData_; }
  void SetUserData(const com::Variant& v) { userData_ = v; }
  void FromDom(const xml::Node& node);

  const com::DispatchTable& Table() const override;

 private:
  com::ComPtr<qcListObjectRef> itemRef_;
  float customPrice_ = 0;
  bool isPercent_ = false;
  com::Variant userData_;
};

// A level's custom prices under their items' full names (a price for an item named only by
// ListID is held without a key).
class levelsPerItem : public com::Collection {
 public:
  com::ComPtr<levelPerItem> AddFromDom(const xml::Node& node);
  bool ItemExists(const com::Variant& vntIndexKey) const;
  com::ComPtr<levelPerItem> ItemAt(const com::Variant& vntIndexKey) const;

  const com::DispatchTable& Table() const override;
};

class PriceLevel : public FlatListElement {
 public:
  // Neither New nor read until `Add` or a reply says which; no children collection at all.
  PriceLevel() {
    state_ = 0;
    HoldNoChildren();
  }
  const ListTraits& Traits() const override { return kPriceLevelTraits; }

  std::string PriceLevelType() const { return type_; }
  com::Variant PriceLevelFixedPercentage() const { return com::Variant(fixedPercentage_); }
  com::ComPtr<levelsPerItem> PriceLevelsPerItem() const { return perItem_; }

  std::int32_t XMLInsert(xmlBldr& b) override;
  std::int32_t XMLQueryRs(xmlBldr& b) override;
  std::int32_t XMLModify(xmlBldr& b) override;
  void FromDom(const xml::Node& obj) override;
  const com::DispatchTable& Table() const override;

 protected:
  bool ReadField(const std::string& name, const xml::Node& field) override;
  void CheckFields() override { CheckName(31); }

 private:
  std::string type_;
  float fixedPercentage_ = 0;
  com::ComPtr<levelsPerItem> perItem_;
};

class PriceLevels : public ListCollection<PriceLevel> {
 public:
  PriceLevels() : ListCollection<PriceLevel>(kPriceLevelTraits) {}
  // Saved records loaded as New ones, to be added by the next commit.
  using qcList::LoadFromRetList;

  // ---- library-internal ----
  // A new level under its name, New; master only, so the company's list always refuses it.
  com::ComPtr<PriceLevel> Add(const std::string& Name, bool IsActive = true);

  const com::DispatchTable& Table() const override;

 protected:
  bool SendsMaxReturned() const override { return false; }
  // The date span carries the dates alone, so the package answers with active records.
  bool DateSpanIsBare() const override { return true; }
};

}  // namespace tandrel
