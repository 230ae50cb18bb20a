// The donor step of a post: every donor of the batch becomes (or stays) a customer of the
// package, found by the donor's accounting id or by name, refused when two donors would share a
// name or the customer found belongs to another donor; the found ones are updated and committed
// in one message, each new one in a message of its own; the customers of every commit that
// succeeded are linked to their donors.
#include <map>
#include <memory>
#include <set>

#include "accounting/QBManage.h"

#include "Shared.h"
#include "tandrel/Address.h"
#include "tandrel/Company.h"
#include "tandrel/LibraryState.h"
#include "tandrel/QBConnection.h"
#include "tandrel/names/Customers.h"

namespace donations::accounting {

using namespace shared;

namespace {

constexpr const char* kDonorsText = "Posting Transaction Donors to QuickBooks...";
// Package error codes are compared as unsigned values, so the signed number of an error must be
// cast to `std::uint32_t` first; compared as it stands, it would be negative.
constexpr std::uint32_t kNameInUse = 0x800403F9u;
constexpr std::uint32_t kPackageStatus = 0x800403E9u;

// The cast fails on a missing or different collection, and the error raised for that ends up in a
// step's report. The reference returned owns nothing, so it is good only while the company keeps
// the collection.
tandrel::Customers& CustomersOf(tandrel::Company& company) {
  auto* list = dynamic_cast<tandrel::Customers*>(company.Collection("Customers").get());
  if (!list) com::Raise(91, "QBManage", "The QuickBooks customer list is not available.");
  return *list;
}

// Null for an empty pointer as well as for an object of another type, so callers test the result
// before they use it.
tandrel::Customer* AsCustomer(const com::ComPtr<tandrel::qcListObject>& o) {
  return dynamic_cast<tandrel::Customer*>(o.get());
}

// The first `n` characters of a text; a blank text is one blank.
std::string Cut(const std::string& text, std::size_t n) { return Trim(text).empty() ? std::string(" ") : FirstChars(text, n); }

std::string Field(const com::Variant& item, const char* name) { return Text(com::Get(item, name)); }

// Only the exact text "LastFirst" picks `Description`; any other format, an empty one included,
// falls to `FriendlyDisplay`. New customers are added under this name and found ones are renamed
// to it.
std::string PostedName(const com::Variant& item, const std::string& format) {
  return format == "LastFirst" ? Field(item, "Description") : Field(item, "FriendlyDisplay");
}

// Ignores case and outer blanks, so " Ann Lee" and "ann lee" are the same. The index below and the
// duplicate check ignore case only.
bool SameName(const std::string& a, const std::string& b) { return Lower(Trim(a)) == Lower(Trim(b)); }

// From this many donors on, the company's customers are read in one query; below it, only the
// customers the donors name (by list id and by either name form), also in one message.
constexpr std::int32_t kReadAllFrom = 50;

// The customers the package answered, by list id and by name (names compare without case there).
struct CustomerIndex {
  // The pointers are borrowed from the list the index was built from. It must not be used once
  // that list has been cleared, which is why its scope ends before the new customers are added.
  std::map<std::string, tandrel::Customer*> byId, byName;
  explicit CustomerIndex(const tandrel::Customers& customers) {
    for (const auto& element : customers.Elements())
      if (auto* c = AsCustomer(element)) {
        byId[c->ListID()] = c;
        // Of two customers whose names differ only in case, the later one in the list is the one
        // found.
        byName[Lower(c->FullName())] = c;
      }
  }
  tandrel::Customer* Id(const std::string& id) const {
    auto it = byId.find(id);
    return it == byId.end() ? nullptr : it->second;
  }
  tandrel::Customer* Name(const std::string& name) const {
    auto it = byName.find(Lower(name));
    return it == byName.end() ? nullptr : it->second;
  }
};

}  // namespace

// Works in two passes: the first matches each donor to a customer and refuses conflicts before
// anything is committed, the second adds the donors that matched none. Between them the passes
// communicate through the items themselves, in `EntityType` and the "QBName" info. Errors raised
// inside end in the report, not at the caller.
void QBManage::CommitCustomers(const com::Variant& donors, PostContext& post) {
  post.outcome.namesAccepted = false;
  try {
    auto& customers = CustomersOf(*Company());
    // The commit sends what this list holds, so customers left from earlier work must go first.
    customers.Clear();
    if (post.summaryType == kSummary) {
      Advance(post, 1, kDonorsText);
      // A summary post puts everything on one customer, taken from the donor item stored under key
      // 1.
      const std::string name = Field(com::Call(donors, "ItemByKey", std::int32_t{1}), "FriendlyDisplay");
      auto* customer = AsCustomer(customers.GetByFullName(name));
      // Holds a new customer alive while the plain pointer to it is used below.
      com::ComPtr<tandrel::Customer> added;
      if (!customer) {
        added = customers.Add(name);
        customer = added.get();
      }
      customer->SetIsActive(true);
      // Written only when the notes are blank, so notes a user typed in the package are kept.
      if (Trim(customer->TextOf(tandrel::Customer::kNotes)).empty()) customer->SetText(tandrel::Customer::kNotes, "Benivo");
    } else {
      std::set<std::string> seenFriendly, seenDescription;
      bool refused = false;
      const std::int32_t n = com::Get(donors, "Count").ToInt32();
      std::vector<com::Variant> items;
      for (std::int32_t i = 1; i <= n; ++i) items.push_back(com::Call(donors, "Item", i));
      // With 49 donors the query names 49 ids and 98 names, two for each donor; with 50 the whole
      // customer list is read instead.
      if (n >= kReadAllFrom) {
        customers.GetAll();
      } else {
        std::vector<std::string> ids, names;
        for (const auto& item : items) {
          ids.push_back(Field(item, "Display"));
          names.push_back(Field(item, "FriendlyDisplay"));
          names.push_back(Field(item, "Description"));
        }
        customers.GetByKeys(ids, names);
      }
      const CustomerIndex index(customers);
      for (const auto& item : items) {
        // A donor that is accepted counts 1.75 in all: 0.75 here and 1 more when its customer is
        // updated below or added in the second pass. A refused donor counts only the 0.75.
        Advance(post, 0.75, kDonorsText);
        const std::string friendly = Field(item, "FriendlyDisplay");
        const std::string description = Field(item, "Description");
        // `insert` reports false in `second` when the name is already there, so with "Ann Lee" and
        // "ann lee" in one batch the second is the one reported. The display name is checked under
        // every format, the description only when the format is not "DisplayName".
        bool duplicate = !seenFriendly.insert(Lower(friendly)).second;
        if (post.nameFormat != "DisplayName" && !seenDescription.insert(Lower(description)).second) duplicate = true;
        if (duplicate) {
          post.status.Report(friendly, " - ", "Duplicate name in post. One of the donor names must be changed in Benivo.");
          // The loop goes on after a refusal, so one attempt reports the conflicts of all the
          // donors.
          refused = true;
          continue;
        }
        tandrel::Customer* customer = nullptr;
        const std::string linked = Field(item, "Display");
        // 0 is a customer found by the donor's stored list id, 1 one found by name, 2 none found,
        // so a new one is needed. A stored id the package no longer answers falls through to the
        // search by name and ends as 1 or 2.
        std::int16_t entityType = 1;
        if (!linked.empty()) {
          entityType = 0;
          customer = index.Id(linked);
        }
        if (!customer) {
          entityType = 1;
          customer = index.Name(friendly);
          if (!customer && description != friendly) customer = index.Name(description);
        }
        if (!customer) entityType = 2;
        // The second pass reads this back to tell which donors still need a customer.
        com::Put(item, "EntityType", entityType);
        // Only a match by name can hit a customer that belongs to someone else; a match by list id
        // follows the donor's own link.
        if (entityType == 1) {
          com::Variant otherLastFirst{""}, otherFirstLast{""};
          const bool taken = com::Call(DonorManage(), "GetDonorNameForAccountingID", customer->ListID(), post.nameFormat,
                                       com::Variant::ByRef(otherLastFirst), com::Variant::ByRef(otherFirstLast))
                                 .ToBool();
          if (taken) {
            const std::string otherLF = Text(otherLastFirst), otherFL = Text(otherFirstLast);
            // Shows the name form in which the two donors differ: for "Lee, Ann" against "Lee,
            // Anna" the last-first names, but when those are equal the display names.
            const bool descriptionDiffers = description != otherLF;
            post.status.Report(descriptionDiffers ? description : friendly, " - ", "Another Benivo donor (",
                               descriptionDiffers ? otherLF : otherFL, ") has already been linked to the QuickBooks customer (",
                               customer->FullName(), ").");
            // If neither name form agrees with the other donor's, the customer carries a name that
            // is not its owner's and is the one to rename. If either form agrees, the two donors
            // clash and the posted one must change.
            if (Lower(description) != Lower(otherLF) && Lower(friendly) != Lower(otherFL))
              post.status.Report("Rename the customer in QuickBooks to match the linked Benivo donor name.");
            else
              post.status.Report("The donor name being posted must be changed in Benivo.");
            refused = true;
            continue;
          }
        }
        // For 0 and 1 a customer was found, so the pointer is not null here.
        if (entityType != 2) {
          Advance(post, 1, kDonorsText);
          // Must be stored before the update, which may rename the customer: the error handler
          // compares this earlier name with the posted one to choose its message.
          com::Put(item, "Info", std::string("QBName"), customer->FullName());
          UpdateCustomer(*customer, item, post);
        }
      }
      // One refused donor stops the whole step with nothing committed and `namesAccepted` still
      // false.
      if (refused) return;
    }
    // Says only that the names passed the checks. A commit refused later sets the failed flag but
    // leaves this true.
    post.outcome.namesAccepted = true;
    // A refusal in here is reported, not raised, so the new customers below are still tried.
    CommitCustomerList(donors, post);
    if (post.summaryType == kSummary) return;

    // Each new customer is added and committed on its own, so one the package refuses keeps no
    // other out, and its report lines stand with its donor's.
    const std::int32_t n = com::Get(donors, "Count").ToInt32();
    for (std::int32_t i = 1; i <= n; ++i) {
      const com::Variant item = com::Call(donors, "Item", i);
      if (Int(com::Get(item, "EntityType")) != 2) continue;
      Advance(post, 1, kDonorsText);
      // Leaves the next commit with just this one customer.
      customers.Clear();
      auto added = customers.Add(PostedName(item, post.nameFormat));
      com::Put(item, "Info", std::string("QBName"), added->FullName());
      UpdateCustomer(*added, item, post);
      CommitCustomerList(donors, post);
    }
  } catch (const com::ComError& e) {
    // An error raised in the loop above, for instance by `Add`, ends it: the donors after that one
    // are not added, while commits already made stand.
    CustomerErrorHandler(e.description(), e.number(), donors, post);
  }
}

// Changes the customer object only; sending it is left to the caller. Errors are reported under
// the donor's display name and not raised, so the caller's loop continues with the next donor.
void QBManage::UpdateCustomer(tandrel::Customer& customer, const com::Variant& item, PostContext& post) {
  const std::string friendly = Field(item, "FriendlyDisplay");
  try {
    com::Variant donor;
    try {
      donor = com::Call(DonorManage(), "GetDonor", Int(com::Get(item, "id")));
    } catch (const com::ComError&) {
      // A failed call is treated like a donor not found, so both give the same report.
      donor = com::Variant::Nothing();
    }
    if (!donor.IsObject() || donor.IsNothing()) {
      post.status.Report(friendly, " - Unable to retrieve the donor information from Benivo.  The donor may have been deleted.");
      return;
    }
    auto& customers = CustomersOf(*Company());
    const std::string posted = PostedName(item, post.nameFormat);
    bool keptName = false;
    if (!SameName(posted, customer.FullName())) {
      bool renamed = false;
      std::uint32_t number = 0;
      try {
        renamed = customers.Rename(customer, posted);
      } catch (const com::ComError& e) {
        number = static_cast<std::uint32_t>(e.number());
        // Any other error goes to the outer catch; only a name in use has a way out below.
        if (number != kNameInUse) throw;
      }
      // The wanted name is taken, but the customer already bears one of the donor's two name
      // forms, so it keeps that. For example, posting "Lee, Ann" onto customer "Ann Lee" while
      // another entry holds "Lee, Ann" leaves "Ann Lee" in place.
      if (number == kNameInUse &&
          (SameName(customer.FullName(), Field(item, "Description")) || SameName(customer.FullName(), friendly))) {
        keptName = true;
      } else if (!renamed) {
        post.status.Report(posted, " - QuickBooks customer (", customer.FullName(), ") cannot be renamed to the Benivo donor name (",
                           posted, ") ", "because that name already exists as a customer in QuickBooks.  Rename the donor in Benivo.");
        return;
      }
    }
    using C = tandrel::Customer;
    auto text = [&](const char* name) { return Text(com::Get(donor, name)); };
    const bool includeName = post.includeNameInAddress;
    // Each text is cut to the length given, so a title of 20 characters keeps its first 15. The
    // email below is not cut.
    customer.SetText(C::kSalutation, Cut(text("Title"), 15));
    customer.SetText(C::kFirstName, Cut(text("FName"), 25));
    customer.SetText(C::kMiddleName, Cut(text("MName"), 5));
    customer.SetText(C::kLastName, Cut(text("LName"), 25));
    customer.SetText(C::kCompanyName, Cut(text("CompanyName"), 41));
    customer.SetText(C::kEmail, Trim(text("Email")).empty() ? std::string(" ") : text("Email"));
    customer.SetText(C::kPhone, Cut(text("Phone"), 21));
    auto bill = customer.BillTo();
    // With the name included, the address moves down a line: name, `Address1`, `Address2`. Without
    // it the lines are `Address1`, `Address2` and a blank, which overwrites a third line left by
    // an earlier post.
    bill->SetLine1(Cut(includeName ? friendly : text("Address1"), 41));
    bill->SetLine2(Cut(includeName ? text("Address1") : text("Address2"), 41));
    bill->SetLine3(includeName ? Cut(text("Address2"), 41) : std::string(" "));
    bill->SetCity(Cut(text("City"), 31));
    bill->SetState(Cut(text("State"), 21));
    bill->SetPostalCode(Cut(text("Zip"), 13));
    bill->SetCountry(Cut(text("Country"), 31));
    customer.SetIsActive(!com::Get(donor, "Deleted").ToBool());
    // The donor's id travels on the customer: linking after the commit and the error report both
    // find the donor through it.
    customer.SetUserData(com::Variant(Int(com::Get(item, "id"))));
    if (Trim(customer.TextOf(C::kNotes)).empty()) customer.SetText(C::kNotes, "Benivo");
    // Brings both name forms of the item to the name kept. In the example above `Description`
    // becomes "Ann Lee", so `PostedName` gives the customer's real name under either format.
    if (keptName) {
      if (SameName(Field(item, "Description"), customer.FullName()))
        com::Put(item, "FriendlyDisplay", Field(item, "Description"));
      else if (SameName(friendly, customer.FullName()))
        com::Put(item, "Description", friendly);
    }
  } catch (const com::ComError& e) {
    post.status.Report(friendly, " - ", "QBManage:UpdateCustomer:", e.description());
  }
}

// Validates and commits what the master customer list holds and links the donors of a commit
// that succeeded; a failed commit links none of them.
void QBManage::CommitCustomerList(const com::Variant& donors, PostContext& post) {
  auto& customers = CustomersOf(*Company());
  std::string description;
  std::int32_t number = 0;
  bool valid = false;
  // A refusal without a raised error is reported from the customers' own errors.
  try {
    valid = customers.Validate();
  } catch (const com::ComError& e) {
    description = e.description();
    number = e.number();
  }
  if (!valid) {
    // When `Validate` answers false without raising, the description is empty and the number 0, so
    // the handler has only the customers' own errors to report.
    CustomerErrorHandler(description, number, donors, post);
    return;
  }
  bool failed = false;
  try {
    failed = customers.Commit() != 0;
  } catch (const com::ComError& e) {
    failed = true;
    description = e.description();
    number = e.number();
  }
  if (failed) CustomerErrorHandler(description, number, donors, post);
  else UpdatePostedCustomers(post);
}

// The links go in one document transaction (one commit for the whole list, not one per
// donor); a link that fails is reported and the others are still kept.
void QBManage::UpdatePostedCustomers(PostContext& post) {
  try {
    auto& customers = CustomersOf(*Company());
    const com::Variant manage = DonorManage();
    host::OwnTransaction tx;
    for (const auto& element : customers.Elements()) {
      auto* customer = AsCustomer(element);
      // Without a list id, or still in the new state, there is nothing in the package to link to.
      if (!customer || customer->ListID().empty() || customer->ObjectState() == tandrel::qoObjectStateNew) continue;
      const std::int32_t donorId = Int(customer->UserData());
      // An id of 0 means the customer carries no donor; the set spares a donor already linked in
      // this post a second call.
      if (donorId == 0 || post.linkedDonors.count(donorId)) continue;
      try {
        com::Call(manage, "UpdateDonorAccountingId", donorId, customer->ListID());
        post.linkedDonors.insert(donorId);
      } catch (const com::ComError& e) {
        post.status.Report("QBManage:UpdatePostedCustomers:", e.description());
      }
    }
    tx.Commit();
  } catch (const com::ComError& e) {
    post.status.Report("QBManage:UpdatePostedCustomers:", e.description());
  }
}

void QBManage::CustomerErrorHandler(const std::string& description, std::int32_t number, const com::Variant& donors,
                                    PostContext& post) {
  try {
    // Set before anything that can raise, so the post counts as failed even when no text is found
    // to report.
    post.status.failed = true;
    bool reported = false;
    // Without a connection `Company` would raise, and its error would be reported in place of the
    // one passed in.
    if (connection_) {
      auto& customers = CustomersOf(*Company());
      for (const auto& element : customers.Elements()) {
        auto* customer = AsCustomer(element);
        if (!customer) continue;
        auto errors = customer->Errors();
        for (std::int32_t i = 1; i <= errors->Count(); ++i) {
          auto error = errors->Item(com::Variant(i));
          if (error->Description().empty()) continue;
          reported = true;
          const std::uint32_t code = static_cast<std::uint32_t>(error->Number());
          const std::int32_t donorId = Int(customer->UserData());
          if (code == kPackageStatus && donorId != 0) {
            const com::Variant item = com::Call(donors, "ItemByKey", donorId);
            const std::string posted = PostedName(item, post.nameFormat);
            const std::string qbName = Text(com::Get(item, "Info", std::string("QBName")));
            // A posted name that differs from the name stored before the update means a rename was
            // wanted; equal names mean the clash is with another entry in the package.
            if (!SameName(posted, qbName))
              post.status.Report(posted, " - QuickBooks customer (", qbName, ") cannot be renamed to the Benivo donor name (", posted,
                                 ") ", "because that name already exists as a customer in QuickBooks.  Rename the donor in Benivo.");
            else
              post.status.Report(posted, " - QuickBooks customer (", qbName, ") cannot be updated because that name already exists as a ",
                                 "customer in QuickBooks in a different format.  Rename the duplicate customer in QuickBooks.");
          } else if (code == kNameInUse) {
            post.status.Report(customer->FullName(),
                               " - Cannot be added or updated in QuickBooks because this name already exists in one of the "
                               "QuickBooks Name Lists (such as Customer, Vendor, Employee, Other Names). ",
                               "Options for resolution include moving this name to the QuickBooks Customer List or changing "
                               "the name in QuickBooks or Benivo.");
          } else {
            post.status.Report(customer->FullName(), " - ", error->Description());
          }
        }
      }
    }
    // The error passed in is the fallback, used only when no customer had an error text of its
    // own, so one failure is not reported twice.
    if (!reported && !description.empty()) {
      if (static_cast<std::uint32_t>(number) == kNameInUse)
        post.status.Report("Duplicate name in post. One of the donor names must be changed in Benivo. ", description);
      else
        post.status.Report("QBManage:CommitCustomers:", description);
    }
  } catch (const com::ComError& e) {
    post.status.Report("QBManage:CustomerErrorHandler:", e.description());
  }
}

}  // namespace donations::accounting
