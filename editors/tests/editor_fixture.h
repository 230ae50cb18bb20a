// What the editors' tests share: a desktop whose message boxes, dialogs and printing are
// recorded, and an editor bound to a fake page site whose events are heard.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "com/object.h"
#include "web/fake_control_site.h"
#include "win/desktop.h"
#include "win/inprocess.h"

namespace editors::testing {

template <class E>
class EditorFixture : public ::testing::Test {
 protected:
  win::Desktop desktop{win::DesktopOptions{.virtualClock = true}};
  std::shared_ptr<win::InProcessUi> ui = std::make_shared<win::InProcessUi>();
  std::shared_ptr<web::FakeControlSite> site = std::make_shared<web::FakeControlSite>();
  com::ComPtr<E> editor;

  void SetUp() override {
    desktop.SetServices(ui);
    editor = com::MakeObject<E>();
    site->Load(*editor, "Editor1");
  }
  // The names of the events fired, in order.
  std::vector<std::string> Heard() const {
    std::vector<std::string> names;
    for (const auto& e : site->events) names.push_back(e.name);
    return names;
  }
  std::vector<std::string> Messages() const {
    std::vector<std::string> texts;
    for (const auto& m : ui->messageBoxes) texts.push_back(m.caption + ": " + m.text);
    return texts;
  }
};

}  // namespace editors::testing
