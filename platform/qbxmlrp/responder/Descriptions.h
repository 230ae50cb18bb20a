// Our description of the requests' elements: for each aggregate, its child elements in
// order, which are required or repeat, the form of their values and the version they came
// with. A request is checked against it before anything runs; a misfit makes the whole
// message a parse error, as the package's schema check does.
//
// An aggregate is described by one line of tokens, `Name[!][*][:form][@version][^version][#EDITION]`,
// where `!` is required, `*` repeats, `@` names the version an element came with and `^` the
// one it was dropped at, `#US` (`#CA`, `#UK`, `#AU`) limits it to that edition, the form is text (the default), text(N)
// (at most N characters), bool, int, amount (two decimals), price, quantity, percent (up to
// five), date, datetime, id, guid, enum(A,B,…), any (content not checked) or the name of another
// described aggregate; tokens joined by `|` share one place and may come in any mix (an
// element named twice there, for two spans of versions, has the form of its version). The
// number forms follow the version: they widened at 7.0.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "FlatMessage.h"

namespace xml {
class Node;
class NodeView;
}

namespace qbxmlrp {

class Descriptions {
 public:
  void Define(const std::string& aggregate, const std::string& line);
  // From now on an element named in `byName` that a line gives the form `form` takes the
  // form named for it instead (a reference's full-name limit follows its list).
  void Specialise(const std::string& form, std::unordered_map<std::string, std::string> byName) {
    specialised_[form] = std::move(byName);
  }
  bool Has(const std::string& aggregate) const { return rules_.count(aggregate) != 0; }
  // "" when `element` fits the description of `aggregate` at `version` in the package's
  // edition `country` ("US", "CA", "UK", "AU"), else why not.
  std::string Check(const xml::Node& element, const std::string& aggregate, double version,
                    const std::string& country = "US") const;
  // The same check of an element of a message read flat.
  std::string Check(FlatMessage::View element, const std::string& aggregate, double version,
                    const std::string& country = "US") const;

 private:
  struct Rule {
    std::string name;
    bool required = false, repeat = false;
    std::string form = "text";
    std::size_t maxLength = 0;  // characters; 0 for any length
    std::vector<std::string> values;
    double since = 0;
    double until = 0;  // 0 for never dropped
    std::string edition;  // "" for every edition
    bool valueForm = false;  // a value form, not the name of a described aggregate
    bool anyText = false;    // the form "text": every value fits, none need be read
    bool anyContent = false; // the form "any": the content is not checked
  };
  using Place = std::vector<Rule>;
  // Whether the rule's element is taken at `version` (came with it or before, not yet dropped).
  static bool Applies(const Rule& r, double version);
  template <class View>
  std::string CheckView(View element, const std::string& aggregate, const std::vector<Place>& places, double version,
                        const std::string& country) const;
  std::string CheckValue(const Rule& rule, const std::string& text, double version) const;
  // Looked up for every aggregate of every request: hashed, not searched in order.
  std::unordered_map<std::string, std::vector<Place>> rules_;
  std::unordered_map<std::string, std::unordered_map<std::string, std::string>> specialised_;
};

// A version text ("13.0", "CA3.0") as its number.
double VersionNumber(const std::string& text);

}  // namespace qbxmlrp
