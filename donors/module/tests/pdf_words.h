// The words of a PDF the desktop tests printed, where poppler's text boxes (pdftotext -bbox)
// put them, boxes on its pages to find them in, and the label sheets as their makers cut them.
#pragma once

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "testing/command_output.h"

namespace testpdf {

// A word of the PDF and the page it is on (from 1), in points from the page's top left corner.
struct Word {
  int page;
  double x0, y0, x1, y1;
  std::string text;
};
struct Printed {
  std::vector<std::pair<double, double>> pages;  // each page's width and height
  std::vector<Word> words;
};
inline Printed ReadPdf(const std::string& pdf) {
  Printed out;
  const std::string boxes = testing_support::CommandOutput("pdftotext -bbox '" + pdf + "' -");
  const std::regex item(R"re(<page width="([0-9.]+)" height="([0-9.]+)">|<word xMin="([0-9.]+)" yMin="([0-9.]+)" xMax="([0-9.]+)" yMax="([0-9.]+)">([^<]*)</word>)re");
  for (auto it = std::sregex_iterator(boxes.begin(), boxes.end(), item); it != std::sregex_iterator(); ++it) {
    const std::smatch& m = *it;
    if (m[1].matched) out.pages.emplace_back(std::stod(m[1]), std::stod(m[2]));
    else
      out.words.push_back({static_cast<int>(out.pages.size()), std::stod(m[3]), std::stod(m[4]), std::stod(m[5]),
                           std::stod(m[6]), m[7]});
  }
  return out;
}

// A box in points from the page's top left corner.
struct Box {
  double left, top, width, height;
  bool Holds(const Word& w) const {
    constexpr double kSlack = 0.5;  // the text boxes' rounding
    return w.x0 >= left - kSlack && w.x1 <= left + width + kSlack && w.y0 >= top - kSlack && w.y1 <= top + height + kSlack;
  }
};

// A sheet as its maker cuts it, in inches.
struct Sheet {
  const char* id;
  double paperWidth, paperHeight, top, left, width, height, columnGap;
  int across, down;
  Box Place(int n, bool byColumns) const {  // the label at place n (from 0) of a sheet
    const int row = byColumns ? n % down : n / across, column = byColumns ? n / down : n % across;
    return {72 * (left + column * (width + columnGap)), 72 * (top + row * height), 72 * width, 72 * height};
  }
};
constexpr double kMm = 1 / 25.4;
inline const Sheet k5160{"5160", 8.5, 11, 0.5, 0.1875, 2.625, 1, 0.125, 3, 10};
inline const Sheet kL7160{"L7160", 210 * kMm, 297 * kMm, 15.15 * kMm, 7.2 * kMm, 63.5 * kMm, 38.1 * kMm, 2.5 * kMm, 3, 7};

// A word's height in the PDF for the font size: the page's sans-serif font's ascent and
// descent, about 1.16 times its size.
inline void ExpectFontSize(const Word& w, int size) {
  EXPECT_NEAR((w.y1 - w.y0) / size, 1.164, 0.04) << w.text << " at " << size << " points";
}

// A letter's word height for its font size: the letters' face, Arial (printed as Liberation
// Sans), rises 0.905 of its size and falls 0.212; a letter printed 6.7% too large is off by ten
// times the slack.
inline void ExpectLetterFontSize(const Word& w, int size) {
  EXPECT_NEAR((w.y1 - w.y0) / size, 1.117, 0.008) << w.text << " at " << size << " points";
}

}  // namespace testpdf
