// The find-donor dialog: eleven inputs, the search or results page chosen by the search text,
// the picked donor as its result, and the add-donor child step whose new donor becomes the
// pick.
#include "DialogHost.h"
#include "Members.h"
#include "com/late.h"
#include "dialogs/Controllers.h"

namespace donors {

using com::Variant;
namespace m = members;

GetDonorDialog::GetDonorDialog() {
  P(kAllowNew) = Variant(false);
  P(kForceAdvanced) = Variant(false);
  P(kAllowAdvanced) = Variant(true);
  P(kShowAll) = Variant(false);
  P(kGetType) = Variant(std::int16_t{0});
  P(kDonorId) = Variant(std::int32_t{0});
  P(kDonorName) = Variant(std::string());
  P(kEntityType) = Variant(std::int32_t{0});
}

const com::DispatchTable& GetDonorDialog::Table() const {
  using D = GetDonorDialog;
  static const auto table = [] {
    auto b = com::DispatchTable::Build<D>("GetDonorDialog");
    m::Variant<D, kTitle>(b, "Title");
    m::Variant<D, kHeading>(b, "Heading");
    m::Variant<D, kDescription>(b, "Description");
    m::Bool<D, kAllowNew>(b, "AllowNew");
    m::Bool<D, kForceAdvanced>(b, "ForceAdvanced");
    m::Bool<D, kAllowAdvanced>(b, "AllowAdvanced");
    m::Bool<D, kShowAll>(b, "ShowAll");
    m::Int16<D, kGetType>(b, "GetType");
    m::Variant<D, kFilterList>(b, "FilterList");
    m::Variant<D, kSearchField>(b, "SearchField");
    m::Variant<D, kSearchString>(b, "SearchString");
    m::ShowMembers(b);
    m::ReadOnly<D, kDonorId>(b, "DonorId");
    m::ReadOnly<D, kDonorName>(b, "DonorName");
    m::ReadOnly<D, kEntityType>(b, "EntityType");
    return b.Done();
  }();
  return table;
}

void GetDonorDialog::BeforeLoad(const Variant& cookie) {
  const std::string name = cookie.IsString() ? cookie.RawString() : std::string();
  dialoghost::Store("matchedorg", Variant(name == "matchedorg"));
  dialoghost::Store("paymentmatchedorg", Variant(name == "paymentmatchedorg"));
}

void GetDonorDialog::OnHandleInputValues() {
  Input(kTitle, "Title", "title");
  Input(kHeading, "Heading", "heading");
  Input(kAllowNew, "AllowNew", "allow-new");
  Input(kAllowAdvanced, "AllowAdvanced", "allow-advanced");
  Input(kForceAdvanced, "ForceAdvanced", "force-advanced");
  Input(kDescription, "Description", "description");
  Input(kFilterList, "FilterList", "filter-list");
  Input(kGetType, "GetType", "search-type");
  Input(kSearchField, "SearchField", "search-field");
  Input(kSearchString, "SearchString", "search-str");
  Input(kShowAll, "ShowAll", "show-all");
  // An empty search text opens the search; anything else (a blank, Null) the results.
  const Variant& search = Value(kSearchString);
  const bool empty = search.IsEmpty() || (search.IsString() && search.RawString().empty());
  SetPage(empty ? kSearchPage : kResultsPage);
}

void GetDonorDialog::OnHandleReturnValue(Variant& returnValue) {
  if (!IsTrueReturn(returnValue)) return;
  P(kDonorId) = Variant(Direct("donor-id").ToInt32());
  P(kDonorName) = Variant(Direct("donor-name").ToString());
  P(kEntityType) = Variant(Direct("donor-entitytype").ToInt32());
}

void GetDonorDialog::OnDialogChildComplete(Variant& child, const Variant& cookie, Variant& allowClose) {
  if (!cookie.IsString() || cookie.RawString() != "adddonor") return;
  const Variant returned = dialoghost::ReturnValue();
  const bool added = !returned.IsNull() && dialoghost::AsBoolean(returned);
  if (added) {
    dialoghost::Store("donor-id", com::Get(child, "DonorId"));
    dialoghost::Store("donor-name", com::Get(child, "DonorName"));
    dialoghost::Store("donor-entitytype", com::Get(child, "EntityType"));
    // Closing runs this dialog's own close, which takes the new donor as the pick.
    com::Call(dialoghost::Dialog(), "Close");
  } else {
    com::Call(dialoghost::Dialog(), "GoNext", std::string(kSearchPage));
  }
  allowClose = Variant(false);
}

}  // namespace donors
