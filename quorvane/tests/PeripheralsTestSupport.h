// What the peripheral services' tests share: a settings fixture (identity, default setting
// provider, preferences) with the helper library registered, and the objects made as
// start-up makes them; Restart drops and makes them again, as the next start of the program.
#pragma once

#include "peripherals/Messages.h"
#include "peripherals/Notifications.h"
#include "peripherals/Peripherals.h"
#include "SettingsTestSupport.h"
#include "peripherals/TrayIcon.h"
#include "helpers/helpers.h"

namespace quorvane::testing {

class PeripheralsFixture : public SettingsFixture {
 protected:
  void SetUp() override {
    SettingsFixture::SetUp();
    helpers::RegisterHelperClasses(com::ClassRegistry::Instance());
    Host().appName = "Benivo";
    Host().iconNotify1 = 206;
    Host().iconNotify2 = 207;
    ASSERT_EQ(CreateTrayAndMessages(), com::S_OK);
  }
  void Restart() {
    Host().messages.reset();
    Host().notifications.reset();
    Host().trayIcon.reset();
    Flush();
    Reload();
    ASSERT_EQ(CreateTrayAndMessages(), com::S_OK);
  }

  Messages& TheMessages() const { return *dynamic_cast<Messages*>(Host().messages.get()); }
  MessageQueue& InBound() const { return *TheMessages().InBound().value; }
  MessageQueue& OutBound() const { return *TheMessages().OutBound().value; }
  Notifications& TheNotifications() const { return *dynamic_cast<Notifications*>(Host().notifications.get()); }
  TrayIcon& Tray() const { return *dynamic_cast<TrayIcon*>(Host().trayIcon.get()); }
  win::InProcessUi& Ui() const { return *desktop_->InProcess(); }

  com::ComPtr<Message> NewMessage(const std::string& subject, const std::string& body = "text") const {
    auto m = TheMessages().NewMessage();
    EXPECT_EQ(m->SetSubject(com::Variant(subject)).hr, com::S_OK);
    EXPECT_EQ(m->SetBody(com::Variant(body)).hr, com::S_OK);
    return m;
  }
  static std::vector<std::string> Subjects(const MessageQueue& queue) {
    std::vector<std::string> out;
    for (std::int32_t i = 1; i <= queue.Count(); ++i) out.push_back(queue.Item(i).value->Subject().value);
    return out;
  }
};

}  // namespace quorvane::testing
