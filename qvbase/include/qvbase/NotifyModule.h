// The notify module (App.Modules.Notify): its two commands open its windows — "/undismissed"
// the notifications window (notifications.htm, where the user opens and dismisses the host's
// notifications) and "/action" the action window (action.htm). The command is matched
// exactly, case included; anything else is ignored.
#pragma once

#include "qvbase/StandardModule.h"

namespace qvbase {

class NotifyServices : public ServicesBase {
 public:
  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "QVBASE_1_12.NotifyServices"; }
};

class NotifyModule : public StandardModule<NotifyServices> {
 public:
  NotifyModule() : StandardModule("notify", "QVBASE_1_12.NotifyModule", "NotifyModule") {}
  com::HRESULT Execute(const std::string& url, com::IDispatch* queryString) override;
};

}  // namespace qvbase
