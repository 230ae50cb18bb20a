// The merge fields of letter templates (LetterFields.h).
#include "templates/LetterFields.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <set>
#include <sstream>

#include "ContactHost.h"
#include "com/dispatch.h"
#include "com/enum.h"
#include "com/late.h"
#include "com/safearray.h"
#include "merge/MergeKeys.h"
#include "templates/FieldCaptions.h"

namespace donors::templates {

namespace {

std::string Lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

std::string Text(const com::Variant& v) { return v.IsEmpty() || v.IsNull() || v.IsObject() ? std::string() : v.ToString(); }

// The keys a letter most often carries, listed first in their groups in this order.
constexpr const char* kFirst[] = {
    "salutationFormal", "salutationInformal", "addresseeFormal", "addresseeInformal", "display", "fname", "lname",
    "companyname", "address", "city", "state", "zip", "email", "membersince", "actualAmount", "actualDate",
    "receiptedAmount", "DonationFund", "ExpectedAmount", "ExpectedDate", "PledgeBalance", "PledgeFund",
    "nextPaymentAmount", "DonationTotalSum",
};

// The caption the picker shows for a key: its own, else the key itself.
std::string CaptionOf(const std::string& key) {
  const std::string_view caption = FieldCaption(key);
  return caption.empty() ? key : std::string(caption);
}

// The group a key of the vocabulary is listed under.
std::string CategoryOf(merge::Block block, bool pledges) {
  switch (block) {
    case merge::Block::Aggregates: return "Giving Totals";
    case merge::Block::Own: return pledges ? "Pledge" : "Gift";
    case merge::Block::Pledge: return "Pledge";
    default: return "Donor";
  }
}

merge::Kind KindOf(std::int32_t contentType) {
  using merge::Kind;
  return contentType == 4 ? Kind::Pledges : contentType == 2 || contentType == 5 ? Kind::Donations : Kind::Donors;
}

// Whether the comma-separated content types `types` (-1 when empty) hold `contentType`, each
// item compared as a whole number.
bool TypesHold(const std::string& types, std::int32_t contentType) {
  if (types.find_first_not_of(" ") == std::string::npos) return contentType == -1;
  std::stringstream items(types);
  for (std::string item; std::getline(items, item, ',');) {
    const auto first = item.find_first_not_of(' '), last = item.find_last_not_of(' ');
    if (first != std::string::npos && item.substr(first, last - first + 1) == std::to_string(contentType)) return true;
  }
  return false;
}

bool Shown(const merge::MergeKey& k) {
  const std::string_view key = k.key;
  // Tables of payments or installments, and the digits kept for sorting by date.
  return key.find("Table") == std::string_view::npos && key != "transactions" && k.rule != merge::Rule::DateDigits &&
         key.rfind("temp", 0) != 0;
}

}  // namespace

std::vector<std::string> LetterFields::KeysFor(std::int32_t contentType) {
  std::vector<std::string> keys;
  std::set<std::string> seen;
  for (const merge::MergeKey* k : merge::KeysOf(KindOf(contentType)))
    if (Shown(*k) && seen.insert(Lower(std::string(k->key))).second) keys.emplace_back(k->key);
  return keys;
}

std::vector<LetterField> LetterFields::OwnFieldsFor(std::int32_t contentType) {
  const merge::Kind kind = KindOf(contentType);
  const bool pledges = kind == merge::Kind::Pledges;
  // Each shown key once, in the place of its first row, under the group of that row; a gift
  // letter's pledge keys (left empty in the gift's rows, filled for the payments of a pledge)
  // under "Pledge".
  std::vector<std::pair<std::string, std::string>> keys;  // key, group
  std::map<std::string, std::size_t> at;
  for (const merge::MergeKey* k : merge::KeysOf(kind)) {
    if (!Shown(*k)) continue;
    const auto [place, added] = at.emplace(Lower(std::string(k->key)), keys.size());
    if (added) keys.emplace_back(k->key, CategoryOf(k->block, pledges));
    else if (k->block == merge::Block::Pledge) keys[place->second].second = "Pledge";
  }
  std::vector<LetterField> out;
  for (const char* group : {"Donor", "Gift", "Pledge", "Giving Totals"}) {
    for (const char* key : kFirst)
      for (const auto& [k, g] : keys)
        if (g == group && Lower(k) == Lower(key)) out.push_back({k, CaptionOf(k), g});
    for (const auto& [k, g] : keys) {
      const bool first = std::any_of(std::begin(kFirst), std::end(kFirst), [&](const char* f) { return Lower(f) == Lower(k); });
      if (g == group && !first) out.push_back({k, CaptionOf(k), g});
    }
  }
  return out;
}

std::vector<LetterField> LetterFields::ModuleFieldsFor(std::int32_t contentType) {
  const com::Variant mailings = com::Get(com::Get(com::Get(contact::App(), "Modules"), "Benivo"), "Mailings");
  const com::Variant schema = com::Get(mailings, "FieldSchema");
  // Emptied first: the holder keeps its documents by key, and a key added again is refused.
  com::Call(schema, "Init");
  com::Call(com::Get(com::Get(contact::App(), "Modules"), "Loader"), "FireEvent", std::string("mailing-fields"));
  std::vector<LetterField> out;
  std::set<std::string> seen;
  com::ForEach(com::Get(schema, "Doms"), [&](const com::Variant& document) {
    com::ForEach(com::Call(document, "selectNodes", std::string("/fields/category")), [&](const com::Variant& category) {
      const std::string group = Text(com::Call(category, "getAttribute", std::string("name")));
      com::ForEach(com::Call(category, "selectNodes", std::string("field")), [&](const com::Variant& field) {
        const std::string id = Text(com::Call(field, "getAttribute", std::string("id")));
        std::string name = Text(com::Call(field, "getAttribute", std::string("name")));
        if (id.empty() || !TypesHold(Text(com::Call(field, "getAttribute", std::string("mailingtypes"))), contentType) ||
            !seen.insert(Lower(id)).second)
          return;
        out.push_back({id, name.empty() ? id : name, group.empty() ? std::string("Other") : group});
      });
    });
  });
  return out;
}

std::vector<LetterField> LetterFields::FieldsFor(std::int32_t contentType) {
  std::vector<LetterField> out = OwnFieldsFor(contentType);
  for (LetterField& f : ModuleFieldsFor(contentType)) out.push_back(std::move(f));
  return out;
}

com::Variant LetterFields::Keys(std::int32_t contentType) const {
  std::vector<com::Variant> items;
  for (auto& k : KeysFor(contentType)) items.emplace_back(k);
  return com::Variant(com::SafeArray::FromVector(std::move(items)));
}

com::Variant LetterFields::Fields(std::int32_t contentType) const {
  std::vector<com::Variant> items;
  for (auto& f : FieldsFor(contentType)) {
    std::vector<com::Variant> one{com::Variant(f.id), com::Variant(f.name), com::Variant(f.category)};
    items.emplace_back(com::SafeArray::FromVector(std::move(one)));
  }
  return com::Variant(com::SafeArray::FromVector(std::move(items)));
}

const com::DispatchTable& LetterFields::Table() const {
  static const auto t = com::DispatchTable::Build<LetterFields>("LetterFields")
                            .Method("Keys", &LetterFields::Keys)
                            .Method("Fields", &LetterFields::Fields)
                            .Done();
  return t;
}

}  // namespace donors::templates
