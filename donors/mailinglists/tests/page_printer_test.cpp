// A mailing page's document printed on the paper it names, on the in-process printer: the
// paper in twips turned as printers feed envelopes, the margins, and what is refused.
#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>

#include "com/error.h"
#include "com/late.h"
#include "mailinglists/PagePrinter.h"
#include "win/desktop.h"
#include "win/inprocess.h"

namespace donors::mailinglists {
namespace {

class PagePrinterTest : public ::testing::Test {
 protected:
  win::Desktop desktop{win::DesktopOptions{.virtualClock = true}};
  std::shared_ptr<win::InProcessUi> ui = std::make_shared<win::InProcessUi>();
  com::ComPtr<PagePrinter> printer = com::MakeObject<PagePrinter>();
  void SetUp() override { desktop.SetServices(ui); }
};

TEST_F(PagePrinterTest, TheDocumentGoesOnThePaperItNames) {
  const struct {
    double width, height;
    int widthTw, heightTw;
    bool landscape;
  } cases[] = {
      {9.5, 4.125, 13680, 5940, true},   // a No. 10 envelope, fed turned
      {8.66, 4.33, 12470, 6235, true},   // DL
      {4.0, 6.0, 5760, 8640, false},     // a card standing upright
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.width);
    ui->printJobs.clear();
    EXPECT_TRUE(printer->PrintOnPaper("<p>Ms. Ada Byron</p>", "Envelopes: Gala", c.width, c.height));
    ASSERT_EQ(ui->printJobs.size(), 1u);
    const win::PrintJob& job = ui->printJobs[0];
    EXPECT_EQ(job.content, "<p>Ms. Ada Byron</p>");
    EXPECT_EQ(job.contentType, "text/html");
    EXPECT_EQ(job.title, "Envelopes: Gala");
    EXPECT_EQ(std::pair(job.paperWidthTw, job.paperHeightTw), std::pair(c.widthTw, c.heightTw));
    EXPECT_EQ(job.landscape, c.landscape);
    EXPECT_EQ(job.marginLeftTw + job.marginRightTw + job.marginTopTw + job.marginBottomTw, 4 * 432);
  }
}

TEST_F(PagePrinterTest, AClosedPrintDialogIsNoPrintAndBadPaperIsRefusedInWords) {
  ui->printAnswer = [](const win::PrintJob&) { return false; };
  EXPECT_FALSE(printer->PrintOnPaper("<p>x</p>", "Envelopes", 9.5, 4.125));
  const struct {
    const char* html;
    std::string title;
    double width, height;
    const char* said;
  } refused[] = {
      {"<p>x</p>", "Envelopes", 0.5, 4.0, "The paper's sides must be between 1 and 20 inches."},
      {"<p>x</p>", "Envelopes", 9.5, 21.0, "The paper's sides must be between 1 and 20 inches."},
      {"<p>x</p>", "Envelopes", 9.5, std::numeric_limits<double>::quiet_NaN(),
       "The paper's sides must be between 1 and 20 inches."},
      {" \r\n", "Envelopes", 9.5, 4.125, "There is nothing to print."},
      {"<p>x</p>", std::string(256, 'T'), 9.5, 4.125, "The print job's title can have at most 255 characters."},
  };
  ui->printJobs.clear();
  for (const auto& r : refused) {
    SCOPED_TRACE(r.said);
    try {
      com::Call(com::Variant(static_cast<com::IDispatch*>(printer.get())), "PrintOnPaper", std::string(r.html), r.title,
                r.width, r.height);
      ADD_FAILURE() << "not refused";
    } catch (const com::ComError& e) {
      EXPECT_NE(std::string(e.what()).find(r.said), std::string::npos) << e.what();
    }
  }
  EXPECT_TRUE(ui->printJobs.empty());
}

}  // namespace
}  // namespace donors::mailinglists
