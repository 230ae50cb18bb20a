// Item lines over a canned company: the arithmetic of amount, cost and quantity, the guards
// and owner checks, assigning an item from either side, the collection's totals, the qbXML
// forms of each owner and the grid's field texts.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "canned_company.h"
#include "com/late.h"
#include "tandrel/base/txnItemLine.h"
#include "tandrel/accounts/Accounts.h"
#include "tandrel/items/ItemInventory.h"
#include "tandrel/items/Items.h"
#include "tandrel/names/Customers.h"
#include "tandrel/taxes/SalesTaxCodes.h"
#include "tandrel/xmlBldr.h"
#include "xml/document.h"
#include "tandrel/Preferences.h"
#include "tandrel/Company.h"

namespace tandrel {
namespace {

using testing::Reply;
// ErrorOf runs a callable and gives the error number it raised, or 0 when it returned normally.
// The tables below rely on that 0 to mean that a setter accepted its value.
constexpr auto ErrorOf = testing::RaisedNumber;

// Stands in for a line's owner at the far end of the event sink. It keeps what arrived in order,
// so a test can check how many events of one number came, through Count, or the exact sequence,
// through trail. Tests clear these vectors just before the step they measure, because adding a
// line raises events of its own.
class Relay : public com::Object {
 public:
  std::vector<std::int32_t> events;
  // An amount change leaves "event 1: ", since its parameter converts to an empty text. The
  // expected sequences below are written in that form, trailing blank included.
  std::vector<std::string> trail;  // "event id: text" as each arrived
  std::string refuseTax;  // a tax item's name the owner refuses
  void qoEvent(com::Variant& id, com::Variant& param) {
    events.push_back(id.ToInt32());
    // The text is taken before the parameter can be replaced below, so the trail holds what the
    // sender passed.
    trail.push_back("event " + std::to_string(id.ToInt32()) + ": " + param.ToString());
    if (id.ToInt32() == qoEventItemTaxCodeQuery && param.ToString() == refuseTax) param = com::Variant("");
  }
  int Count(std::int32_t id) const { return static_cast<int>(std::count(events.begin(), events.end(), id)); }
  const com::DispatchTable& Table() const override {
    // Built on the first call and shared by all Relay objects afterwards. The text "qoEvent" is
    // the name a late-bound caller looks up, so it must change together with the sender's.
    static const auto table = com::DispatchTable::Build<Relay>("Relay").Method("qoEvent", &Relay::qoEvent).Done();
    return table;
  }
};

// Wraps records in one successful response element named by rs, such as ItemQueryRs, and hands
// that to Reply. The records go in as raw text, so they must already be well-formed XML. Empty
// records with the OK status are how the tests make a lookup find nothing.
std::string Rs(const std::string& rs, const std::string& records) {
  return Reply("<" + rs + " requestID=\"1\" statusCode=\"0\" statusSeverity=\"Info\" statusMessage=\"Status OK\">" +
               records + "</" + rs + ">");
}

// The name is what items and customers refer to the code by; the taxable flag decides between a
// customer's code and an item's when a sales line picks one.
std::string TaxCodeRet(const std::string& id, const std::string& name, bool taxable) {
  return "<SalesTaxCodeRet><ListID>" + id + "</ListID><Name>" + name + "</Name><IsActive>true</IsActive><IsTaxable>" +
         (taxable ? "true" : "false") + "</IsTaxable></SalesTaxCodeRet>";
}

// Gives each test a company with one account, two sales tax codes and three items, and an event
// sink with the relay listening on it. The static helpers make or read lines apart from that sink,
// while Lines attaches it, so lines from Read raise nothing the relay can hear.
class ItemLinesTest : public testing::CannedCompanyTest {
 protected:
  void SetUp() override {
    // Comes first because the steps below use the processor and the masters that the base fixture
    // provides.
    CannedCompanyTest::SetUp();
    // Each assignment replaces the canned replies for the query that follows it. Only Fees is
    // loaded here. The account Program Expenses, which the item Hours names, is left out on
    // purpose of this list, and a test that needs its type supplies the reply itself.
    processor->replies = {Rs("AccountQueryRs",
                             "<AccountRet><ListID>A1</ListID><Name>Fees</Name><FullName>Fees</FullName><IsActive>true"
                             "</IsActive><AccountType>Income</AccountType></AccountRet>")};
    ASSERT_EQ(Master<Accounts>("Accounts")->GetAll(), 1);
    // Tax is the taxable code and Non the one that is not. The items below refer to both by name.
    processor->replies = {Rs("SalesTaxCodeQueryRs", TaxCodeRet("S1", "Tax", true) + TaxCodeRet("S2", "Non", false))};
    ASSERT_EQ(Master<SalesTaxCodes>("SalesTaxCodes")->GetAll(), 2);
    // The three items differ in how they are priced. Consulting has separate sides, 25 for sale
    // and 15 for purchase. Surcharge has one side with a percentage of 10. Hours has one side with
    // a fixed price of 12.5 and no sales tax code. Most expected amounts in the tests are worked
    // out from these figures.
    processor->replies = {Rs(
        "ItemQueryRs",
        "<ItemServiceRet><ListID>I1</ListID><Name>Consulting</Name><FullName>Consulting</FullName><SalesTaxCodeRef>"
        "<FullName>Tax</FullName></SalesTaxCodeRef><SalesAndPurchase><SalesDesc>Advice</SalesDesc><SalesPrice>25"
        "</SalesPrice><PurchaseDesc>Bought advice</PurchaseDesc><PurchaseCost>15</PurchaseCost></SalesAndPurchase>"
        "</ItemServiceRet>"
        "<ItemServiceRet><ListID>I2</ListID><Name>Surcharge</Name><FullName>Surcharge</FullName><SalesTaxCodeRef>"
        "<FullName>Non</FullName></SalesTaxCodeRef><SalesOrPurchase><Desc>Ten percent</Desc><PricePercent>10"
        "</PricePercent><AccountRef><FullName>Fees</FullName></AccountRef></SalesOrPurchase></ItemServiceRet>"
        "<ItemServiceRet><ListID>I3</ListID><Name>Hours</Name><FullName>Hours</FullName><SalesOrPurchase><Desc>Time"
        "</Desc><Price>12.5</Price><AccountRef><FullName>Program Expenses</FullName></AccountRef></SalesOrPurchase>"
        "</ItemServiceRet>")};
    ASSERT_EQ(Master<Items>("Items")->GetAll(), 3);
    // Drops the three set-up queries, so that sent starts empty for the test body.
    processor->sent.clear();
    // The relay joins after the masters are loaded, so it starts the test with nothing recorded.
    sink->Events().Advise(relay.get(), cookie);
  }

  // The owner type decides which side of an item is used, which setters are accepted and which
  // element a line is written as, so it is set before a line can be added. Collections made here
  // within one test share one sink; a sink left muted by one would silence the others too.
  com::ComPtr<txnItemLines> Lines(std::int32_t owner) {
    auto lines = com::MakeObject<txnItemLines>();
    lines->SetOwnerType(owner);
    lines->SetEventSink(sink);
    return lines;
  }
  // A line read from a reply element of the owner.
  static com::ComPtr<txnItemLine> Read(std::int32_t owner, const std::string& text) {
    // The collection is local and is released on return, so the line that comes back lives on by
    // its own reference. Positions count from 1, and the element read is the only line.
    xml::Document doc;
    doc.LoadXml(text);
    auto lines = com::MakeObject<txnItemLines>();
    lines->SetOwnerType(owner);
    lines->AddFromDom(*doc.documentElement(), false);
    return lines->Item(com::Variant(1));
  }
  // An invoice's customer sales tax code, handed to its lines as the owner hands it.
  static com::ComPtr<qcListObjectRef> CustomerCode(txnItemLines& lines, const std::string& name) {
    // The caller keeps the returned reference, which is the same object the lines were given. That
    // lets a test see whether a change to a line's code has reached the owner's. An empty name
    // stands for a customer without a code. It must be handed over before the item is added,
    // because the assignment is what chooses the code.
    auto code = com::MakeObject<qcListObjectRef>();
    code->SetList(2);
    code->SetFullName(name);
    lines.SetCustomer(code);
    return code;
  }
  // Uses a new builder for each call, so the text is that of this one line and the same line can
  // be written repeatedly in different forms.
  static std::string Written(txnItemLine& line, bool isRet, bool isMod) {
    xmlBldr b;
    line.XMLInsert(b, isRet, isMod);
    return b.GetXML().ToString();
  }

  // GoogleTest constructs a new fixture object per test, so the sink, the relay and its vectors
  // start fresh each time.
  com::ComPtr<qcEventSink> sink = com::MakeObject<qcEventSink>();
  com::ComPtr<Relay> relay = com::MakeObject<Relay>();
  std::uint32_t cookie = 0;
};

// Currency is an integer scaled by 10000. The result is in whole currency units despite the name:
// a scaled 500000 gives 50.0, not 5000.
double Cents(com::Currency c) { return static_cast<double>(c.scaled) / 10000.0; }

// Sets one or two of the linked values and checks all three, since a change to one recalculates
// another. Setting a cost yields the amount, and setting an amount yields the cost for one unit.
TEST_F(ItemLinesTest, AmountCostAndQuantityStayConsistent) {
  struct Case {
    const char* what;
    std::int32_t owner;
    float quantity;  // 0: not set
    std::function<void(txnItemLine&)> change;
    float cost;  // a single, compared exactly
    double amount;
    float quantityAfter;
  };
  // The first row shows the plain path: a cost of 10 with no quantity given counts as one unit, so
  // the amount is 10 and the quantity reads 1.
  const Case cases[] = {
      {"a cost on one unit", qoOwnerInvoice, 0, [](txnItemLine& l) { l.SetCost(10); }, 10, 10, 1},
      // The single nearest 100 / 3 (33.333332), whose product with 3 rounds back to 100.0000.
      {"an amount over three units", qoOwnerInvoice, 3, [](txnItemLine& l) { l.SetAmount(com::Currency{1000000}); },
       33.333332f, 100, 3},
      {"an amount on no quantity", qoOwnerInvoice, 0,
       [](txnItemLine& l) {
         // An explicit quantity of 0 leaves nothing to divide the amount by. Setting the amount
         // then moves the line to one unit, so the cost becomes 50 and the quantity reads 1.
         l.SetQuantity(0);
         l.SetAmount(com::Currency{500000});
       },
       50, 50, 1},
      // The amount stays as set on one unit, a negative one too.
      {"a credit on no quantity", qoOwnerBill, 0,
       [](txnItemLine& l) {
         l.SetQuantity(0);
         l.SetAmount(com::Currency{-500000});
       },
       -50, -50, 1},
      // The cost a single holds is 1234567.875; the amount stays as set rather than as
      // the single's product, which would go out as 1234567.88.
      {"a large amount on one unit", qoOwnerInvoice, 0,
       [](txnItemLine& l) { l.SetAmount(com::Currency{12345678900}); }, 1234567.875f, 1234567.89, 1},
      {"a percentage markup", qoOwnerEstimate, 2,
       [](txnItemLine& l) {
         // Two units at 10 make 20, and 25 percent on top makes 25. The cost itself stays 10, as
         // the markup goes into the amount alone. The percent switch comes before the markup, so
         // 25 is taken as a rate from the start.
         l.SetCost(10);
         l.SetMarkupIsPercent(true);
         l.SetMarkup(25);
       },
       10, 25, 2},
      {"an absolute markup once per line", qoOwnerEstimate, 2,
       [](txnItemLine& l) {
         // Without the percent switch the markup is a sum added after the multiplication: 2 times
         // 10 plus 25 is 45. Applied per unit it would give 70.
         l.SetCost(10);
         l.SetMarkup(25);
       },
       10, 45, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto lines = Lines(c.owner);
    // No item is given, so no item price can disturb the figures set by the case.
    auto line = lines->Add({}, c.quantity);
    // Removes the events raised by Add, which would otherwise satisfy the count below without the
    // change having reported anything.
    relay->events.clear();
    c.change(*line);
    // Compared exactly, since both sides are singles. A tolerance would hide a value that was
    // computed in double and not narrowed.
    EXPECT_EQ(line->Cost(), c.cost);
    EXPECT_DOUBLE_EQ(Cents(line->Amount()), c.amount);
    EXPECT_EQ(line->Quantity(), c.quantityAfter);
    // A line that has never been read from a reply stays New through its setters; Dirty is for
    // lines that started Clean.
    EXPECT_EQ(line->ObjectState(), qoObjectStateNew);
    // At least one, because several cases call more than one setter and each may report.
    EXPECT_GE(relay->Count(qoEventAmountChange), 1);
  }
}

// Quantity, cost, markup and the received quantity are singles: what a reply brings, what a
// setter takes and what a late-bound caller reads, and the text a request carries.
TEST_F(ItemLinesTest, QuantitiesCostAndMarkupAreSingles) {
  // The figures 1.1, 0.1, 2.3 and 0.7 have no exact binary form, so a single and a double of the
  // same decimal differ. Values such as 2.5 would pass whichever type was used.
  auto order = Read(qoOwnerPurchaseOrder,
                    "<PurchaseOrderLineRet><ItemRef><FullName>Hours</FullName></ItemRef><Quantity>1.1</Quantity>"
                    "<Rate>0.1</Rate><Amount>0.11</Amount><ReceivedQuantity>2.3</ReceivedQuantity>"
                    "</PurchaseOrderLineRet>");
  auto estimate = Read(qoOwnerEstimate, "<EstimateLineRet><Rate>2</Rate><MarkupRate>0.7</MarkupRate></EstimateLineRet>");
  // Pairs a typed reading, taken when the array is built, with the member name under which a
  // late-bound caller asks for the same value.
  struct Reading {
    const char* member;
    com::ComPtr<txnItemLine> line;
    float held, expected;
  };
  const Reading reads[] = {
      {"Quantity", order, order->Quantity(), 1.1f},
      {"Cost", order, order->Cost(), 0.1f},
      {"ReceivedQuantity", order, order->ReceivedQuantity(), 2.3f},
      {"Markup", estimate, estimate->Markup(), 0.7f},
  };
  for (const auto& r : reads) {
    SCOPED_TRACE(r.member);
    EXPECT_EQ(r.held, r.expected);
    const com::Variant answered = com::Get(com::ComPtr<com::IDispatch>(r.line), r.member);
    // The type is checked as well as the value: a double answer would pass the comparison below
    // once ToSingle had narrowed it.
    EXPECT_EQ(answered.vt(), com::VT_R4);
    EXPECT_EQ(answered.ToSingle(), r.expected);
  }

  // A cost given in double is kept as the single nearest it, and the amount is the single's
  // product: 1234567.89 is held as 1234567.875, which goes out at the cent as 1234567.88.
  auto bill = Lines(qoOwnerBill)->Add("Hours");
  // Goes through late binding because a typed call to a parameter of type single would narrow the
  // value before the line saw it.
  com::Put(com::ComPtr<com::IDispatch>(bill), "Cost", 1234567.89);
  EXPECT_EQ(bill->Cost(), 1234567.875f);
  // Scaled by 10000 this is 1234567.8750, the single's exact product with one unit. Had the amount
  // been computed from the double it would be 12345678900.
  EXPECT_EQ(bill->Amount().scaled, 12345678750);
  // Costs and quantities are written with seven padded digits and five decimals, amounts with two
  // decimals and no padding. That is why .875 survives in the Cost element and becomes .88 in the
  // Amount. A bill line writes its quantity of 1 although none was set.
  EXPECT_EQ(Written(*bill, false, false),
            "<ItemLineAdd><ItemRef><FullName>Hours</FullName></ItemRef><Desc>Time</Desc><Quantity>0000001.00000"
            "</Quantity><Cost>1234567.87500</Cost><Amount>1234567.88</Amount></ItemLineAdd>");
  // A late-bound quantity in double is narrowed the same way.
  com::Put(com::ComPtr<com::IDispatch>(bill), "Quantity", 1.0 / 3);
  EXPECT_EQ(bill->Quantity(), 1.0f / 3);
  // The received quantity is asked for in the reply form of the line, hence isRet is true.
  EXPECT_NE(Written(*order, true, false).find("<ReceivedQuantity>0000002.30000</ReceivedQuantity>"), std::string::npos);
}

// Each case starts from a line in the Clean state, so the state afterwards tells how far the
// setter got. Clean means it was refused before the edit guard or by it; Dirty means the guard had
// passed, whether or not a later check then raised an error.
TEST_F(ItemLinesTest, SettersCheckTheOwnerAndGuardALineReadFromTheReply) {
  struct Case {
    const char* what;
    std::int32_t owner;
    std::int64_t version;
    std::function<void(txnItemLine&)> change;
    std::uint32_t error;  // 0: accepted
    bool dirty;           // a guard that ran before the failing step leaves the line Dirty
  };
  // The order of checks differs by setter, and the dirty column fixes it. The error 0x800407D8 for
  // a wrong owner comes after the guard for a customer or a billable status, leaving Dirty, but
  // before it for a service date or a manual close, leaving Clean. Moving a check across the guard
  // changes the state a caller sees after a refused call.
  const Case cases[] = {
      {"a description above 2.0", qoOwnerInvoice, 21000, [](txnItemLine& l) { l.SetDescription("x"); }, 0, true},
      {"a description at 2.0", qoOwnerInvoice, 20000, [](txnItemLine& l) { l.SetDescription("x"); }, 0x800403EAu, false},
      {"a link at 2.0", qoOwnerBill, 20000, [](txnItemLine& l) { l.SetLinkedTxnId("T1"); }, 0, true},
      {"a markup outside estimates", qoOwnerInvoice, 60000, [](txnItemLine& l) { l.SetMarkup(5); }, 0x800407E7u, false},
      {"a customer on a sales line", qoOwnerInvoice, 60000, [](txnItemLine& l) { l.SetCustomer("Ada"); }, 0x800407D8u, true},
      {"a billable status on a purchase order", qoOwnerPurchaseOrder, 60000,
       [](txnItemLine& l) { l.SetBillableStatus(1); }, 0x800407D8u, true},
      {"a billable status below 2.0", qoOwnerBill, 10000, [](txnItemLine& l) { l.SetBillableStatus(1); }, 0x800403EDu, false},
      {"a service date on an estimate", qoOwnerEstimate, 60000,
       [](txnItemLine& l) { l.SetServiceDate(com::Date{46000}); }, 0x800407D8u, false},
      {"Other1 below 6.0", qoOwnerInvoice, 50000, [](txnItemLine& l) { l.SetOther1("a"); }, 0x800403EDu, false},
      {"a tax code on the US edition", qoOwnerInvoice, 60000, [](txnItemLine& l) { l.SetTaxCode("G"); }, 0x80040408u, false},
      {"an unknown sales tax code", qoOwnerInvoice, 60000, [](txnItemLine& l) { l.SetSalesTaxCode("Zzz"); },
       0x800407DFu, true},
      {"closing a sales order line", qoOwnerSalesOrder, 60000,
       [](txnItemLine& l) { l.SetIsManuallyClosed(com::Currency{50000}); }, 0, true},
      {"closing an invoice line", qoOwnerInvoice, 60000,
       [](txnItemLine& l) { l.SetIsManuallyClosed(com::Currency{50000}); }, 0x800407D8u, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Versions are held times 10000, so 20000 is 2.0 and 21000 is 2.1. Set for each case because
    // the session state outlasts the loop step.
    State().session.versionNumber = c.version;
    // Read from a reply element and not added, since a new line would be in the New state and
    // could not show the change to Dirty.
    auto line = Read(c.owner, "<ItemLineRet><TxnLineID>L1</TxnLineID><Desc>Was</Desc></ItemLineRet>");
    ASSERT_EQ(line->ObjectState(), qoObjectStateClean);
    // Answers the lookup of the unknown tax code with no records, so the name is not found.
    processor->replies = {Rs("SalesTaxCodeQueryRs", "")};
    EXPECT_EQ(ErrorOf([&] { c.change(*line); }), c.error);
    EXPECT_EQ(line->ObjectState(), c.dirty ? qoObjectStateDirty : qoObjectStateClean);
  }
  // The last case above left the version at 60000, which this new sales order line is then checked
  // under.
  auto line = Lines(qoOwnerSalesOrder)->Add();
  // A value of 5 reads back as -1, scaled -10000, the usual Automation form of true. Anything but
  // 0 is therefore not kept as given, and 0 reads back as 0.
  line->SetIsManuallyClosed(com::Currency{50000});
  EXPECT_EQ(line->IsManuallyClosed().scaled, -10000);
  line->SetIsManuallyClosed(com::Currency{0});
  EXPECT_EQ(line->IsManuallyClosed().scaled, 0);
}

// The same item gives an invoice its sales price and description, 25 and Advice, and a bill its
// purchase ones, 15 and Bought advice. Copying alone leaves the quantity unset, yet the amount is
// that of one unit.
TEST_F(ItemLinesTest, AnItemCopiesItsSidesPriceAndDescription) {
  auto invoice = Lines(qoOwnerInvoice)->Add("Consulting");
  EXPECT_DOUBLE_EQ(invoice->Cost(), 25);
  EXPECT_EQ(invoice->Description(), "Advice");
  EXPECT_DOUBLE_EQ(Cents(invoice->Amount()), 25);
  EXPECT_FALSE(invoice->QuantityIsSet());
  EXPECT_EQ(invoice->SalesTaxCode(), "Tax");
  EXPECT_TRUE(invoice->IsTaxable());

  auto bill = Lines(qoOwnerBill)->Add("Consulting");
  EXPECT_DOUBLE_EQ(bill->Cost(), 15);
  EXPECT_EQ(bill->Description(), "Bought advice");
  EXPECT_DOUBLE_EQ(Cents(bill->Amount()), 15);

  auto lines = Lines(qoOwnerBill);
  // A percentage price is refused on the purchase side. Surcharge is among the loaded items, so
  // this error is about the item's kind, unlike the next one, where the name is not found at all.
  EXPECT_EQ(ErrorOf([&] { lines->Add("Surcharge"); }), 0x800407D5u);
  processor->replies = {Rs("ItemQueryRs", "")};
  EXPECT_EQ(ErrorOf([&] { lines->Add("Nothing like it"); }), 0x800407D1u);
  // A failed Add must leave no half-made line behind in the collection.
  EXPECT_EQ(lines->Count(), 0);

  // The relay was muted for the copy and is live again: the owner hears the next change.
  relay->events.clear();
  // These lines and the collection of the two refused adds share one sink. Exactly one event here
  // shows that neither the finished copy nor the refused adds left it muted, and that a single
  // cost change is not reported twice.
  bill->SetCost(20);
  EXPECT_EQ(relay->Count(qoEventAmountChange), 1);
  EXPECT_FALSE(sink->Disabled());
}

// The line's own listener of a shortage, writing into the relay's trail so that the order shows.
class ShortageListener : public com::Object {
 public:
  // Keeps a reference to the caller's vector, not a copy, so the relay that owns the vector must
  // outlive this listener.
  explicit ShortageListener(std::vector<std::string>& trail) : trail_(trail) {}
  void InsuficientQuantity(com::Variant& item) {
    // The cast gives null when the event carries something other than an inventory item, and the
    // trail then shows "?" instead of crashing the test. The plain pointer is used only within
    // this call, while the variant is still there.
    auto* held = dynamic_cast<ItemInventory*>(item.ToDispatch().get());
    trail_.push_back("line: " + (held ? held->FullName() : std::string("?")));
  }
  const com::DispatchTable& Table() const override {
    // The method text is the event name as the line raises it, so it has to match letter for
    // letter, the single "f" included. A different spelling would leave the trail without its
    // "line: " entry.
    static const auto table = com::DispatchTable::Build<ShortageListener>("ShortageListener")
                                  .Method("InsuficientQuantity", &ShortageListener::InsuficientQuantity)
                                  .Done();
    return table;
  }

 private:
  std::vector<std::string>& trail_;
};

// What counts as available is the stock on hand less what sales orders already claim. With 10 on
// hand and 7 ordered, 3 are left for a wanted 5, which is short. With 12 on hand, 5 are left, and
// an exact match is enough.
TEST_F(ItemLinesTest, ASalesLineShortOfStockTellsItsListenersThenTheOwner) {
  struct Case {
    const char* what;
    std::int32_t owner;
    std::int64_t version;
    const char* onHand;
    bool short_;
  };
  const Case cases[] = {
      {"5 wanted, 10 on hand less 7 ordered", qoOwnerInvoice, 60000, "10", true},
      {"5 wanted, 12 on hand less 7 ordered", qoOwnerInvoice, 60000, "12", false},
      {"a connection at 2.0", qoOwnerInvoice, 20000, "10", false},
      {"a purchase line", qoOwnerBill, 60000, "10", false},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    State().session.versionNumber = c.version;
    // A new name and ListID for every case keeps the item from being found among those already
    // loaded with another case's stock figure.
    const std::string name = "Mugs" + std::to_string(++n);
    processor->replies = {Rs("ItemQueryRs", "<ItemInventoryRet><ListID>M" + std::to_string(n) + "</ListID><Name>" +
                                                name + "</Name><FullName>" + name +
                                                "</FullName><SalesPrice>4</SalesPrice><PurchaseCost>2</PurchaseCost>"
                                                "<QuantityOnHand>" + c.onHand +
                                                "</QuantityOnHand><QuantityOnSalesOrder>7</QuantityOnSalesOrder>"
                                                "</ItemInventoryRet>")};
    // The quantity is given before the item, because the shortage check runs as part of assigning
    // the item and needs the 5 to compare with.
    auto line = Lines(c.owner)->Add({}, 5);
    auto listener = com::MakeObject<ShortageListener>(relay->trail);
    std::uint32_t listening = 0;
    // Advised on the line's own events, apart from the shared sink where the relay listens. Both
    // write into one vector, which is how their order becomes visible.
    ASSERT_EQ(line->Events().Advise(listener.get(), listening), com::S_OK);
    // Drops the events raised by Add, so the comparison below sees the assignment alone.
    relay->trail.clear();
    // Triggers the lookup, the copy of price and description, the shortage check and the closing
    // amount change in one call.
    line->SetItem(name);
    // The line's own event first, then the owner's, though the copy had the relay muted; the
    // amount change ends the assignment.
    const std::vector<std::string> shortage = {"line: " + name, "event 4: " + name, "event 1: "};
    EXPECT_EQ(relay->trail, c.short_ ? shortage : std::vector<std::string>{"event 1: "});
    EXPECT_FALSE(sink->Disabled());
    // Ends the connection before the listener goes out of scope with this loop step.
    line->Events().Unadvise(listening);
  }
}

TEST_F(ItemLinesTest, AnItemOnAnExpenseAccountWarnsOnTheSalesSideOnly) {
  // Supplies the account that SetUp did not load, so its type, Expense, can be learned while the
  // item Hours is assigned.
  processor->replies = {Rs("AccountQueryRs", "<AccountRet><ListID>A2</ListID><Name>Program Expenses</Name><FullName>"
                                             "Program Expenses</FullName><AccountType>Expense</AccountType></AccountRet>")};
  // Both owners receive the same item, and just the invoice, the sales side, is expected to be
  // warned about the expense account.
  for (const auto& [owner, warns] : {std::pair{qoOwnerBill, false}, std::pair{qoOwnerInvoice, true}}) {
    relay->trail.clear();
    Lines(owner)->Add("Hours");
    // Event 3 with the text 1 is the warning. It is searched for anywhere in the trail, while the
    // amount change has to be the last entry with or without a warning.
    const bool warned = std::find(relay->trail.begin(), relay->trail.end(), "event 3: 1") != relay->trail.end();
    EXPECT_EQ(warned, warns) << owner;
    EXPECT_EQ(relay->trail.back(), "event 1: ") << owner;
  }
  // An item with both sides never warns.
  relay->trail.clear();
  Lines(qoOwnerInvoice)->Add("Consulting");
  EXPECT_EQ(std::find(relay->trail.begin(), relay->trail.end(), "event 3: 1"), relay->trail.end());
}

TEST_F(ItemLinesTest, ANonUSSalesLineTakesTheItemsTaxCodeForSale) {
  // Away from the US edition a line is taxed through TaxCode, which the US edition refuses to set,
  // and the item brings one code for each side.
  State().session.isUSProduct = false;
  // The item has different codes, S for sale and P for purchase, so a line that took the wrong
  // side would show it. It names no sales tax code at all.
  processor->replies = {Rs("ItemQueryRs",
                           "<ItemServiceRet><ListID>I7</ListID><Name>Abroad</Name><FullName>Abroad</FullName>"
                           "<TaxCodeForSaleRef><FullName>S</FullName></TaxCodeForSaleRef><TaxCodeForPurchaseRef>"
                           "<FullName>P</FullName></TaxCodeForPurchaseRef><SalesAndPurchase><SalesPrice>8</SalesPrice>"
                           "<PurchaseCost>5</PurchaseCost></SalesAndPurchase></ItemServiceRet>")};
  auto sale = Lines(qoOwnerInvoice)->Add("Abroad");
  EXPECT_EQ(sale->TaxCode(), "S");
  // The code for sale goes to TaxCode alone; the sales tax code of the line is not filled from it.
  EXPECT_EQ(sale->SalesTaxCode(), "");
  auto purchase = Lines(qoOwnerBill)->Add("Abroad");
  EXPECT_EQ(purchase->TaxCode(), "P");
}

// The lookup has to succeed before the line is touched. A setter that first passed the edit guard,
// or copied fields as it went, would leave the line Dirty or partly changed after the error.
TEST_F(ItemLinesTest, AnItemTheCompanyDoesNotHaveLeavesTheLineAsItWas) {
  // The rate of 3 and the text Was differ from Consulting's own 25 and Advice, so any copying from
  // the item would be noticed.
  auto line = Read(qoOwnerInvoice, "<ItemLineRet><TxnLineID>L1</TxnLineID><ItemRef><FullName>Consulting</FullName>"
                                   "</ItemRef><Desc>Was</Desc><Rate>3</Rate></ItemLineRet>");
  processor->replies = {Rs("ItemQueryRs", "")};
  EXPECT_EQ(ErrorOf([&] { line->SetItem("Nothing like it"); }), 0x800407D1u);
  EXPECT_EQ(line->ObjectState(), qoObjectStateClean);
  EXPECT_EQ(line->Item(), "Consulting");
  EXPECT_EQ(line->Description(), "Was");
  EXPECT_DOUBLE_EQ(line->Cost(), 3);
}

// Covers the choice between two codes. An item that is not taxable keeps its own code, so a
// taxable customer cannot make it taxed. A taxable item yields to the customer's code where there
// is one, and an item with no code takes the customer's.
TEST_F(ItemLinesTest, TheCustomersTaxCodeAndTheItemsChooseTheLinesCode) {
  struct Case {
    const char* item;
    const char* customerCode;
    const char* expected;
    bool taxable;
  };
  const Case cases[] = {
      {"Consulting", "Non", "Non", true},  // item taxable, customer not: the customer's
      {"Consulting", "", "Tax", true},     // item taxable, no customer code: the item's
      {"Surcharge", "Tax", "Non", false},  // item not taxable, customer taxable: the item's
      {"Hours", "Tax", "Tax", false},      // item without a code: the customer's
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.item) + " / " + c.customerCode);
    // A new collection for each case, because the customer's code belongs to the collection and
    // would otherwise carry over.
    auto lines = Lines(qoOwnerInvoice);
    // Held for the whole case and set before Add, since the item's assignment below reads it.
    auto code = CustomerCode(*lines, c.customerCode);
    auto line = lines->Add(c.item);
    EXPECT_EQ(line->SalesTaxCode(), c.expected);
    // Being taxable follows the item's own code and not the code the line ended up with. The first
    // case has the code Non and still counts as taxable; the last has Tax and does not.
    EXPECT_EQ(line->IsTaxable(), c.taxable);
  }
}

// A group's members are added as the owner's own lines are: with its relay, so that each
// member's assignment reports its amount, and with its customer's sales tax code.
TEST_F(ItemLinesTest, AGroupsMembersReportThroughTheOwnersRelayAndTakeTheCustomersCode) {
  // Both members are items already loaded, so this reply needs to describe just the group itself.
  // The quantities 2 and 1 are set on the members separately from their items, and each setting
  // raises an event.
  processor->replies = {Rs("ItemQueryRs", "<ItemGroupRet><ListID>K1</ListID><Name>Bundle</Name><FullName>Bundle"
                                          "</FullName><ItemDesc>Both</ItemDesc><ItemGroupLine><ItemRef><FullName>"
                                          "Consulting</FullName></ItemRef><Quantity>2</Quantity></ItemGroupLine>"
                                          "<ItemGroupLine><ItemRef><FullName>Surcharge</FullName></ItemRef><Quantity>1"
                                          "</Quantity></ItemGroupLine></ItemGroupRet>")};
  auto lines = Lines(qoOwnerInvoice);
  auto code = CustomerCode(*lines, "Non");
  // Cleared before Add, so that the trail holds the whole assignment of the group and nothing
  // earlier.
  relay->trail.clear();
  auto group = lines->Add("Bundle");
  auto members = group->GroupLines();
  ASSERT_EQ(members->Count(), 2);
  // Consulting's own code is taxable and the customer has one: the customer's reference.
  EXPECT_EQ(members->Item(com::Variant(1))->SalesTaxCode(), "Non");
  // Surcharge is not taxable and so keeps its own code, which happens to have the same name as the
  // customer's.
  EXPECT_EQ(members->Item(com::Variant(2))->SalesTaxCode(), "Non");
  // Choosing codes for the members must not write to the reference the owner handed in.
  EXPECT_EQ(code->FullName(), "Non");
  // Each member reports its quantity and its item; then the group its item, and the
  // collection the line it added.
  EXPECT_EQ(relay->trail, std::vector<std::string>(6, "event 1: "));
}

// A line that took the owner's customer code holds that very reference; a later item that
// carries no code empties the line's code and leaves the owner's as it was.
TEST_F(ItemLinesTest, ALinesNewCodeLeavesTheOwnersCustomerCodeAsItWas) {
  processor->replies = {Rs("ItemQueryRs", "<ItemServiceRet><ListID>I1</ListID><Name>Consulting</Name><FullName>"
                                          "Consulting</FullName><SalesTaxCodeRef><FullName>Tax</FullName>"
                                          "</SalesTaxCodeRef></ItemServiceRet><ItemServiceRet><ListID>I3</ListID>"
                                          "<Name>Hours</Name><FullName>Hours</FullName></ItemServiceRet>"
                                          "<ItemSubtotalRet><ListID>I5</ListID><Name>Sum</Name><FullName>Sum"
                                          "</FullName></ItemSubtotalRet><ItemPaymentRet><ListID>I6</ListID><Name>"
                                          "Paid</Name><FullName>Paid</FullName></ItemPaymentRet>")};
  // Loads a different set of four items, in which Hours has neither price nor code, and Sum and
  // Paid are of kinds that carry no sales tax code.
  ASSERT_EQ(Master<Items>("Items")->GetAll(), 4);
  struct Case {
    const char* customerCode;
    const char* then;
    const char* lineCode;
  };
  const Case cases[] = {
      {"Non", "Sum", ""},   // a subtotal carries no code
      {"Tax", "Paid", ""},  // nor does a payment
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.customerCode) + " / " + c.then);
    // The loop body builds up the sharing first: the line takes the customer's reference through
    // Hours, and then a second item has to clear the line's code.
    auto lines = Lines(qoOwnerInvoice);
    auto code = CustomerCode(*lines, c.customerCode);
    auto line = lines->Add("Hours");  // no code of its own: the customer's reference
    ASSERT_EQ(line->SalesTaxCode(), c.customerCode);
    processor->replies = {Rs("ItemQueryRs", "")};
    // Clearing must give the line another reference, or none, instead of emptying the one it
    // shares. Emptying it in place would pass the next check and fail the one after, as the
    // owner's code would be gone too.
    line->SetItem(c.then);
    EXPECT_EQ(line->SalesTaxCode(), c.lineCode);
    EXPECT_EQ(code->FullName(), c.customerCode);
  }
}

// A percentage line has no price of its own; its amount depends on the line before it, so the
// order of lines matters to the totals. The example is 8 times 25, which is 200, plus 10 percent
// of that, 20, for a total of 220. The taxable total stays at 200 because Surcharge has the code
// Non.
TEST_F(ItemLinesTest, APercentageLineAppliesToTheLineAboveOnTheSalesSideOnly) {
  auto invoice = Lines(qoOwnerInvoice);
  invoice->Add("Consulting", 8);  // 200, taxable
  invoice->Add("Surcharge");      // 10 % of 200, not taxable
  EXPECT_DOUBLE_EQ(Cents(invoice->Total()), 220);
  EXPECT_DOUBLE_EQ(Cents(invoice->Item(com::Variant(2))->Amount()), 20);
  EXPECT_DOUBLE_EQ(Cents(invoice->TaxableTotal()), 200);

  auto empty = Lines(qoOwnerInvoice);
  // An empty collection gives 0 for both totals and raises no error.
  EXPECT_EQ(empty->TaxableTotal().scaled, 0);
  EXPECT_EQ(empty->Total().scaled, 0);

  // A line without an item adds nothing.
  auto check = Lines(qoOwnerCheck);
  check->Add("Consulting", 2);
  // The check has 2 times the purchase cost of 15. The second line has an amount of 7 but no item,
  // so the total stays 30 and not 37.
  check->Add()->SetAmount(com::Currency{70000});
  EXPECT_DOUBLE_EQ(Cents(check->Total()), 30);
}

TEST_F(ItemLinesTest, TheCollectionGuardsItsLinesAndReportsTheirState) {
  auto lines = Lines(qoOwnerInvoice);
  lines->Add("Consulting");
  lines->Add("Hours");
  // The last argument is the position to insert before, counted from 1. Surcharge goes ahead of
  // Consulting, and the next check compares the object itself to be sure that Add returned the
  // line it inserted.
  auto first = lines->Add("Surcharge", 0, {}, {}, {}, {}, 1);
  EXPECT_EQ(lines->Item(com::Variant(1)).get(), first.get());
  // Asking whether a position exists answers false past the end, while fetching the same position
  // raises an error.
  EXPECT_FALSE(lines->ItemExists(com::Variant(5)));
  EXPECT_NE(ErrorOf([&] { lines->Item(com::Variant(5)); }), 0u);
  // The enumerator is named NewEnum and serves for-each.
  com::DISPID each = 0;
  ASSERT_EQ(lines->Table().IdOfName("NewEnum", each), com::S_OK);
  // Automation clients find the enumerator for a for-each loop by this reserved number and not by
  // its name, so both have to lead to the same member.
  EXPECT_EQ(each, com::DISPID_NEWENUM);

  xml::Document doc;
  doc.LoadXml("<InvoiceLineRet><TxnLineID>L1</TxnLineID><Desc>a</Desc></InvoiceLineRet>");
  // The two versions lie on either side of the edit guard. At 2.0 removing a line that came from a
  // reply is refused and the collection stays Clean; at 2.1 it is allowed and the collection
  // becomes Dirty, which is the trace left of a line no longer in it.
  for (std::int64_t version : {20000, 21000}) {
    State().session.versionNumber = version;
    auto read = Lines(qoOwnerInvoice);
    read->AddFromDom(*doc.documentElement(), false);
    EXPECT_EQ(read->ObjectState(), qoObjectStateClean);
    EXPECT_EQ(ErrorOf([&] { read->Remove(com::Variant(1)); }), version == 20000 ? 0x800403EAu : 0u);
    EXPECT_EQ(read->ObjectState(), version == 20000 ? qoObjectStateClean : qoObjectStateDirty);
  }
  State().session.versionNumber = 60000;
  auto read = Lines(qoOwnerInvoice);
  read->AddFromDom(*doc.documentElement(), false);
  // The change is made on the line, yet the collection reports Dirty, because its state takes in
  // the states of its lines.
  read->Item(com::Variant(1))->SetDescription("b");
  EXPECT_EQ(read->ObjectState(), qoObjectStateDirty);

  // A group's members are not the caller's to add.
  auto members = com::MakeObject<txnItemLines>();
  members->SetOwnerType(qoOwnerInvoice);
  // Once marked as group lines the collection refuses Add, but Clear still works.
  members->SetIsGroupLines(true);
  EXPECT_EQ(ErrorOf([&] { members->Add("Hours"); }), 0x800407D0u);
  EXPECT_EQ(ErrorOf([&] { members->Clear(); }), 0u);

  // An owner outside the known kinds is refused only where a line's pricing needs its side.
  auto owned = Lines(99);
  EXPECT_EQ(owned->Total().scaled, 0);
  // Loads new content into the same document; the lines read from it earlier are no longer needed.
  doc.LoadXml("<InvoiceLineRet><ItemRef><FullName>Surcharge</FullName></ItemRef><Amount>4</Amount></InvoiceLineRet>");
  owned->AddFromDom(*doc.documentElement(), false);
  EXPECT_EQ(ErrorOf([&] { owned->Total(); }), 0x800403EBu);
}

// An amount must have something to be booked to. Validate answers false and lists the problems in
// Errors, so a failing line raises no error by itself.
TEST_F(ItemLinesTest, ValidationWantsAnItemOrAnAccountForAnAmount) {
  auto lines = Lines(qoOwnerInvoice);
  auto bare = lines->Add();
  bare->SetAmount(com::Currency{100000});
  EXPECT_FALSE(bare->Validate());
  ASSERT_EQ(bare->Errors()->Count(), 1);
  // The error number is cast because the expected constant is unsigned and has its top bit set.
  EXPECT_EQ(static_cast<std::uint32_t>(bare->Errors()->Item(com::Variant(1))->Number()), 0x800407E5u);
  EXPECT_EQ(bare->Errors()->Item(com::Variant(1))->Field(), "Item");
  bare->SetOverrideAccount("");
  EXPECT_TRUE(bare->Validate());
  // A completely empty line is valid, since without an amount there is nothing to book.
  EXPECT_TRUE(lines->Add()->Validate());
  // An override account belongs to sales lines and is refused for a bill, even when the account is
  // one that is loaded.
  EXPECT_EQ(ErrorOf([&] { Lines(qoOwnerBill)->Add()->SetOverrideAccount("Fees"); }), 0x800407D8u);
}

// A purchase line's customer is looked up by name: one the package does not have is refused
// and the former customer stays.
TEST_F(ItemLinesTest, APurchaseLinesCustomerMustExist) {
  // Customers are not part of the common set-up, so this test loads the one it needs.
  processor->replies = {Rs("CustomerQueryRs",
                           "<CustomerRet><ListID>C1</ListID><Name>Ada</Name><FullName>Ada</FullName>"
                           "<IsActive>true</IsActive></CustomerRet>")};
  ASSERT_EQ(Master<Customers>("Customers")->GetAll(), 1);
  auto line = Lines(qoOwnerBill)->Add();
  line->SetCustomer("Ada");
  EXPECT_EQ(line->Customer(), "Ada");
  // Replaces the former reply with one of no records, so that the lookup for the next name comes
  // back empty.
  processor->replies = {Rs("CustomerQueryRs", "")};
  EXPECT_EQ(ErrorOf([&] { line->SetCustomer("Nobody"); }), 0x800407DCu);
  EXPECT_EQ(line->Customer(), "Ada");
  line->SetCustomer("");
  EXPECT_EQ(line->Customer(), "");
}

// Compares whole texts, so the order of elements is checked together with their values. The owner
// chooses the element's stem, with bills and checks sharing ItemLine, and the two flags choose its
// ending.
TEST_F(ItemLinesTest, EachOwnerWritesItsOwnForm) {
  struct Case {
    const char* what;
    std::int32_t owner;
    std::function<void(txnItemLine&)> fill;
    // Neither flag gives the Add form, isMod the Mod form and isRet the Ret form. A line that has
    // no id yet is written with TxnLineID -1 in the Mod form.
    bool isRet, isMod;
    std::string expected;
  };
  const Case cases[] = {
      {"a bill line added", qoOwnerBill, [](txnItemLine& l) { l.SetItem("Consulting"); }, false, false,
       "<ItemLineAdd><ItemRef><FullName>Consulting</FullName></ItemRef><Desc>Bought advice</Desc><Quantity>"
       "0000001.00000</Quantity><Cost>0000015.00000</Cost><Amount>15.00</Amount></ItemLineAdd>"},
      {"a new bill line in a modify", qoOwnerBill, [](txnItemLine& l) { l.SetItem("Consulting"); }, false, true,
       "<ItemLineMod><TxnLineID>-1</TxnLineID><ItemRef><FullName>Consulting</FullName></ItemRef><Desc>Bought advice"
       "</Desc><Quantity>0000001.00000</Quantity><Cost>0000015.00000</Cost><Amount>15.00</Amount></ItemLineMod>"},
      {"a linked check line", qoOwnerCheck,
       [](txnItemLine& l) {
         // With both ids of the link set, LinkToTxn is written and the item reference is left out,
         // although an item was assigned and its description and cost remain.
         l.SetItem("Consulting");
         l.SetLinkedTxnId("T9");
         l.SetLinkedTxnLineId("L9");
         l.SetBillableStatus(2);
       },
       false, false,
       "<ItemLineAdd><Desc>Bought advice</Desc><Quantity>0000001.00000</Quantity><Cost>0000015.00000</Cost><Amount>"
       "15.00</Amount><BillableStatus>NotBillable</BillableStatus><LinkToTxn><TxnID>T9</TxnID><TxnLineID>L9"
       "</TxnLineID></LinkToTxn></ItemLineAdd>"},
      {"only half a link", qoOwnerCheck,
       [](txnItemLine& l) {
         // LinkToTxn needs both ids, so the transaction id alone writes none. The item reference
         // is left out all the same.
         l.SetItem("Hours");
         l.SetLinkedTxnId("T9");
       },
       false, false,
       "<ItemLineAdd><Desc>Time</Desc><Quantity>0000001.00000</Quantity><Cost>0000012.50000</Cost><Amount>12.50"
       "</Amount></ItemLineAdd>"},
      {"an invoice line", qoOwnerInvoice, [](txnItemLine& l) { l.SetItem("Consulting"); }, false, false,
       "<InvoiceLineAdd><ItemRef><FullName>Consulting</FullName></ItemRef><Desc>Advice</Desc><Rate>0000025.00000</Rate><Amount>25.00</Amount><SalesTaxCodeRef><FullName>Tax</FullName>"
       "</SalesTaxCodeRef><Other1></Other1><Other2></Other2></InvoiceLineAdd>"},
      {"a percentage line has no amount", qoOwnerSalesReceipt, [](txnItemLine& l) { l.SetItem("Surcharge"); }, false,
       false,
       "<SalesReceiptLineAdd><ItemRef><FullName>Surcharge</FullName></ItemRef><Desc>Ten percent</Desc><RatePercent>0000010.00000</RatePercent><SalesTaxCodeRef><FullName>Non</FullName>"
       "</SalesTaxCodeRef><Other1></Other1><Other2></Other2></SalesReceiptLineAdd>"},
      {"an override account without an item", qoOwnerInvoice,
       [](txnItemLine& l) {
         // The account takes the place of the item. An amount of 40 with no quantity makes a rate
         // of 40, and no Quantity element is written, unlike on a bill line.
         l.SetOverrideAccount("Fees");
         l.SetAmount(com::Currency{400000});
       },
       false, false,
       "<InvoiceLineAdd><Desc></Desc><Rate>0000040.00000</Rate><Amount>40.00</Amount><OverrideItemAccountRef>"
       "<FullName>Fees</FullName></OverrideItemAccountRef><Other1></Other1><Other2></Other2></InvoiceLineAdd>"},
      {"a sales order line closes", qoOwnerSalesOrder, [](txnItemLine& l) { l.SetDescription("Note"); }, false,
       false,
       "<SalesOrderLineAdd><Desc>Note</Desc><IsManuallyClosed>0</IsManuallyClosed><Other1></Other1><Other2></Other2>"
       "</SalesOrderLineAdd>"},
      {"an estimate with a markup", qoOwnerEstimate,
       [](txnItemLine& l) {
         // The amount is 12.5 plus 25 percent, 15.625, written at the cent as 15.63. The rate
         // remains the plain 12.5, and the markup goes out as MarkupRatePercent because of the
         // percent switch.
         l.SetItem("Hours");
         l.SetMarkupIsPercent(true);
         l.SetMarkup(25);
       },
       true, false,
       "<EstimateLineRet><ItemRef><FullName>Hours</FullName></ItemRef><Desc>Time</Desc><Rate>0000012.50000</Rate><Amount>15.63</Amount><MarkupRatePercent>0000025.00000"
       "</MarkupRatePercent><Other1></Other1><Other2></Other2></EstimateLineRet>"},
      {"a purchase order line", qoOwnerPurchaseOrder, [](txnItemLine& l) { l.SetItem("Hours"); }, true, false,
       "<PurchaseOrderLineRet><ItemRef><FullName>Hours</FullName></ItemRef><Desc>Time</Desc><Rate>0000012.50000</Rate><Amount>12.50</Amount><Other1></Other1><Other2></Other2>"
       "<ReceivedQuantity>0000000.00000</ReceivedQuantity></PurchaseOrderLineRet>"},
      {"a purchase order line with every text", qoOwnerPurchaseOrder,
       [](txnItemLine& l) {
         // One case for the text forms: markup characters are escaped, the sign stands before the
         // padded digits, and day 38418 is written as 2005-03-07. The negative quantity carries
         // into the amount, -3 times 12.5 being -37.50.
         l.SetItem("Hours");
         l.SetDescription("A & B");
         l.SetQuantity(-3);
         l.SetServiceDate(com::Date{38418});
         l.SetOther1("x<y");
       },
       false, true,
       "<PurchaseOrderLineMod><TxnLineID>-1</TxnLineID><ItemRef><FullName>Hours</FullName></ItemRef><Desc>A &amp; B"
       "</Desc><Quantity>-0000003.00000</Quantity><Rate>0000012.50000</Rate><Amount>-37.50</Amount><ServiceDate>"
       "2005-03-07</ServiceDate><Other1>x&lt;y</Other1><Other2></Other2></PurchaseOrderLineMod>"},
  };
  // A sales line names its tax code only where the company names a default item sales tax.
  const auto useDefaultTax = [&](const std::string& taxItem) {
    xml::Document doc;
    doc.LoadXml("<PreferencesRet><SalesTaxPreferences><DefaultItemSalesTaxRef><FullName>" + taxItem +
                "</FullName></DefaultItemSalesTaxRef></SalesTaxPreferences></PreferencesRet>");
    // Loads the preferences straight into the company, without a query, so the processor's replies
    // are not involved.
    company->GetPreferences()->LoadFromDom(*doc.documentElement());
  };
  // Has to come before the loop, because the invoice and sales receipt cases with an item expect a
  // SalesTaxCodeRef.
  useDefaultTax("State");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Added without an item, so each case decides itself when the item is assigned relative to the
    // other fields.
    auto line = Lines(c.owner)->Add();
    c.fill(*line);
    EXPECT_EQ(Written(*line, c.isRet, c.isMod), c.expected);
  }
  useDefaultTax("");
  // The same item on the same owner as the invoice case above, which did write the code. Only the
  // preference differs.
  auto untaxed = Lines(qoOwnerInvoice)->Add("Consulting");
  EXPECT_EQ(Written(*untaxed, false, false).find("SalesTaxCodeRef"), std::string::npos) << Written(*untaxed, false, false);
  // Below 6.0 the custom line fields are not written.
  State().session.versionNumber = 50000;
  auto old = Lines(qoOwnerPurchaseOrder)->Add("Hours");
  EXPECT_EQ(Written(*old, false, false).find("Other1"), std::string::npos);
}

// What a line writes follows its item's kind: a discount line has no quantity, a subtotal line
// neither quantity, rate, class nor amount, and an estimate line of no quantity no markup.
TEST_F(ItemLinesTest, ALinesElementsFollowItsItemsKind) {
  // Replaces the items with a discount, a subtotal and an Hours whose account is the loaded Fees.
  processor->replies = {Rs("ItemQueryRs",
                           "<ItemDiscountRet><ListID>I4</ListID><Name>Early</Name><FullName>Early</FullName>"
                           "<ItemDesc>Paid early</ItemDesc><DiscountRate>5</DiscountRate><AccountRef><FullName>Fees"
                           "</FullName></AccountRef></ItemDiscountRet>"
                           "<ItemSubtotalRet><ListID>I5</ListID><Name>Sum</Name><FullName>Sum</FullName><ItemDesc>"
                           "So far</ItemDesc></ItemSubtotalRet>"
                           "<ItemServiceRet><ListID>I3</ListID><Name>Hours</Name><FullName>Hours</FullName>"
                           "<SalesOrPurchase><Desc>Time</Desc><Price>12.5</Price><AccountRef><FullName>Fees"
                           "</FullName></AccountRef></SalesOrPurchase></ItemServiceRet>")};
  ASSERT_EQ(Master<Items>("Items")->GetAll(), 3);
  struct Case {
    const char* what;
    std::int32_t owner;
    std::function<void(txnItemLine&)> fill;
    std::string expected;
  };
  const Case cases[] = {
      {"a discount line", qoOwnerInvoice,
       [](txnItemLine& l) {
         // The quantity still counts in the amount, 2 times 5 being 10.00, though the line does
         // not write it.
         l.SetItem("Early");
         l.SetQuantity(2);
       },
       "<InvoiceLineAdd><ItemRef><FullName>Early</FullName></ItemRef><Desc>Paid early</Desc><Rate>0000005.00000"
       "</Rate><Amount>10.00</Amount><Other1></Other1><Other2></Other2></InvoiceLineAdd>"},
      {"a subtotal line", qoOwnerInvoice,
       [](txnItemLine& l) {
         // The service date shows that a subtotal line still writes the fields that do not depend
         // on a price.
         l.SetItem("Sum");
         l.SetServiceDate(com::Date{38418});
       },
       "<InvoiceLineAdd><ItemRef><FullName>Sum</FullName></ItemRef><Desc>So far</Desc><ServiceDate>2005-03-07"
       "</ServiceDate><Other1></Other1><Other2></Other2></InvoiceLineAdd>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto line = Lines(c.owner)->Add();
    c.fill(*line);
    EXPECT_EQ(Written(*line, false, false), c.expected);
  }
  // An estimate line writes its markup only while it has a quantity.
  auto estimate = Lines(qoOwnerEstimate)->Add("Hours");
  // Without the percent switch the element is MarkupRate. The line's quantity has not been set at
  // this point and counts as 1, so the markup is written.
  estimate->SetMarkup(25);
  EXPECT_NE(Written(*estimate, false, false).find("<MarkupRate>0000025.00000</MarkupRate>"), std::string::npos);
  // A quantity set to 0 is not the same as one never set: here it removes the markup from the
  // text.
  estimate->SetQuantity(0);
  EXPECT_EQ(Written(*estimate, false, false).find("Markup"), std::string::npos) << Written(*estimate, false, false);
}

// The reply has a rate of 10 and an amount of 30 without a quantity. Recalculating for one unit
// would turn the amount into 10, so the values are kept as they came, and the line writes the same
// rate and amount back.
TEST_F(ItemLinesTest, AReplyLineIsReadAsItCameAndWrittenBackWithoutAQuantity) {
  auto line = Read(qoOwnerInvoice,
                   "<InvoiceLineRet><TxnLineID>L4</TxnLineID><ItemRef><ListID>I3</ListID><FullName>Hours</FullName>"
                   "</ItemRef><Desc>Time</Desc><Rate>10</Rate><Amount>30</Amount><ServiceDate>2026-03-04</ServiceDate>"
                   "<UnitOfMeasure>h</UnitOfMeasure><Other1>a</Other1></InvoiceLineRet>");
  EXPECT_EQ(line->ObjectState(), qoObjectStateClean);
  EXPECT_DOUBLE_EQ(line->Cost(), 10);
  EXPECT_FALSE(line->CostIsPercent());
  EXPECT_DOUBLE_EQ(Cents(line->Amount()), 30);
  EXPECT_DOUBLE_EQ(line->Quantity(), 1);
  EXPECT_FALSE(line->QuantityIsSet());
  EXPECT_EQ(line->Other1(), "a");
  // The id from the reply is written in place of -1. The item goes out by full name without its
  // ListID, and the unit of measure is not written.
  EXPECT_EQ(Written(*line, false, true),
            "<InvoiceLineMod><TxnLineID>L4</TxnLineID><ItemRef><FullName>Hours</FullName></ItemRef><Desc>Time</Desc>"
            "<Rate>0000010.00000</Rate><Amount>30.00</Amount><ServiceDate>2026-03-04</ServiceDate><Other1>a</Other1>"
            "<Other2></Other2></InvoiceLineMod>");

  // The element's name alone tells a percentage from a plain rate; the number 8 is the same in
  // both.
  auto percent = Read(qoOwnerInvoice, "<InvoiceLineRet><RatePercent>8</RatePercent></InvoiceLineRet>");
  EXPECT_DOUBLE_EQ(percent->Cost(), 8);
  EXPECT_TRUE(percent->CostIsPercent());
  // A status text outside the known ones raises an error instead of falling back to a default.
  EXPECT_EQ(ErrorOf([&] { Read(qoOwnerBill, "<ItemLineRet><BillableStatus>Maybe</BillableStatus></ItemLineRet>"); }),
            0x800403F0u);
  // A rate, cost or quantity must be a number: an empty text is none, and a read that fails
  // leaves the line as it was.
  for (const char* bad :
       {"<Rate></Rate>", "<Cost>x</Cost>", "<Quantity></Quantity>", "<RatePercent>8%</RatePercent>"}) {
    xml::Document doc;
    doc.LoadXml(std::string("<InvoiceLineRet><Desc>Time</Desc>") + bad + "</InvoiceLineRet>");
    // Read directly with FromDom and without a collection, so the test still holds the line after
    // the error and can look at it.
    auto failed = com::MakeObject<txnItemLine>();
    failed->SetOwnerType(qoOwnerInvoice);
    EXPECT_EQ(ErrorOf([&] { failed->FromDom(*doc.documentElement()); }), 13u) << bad;
    // Desc stands before the bad element, so its text has been taken by the time the read fails.
    // The state is what has not moved on: it is still New and not Clean.
    EXPECT_EQ(failed->Description(), "Time") << bad;
    EXPECT_EQ(failed->ObjectState(), qoObjectStateNew) << bad;
  }
}

TEST_F(ItemLinesTest, TheGridShowsAndTakesTextsByTheItemsKind) {
  auto empty = Lines(qoOwnerInvoice)->Add();
  // Runs over the field numbers from first to last, so it relies on them being consecutive.
  for (std::int32_t field = qoFldTxnItem; field <= qoFldTxnCustomer; ++field)
    EXPECT_TRUE(empty->FieldCanBeUpdated(field)) << field;
  // The numeric and tax fields of an empty line show nothing, where the quantity would otherwise
  // read 1.
  for (std::int32_t field : {qoFldTxnQuantity, qoFldTxnCost, qoFldTxnAmount, qoFldTxnTax})
    EXPECT_EQ(empty->FieldDisplayString(field), "") << field;

  auto line = Lines(qoOwnerInvoice)->Add("Hours");
  // The amount follows as 1234.5 times 12.5, which is 15431.25. The quantity shows just the
  // decimals it has, while cost and amount show two.
  line->SetQuantity(1234.5);
  EXPECT_EQ(line->FieldDisplayString(qoFldTxnQuantity), "1,234.5");
  EXPECT_EQ(line->FieldDisplayString(qoFldTxnCost), "12.50");
  EXPECT_EQ(line->FieldDisplayString(qoFldTxnAmount), "15,431.25");
  EXPECT_FALSE(line->FieldCanBeUpdated(qoFldTxnMarkup));
  EXPECT_FALSE(line->FieldCanBeUpdated(qoFldTxnCustomer));
  // The markup is an estimate's; the customer is a purchase line's.
  EXPECT_TRUE(Lines(qoOwnerEstimate)->Add("Hours")->FieldCanBeUpdated(qoFldTxnMarkup));
  EXPECT_TRUE(Lines(qoOwnerBill)->Add("Hours")->FieldCanBeUpdated(qoFldTxnCustomer));

  std::string text;
  // An empty text takes the quantity back to unset. It then counts as 1 in the arithmetic but
  // shows as blank.
  EXPECT_TRUE(line->FieldUpdate(qoFldTxnQuantity, text));
  EXPECT_DOUBLE_EQ(line->Quantity(), 1);
  EXPECT_FALSE(line->QuantityIsSet());
  EXPECT_EQ(line->FieldDisplayString(qoFldTxnQuantity), "");

  text = "7.5%";
  // The percent sign switches the cost to a percentage and is removed from the caller's text,
  // which is passed by reference and comes back as 7.5.
  EXPECT_TRUE(line->FieldUpdate(qoFldTxnCost, text));
  EXPECT_EQ(text, "7.5");
  EXPECT_TRUE(line->CostIsPercent());
  EXPECT_DOUBLE_EQ(line->Cost(), 7.5);
  text = "7.50%";
  // FieldUpdate answers whether anything changed. The text 7.50% is the held percentage in the
  // form the grid shows, so there is nothing to update.
  EXPECT_FALSE(line->FieldUpdate(qoFldTxnCost, text));

  text = "02/31/2026";
  // A day that does not exist raises an error and does not roll over into March.
  EXPECT_EQ(ErrorOf([&] { line->FieldUpdate(qoFldTxnServiceDate, text); }), 0x800403FCu);
  text = "03/04/2026";
  EXPECT_TRUE(line->FieldUpdate(qoFldTxnServiceDate, text));
  EXPECT_EQ(line->FieldDisplayString(qoFldTxnServiceDate), "03/04/2026");

  auto percent = Lines(qoOwnerInvoice)->Add("Surcharge");
  EXPECT_EQ(percent->FieldDisplayString(qoFldTxnCost), "10.00%");
  EXPECT_EQ(percent->FieldDisplayString(qoFldTxnQuantity), "");
  // A percentage applies to the line above, so a quantity has no use here: it shows blank and
  // cannot be typed in.
  EXPECT_FALSE(percent->FieldCanBeUpdated(qoFldTxnQuantity));

  // A line read at 2.0 cannot be edited at all.
  State().session.versionNumber = 20000;
  auto read = Read(qoOwnerBill, "<ItemLineRet><ItemRef><FullName>Hours</FullName></ItemRef></ItemLineRet>");
  for (std::int32_t field = qoFldTxnItem; field <= qoFldTxnCustomer; ++field)
    EXPECT_FALSE(read->FieldCanBeUpdated(field)) << field;
}

// A quantity shows as the picture "#,###,###.#####" writes it (no digit before the point), and
// every number and date of the grid takes the regional separators, so that a shown text reads
// back unchanged.
TEST_F(ItemLinesTest, TheGridWritesQuantitiesByTheirPictureAndNumbersByTheRegion) {
  auto line = Lines(qoOwnerInvoice)->Add("Hours");
  // The rows cover grouping by thousands, a missing digit before the point, a sign directly before
  // the point, and rounding to five decimals: 2.123456 gives 2.12346, and 0.000001 rounds to
  // nothing and shows as blank.
  const struct {
    float quantity;
    const char* text;
  } quantities[] = {{1234.5f, "1,234.5"}, {0.5f, ".5"},        {-0.25f, "-.25"},    {3, "3"},
                    {1234567, "1,234,567"}, {2.123456f, "2.12346"}, {0.000001f, ""}};
  for (const auto& q : quantities) {
    line->SetQuantity(q.quantity);
    EXPECT_EQ(line->FieldDisplayString(qoFldTxnQuantity), q.text) << q.quantity;
  }

  std::string text = "03/04/2026";
  // The date is entered before the region changes, because its text uses the slash of the default
  // settings.
  ASSERT_TRUE(line->FieldUpdate(qoFldTxnServiceDate, text));
  auto percent = Lines(qoOwnerInvoice)->Add("Surcharge");
  com::RegionalSettings german;
  german.decimalSeparator = ",";
  german.thousandsSeparator = ".";
  german.dateSeparator = ".";
  // The settings hold while this object lives, which is until the end of the test, so everything
  // below is shown and read with the German separators.
  com::ScopedRegional region(german);
  // The loop above left the last tiny quantity on the line, so it is set again to a value that has
  // both separators.
  line->SetQuantity(1234.5f);
  const struct {
    // A plain pointer that owns nothing; both lines are held by the variables above for as long as
    // the table is used.
    txnItemLine* line;
    std::int32_t field;
    const char* text;
  } shown[] = {{line.get(), qoFldTxnQuantity, "1.234,5"}, {line.get(), qoFldTxnCost, "12,50"},
               {line.get(), qoFldTxnAmount, "15.431,25"}, {line.get(), qoFldTxnServiceDate, "03.04.2026"},
               {percent.get(), qoFldTxnCost, "10,00%"}};
  for (const auto& s : shown) EXPECT_EQ(s.line->FieldDisplayString(s.field), s.text) << s.field;
  text = "1.234,5";
  // The text equals what the field shows, so reading it must find no change. Taking the point for
  // a decimal separator would give 1.2345 or an error.
  EXPECT_FALSE(line->FieldUpdate(qoFldTxnQuantity, text));
  text = "2,5";
  // The comma is read as the decimal separator, so the quantity becomes 2.5 and not 25.
  EXPECT_TRUE(line->FieldUpdate(qoFldTxnQuantity, text));
  EXPECT_FLOAT_EQ(line->Quantity(), 2.5f);
}

}  // namespace
}  // namespace tandrel
