// The paper of a mailing page's next print: in twips as printed, with its margins, taken by one
// print only; paper that is none is refused and changes nothing.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "com/error.h"
#include "com/late.h"
#include "mailinglists/PagePrinter.h"
#include "win/ui.h"

namespace donors::mailinglists {
namespace {

// A twip is 1/1440 inch, so 9.5 inches become 9.5 x 1440 = 13680. Sides that do not come out whole
// are expected without their fraction: 8.66 x 1440 = 12470.4 gives 12470. The last case is taller
// than wide and must come back that way, so the sides may not be swapped into landscape.
TEST(PagePrinterTest, ThePagesNextPrintTakesThePaperOnce) {
  const struct {
    double width, height;
    int widthTw, heightTw;
  } cases[] = {
      {9.5, 4.125, 13680, 5940},  // a No. 10 envelope
      {8.66, 4.33, 12470, 6235},  // DL
      {4.0, 6.0, 5760, 8640},     // a card standing upright
  };
  auto printer = com::MakeObject<PagePrinter>();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.width);
    printer->UsePaper(c.width, c.height);
    const auto paper = win::TakeNextPagePaper();
    ASSERT_TRUE(paper.has_value());
    EXPECT_EQ(std::pair(paper->widthTw, paper->heightTw), std::pair(c.widthTw, c.heightTw));
    // UsePaper is given no margins, so these are its own: 432 twips, or 0.3 inch, on each side.
    EXPECT_EQ((std::vector{paper->marginTopTw, paper->marginRightTw, paper->marginBottomTw, paper->marginLeftTw}),
              (std::vector{432, 432, 432, 432}));
    EXPECT_FALSE(win::TakeNextPagePaper().has_value());  // the print after it: the printer's own
  }
}

TEST(PagePrinterTest, ALettersPageTakesItsOwnMarginsSideBySide) {
  auto printer = com::MakeObject<PagePrinter>();
  // The arguments run width, height, top, right, bottom, left. Four different margins are used so
  // that two swapped sides would show: 1.25 inches on the right must come back as 1800 twips, 1.5
  // on the left as 2160.
  printer->UsePage(8.5, 11, 1, 1.25, 0.75, 1.5);
  const auto paper = win::TakeNextPagePaper();
  ASSERT_TRUE(paper.has_value());
  EXPECT_EQ((std::vector{paper->widthTw, paper->heightTw, paper->marginTopTw, paper->marginRightTw,
                         paper->marginBottomTw, paper->marginLeftTw}),
            (std::vector{12240, 15840, 1440, 1800, 1080, 2160}));
  const com::Variant byName(static_cast<com::IDispatch*>(printer.get()));
  const struct {
    double top, right, bottom, left;
    const char* said;
  } refused[] = {
      {-0.1, 1, 1, 1, "A page's margins must be 0 inches or more."},
      {1, 1, 1, std::numeric_limits<double>::quiet_NaN(), "A page's margins must be 0 inches or more."},
      {1, 4, 1, 4, "The margins must leave at least an inch of the page across and down."},
      {5, 1, 5.5, 1, "The margins must leave at least an inch of the page across and down."},
  };
  // The third row leaves 8.5 - 4 - 4 = 0.5 inch across, the fourth 11 - 5 - 5.5 = 0.5 inch down.
  // The NaN row needs care in the check, because a NaN is not less than 0 either.
  for (const auto& r : refused) {
    SCOPED_TRACE(r.said);
    try {
      com::Call(byName, "UsePage", 8.5, 11.0, r.top, r.right, r.bottom, r.left);
      ADD_FAILURE() << "not refused";
    } catch (const com::ComError& e) {
      EXPECT_NE(std::string(e.what()).find(r.said), std::string::npos) << e.what();
    }
    // The good page was already taken above, so paper found here could come only from the refused
    // call.
    EXPECT_FALSE(win::TakeNextPagePaper().has_value());
  }
}

TEST(PagePrinterTest, PaperThatIsNoneIsRefusedInWords) {
  const com::Variant printer(static_cast<com::IDispatch*>(com::MakeObject<PagePrinter>().get()));
  // One side too short, one too long, and a NaN, which passes a plain test for "below 1 or above
  // 20".
  for (const auto& [width, height] : {std::pair{0.5, 4.0}, {9.5, 21.0}, {9.5, std::numeric_limits<double>::quiet_NaN()}}) {
    SCOPED_TRACE(width);
    try {
      com::Call(printer, "UsePaper", width, height);
      ADD_FAILURE() << "not refused";
    } catch (const com::ComError& e) {
      EXPECT_NE(std::string(e.what()).find("The paper's sides must be between 1 and 20 inches."), std::string::npos);
    }
    EXPECT_FALSE(win::TakeNextPagePaper().has_value());
  }
}

}  // namespace
}  // namespace donors::mailinglists
