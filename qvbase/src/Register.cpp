// The library's module classes under their ProgIDs, and its pages as resources of
// "qvbase.dll" (res://qvbase.dll/HTML/<FILE>, also found under the lower-case names the
// wizard's pages use for each other).
#include "com/registry.h"
#include "qvbase/NotifyModule.h"
#include "qvbase/StandardModule.h"
#include "qvbase/StartPage.h"
#include "qvbase/UpdateServices.h"
#include "qvbase/UsageModule.h"
#include "web/resources.h"

namespace qvbase {
namespace {

constexpr com::CLSID Clsid(std::uint8_t n) {
  com::CLSID id = com::MakeGuid("6C1F3A52-9D04-4E7B-A2C8-5B93E07D1E00");
  id.data4[7] = n;
  return id;
}

struct Page {
  const char* name;
  const char* text;
};
constexpr Page kPages[] = {
    {"update.htm",
#include "update.htm.inc"
    },
    {"results.htm",
#include "results.htm.inc"
    },
    {"updateproperties.htm",
#include "updateproperties.htm.inc"
    },
    {"prompt-shutdown.htm",
#include "prompt-shutdown.htm.inc"
    },
    {"copy-files.htm",
#include "copy-files.htm.inc"
    },
    {"update-pages.js",
#include "update-pages.js.inc"
    },
    {"notifications.htm",
#include "notifications.htm.inc"
    },
    {"action.htm",
#include "action.htm.inc"
    },
    {"startpage.htm",
#include "startpage.htm.inc"
    },
    {"startpage.js",
#include "startpage.js.inc"
    },
};

using UpdateModule = StandardModule<UpdateServices>;

}  // namespace

void RegisterBaseClasses(com::ClassRegistry& registry) {
  quorvane::RegisterContractClass<UpdateModule>(registry, "QVBASE_1_12.UpdateModule", Clsid(1), std::string("updates"),
                                                std::string("QVBASE_1_12.UpdateModule"), std::string("UpdateModule"));
  quorvane::RegisterContractClass<StartPageModule>(registry, "QVBASE_1_12.StartPageModule", Clsid(2));
  quorvane::RegisterContractClass<UsageModule>(registry, "QVBASE_1_12.UsageModule", Clsid(3));
  quorvane::RegisterContractClass<NotifyModule>(registry, "QVBASE_1_12.NotifyModule", Clsid(4));
  registry.RegisterClass<UpdateServices>("QVBASE_1_12.UpdateServices", Clsid(5));
  registry.RegisterClass<StartPageServices>("QVBASE_1_12.StartPageServices", Clsid(6));
  registry.RegisterClass<UsageServices>("QVBASE_1_12.UsageServices", Clsid(7));
  registry.RegisterClass<NotifyServices>("QVBASE_1_12.NotifyServices", Clsid(8));
  auto& resources = web::ResourceRegistry::Global();
  for (const Page& page : kPages) {
    std::string upper = page.name;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    resources.Register("qvbase.dll", std::string("HTML/") + upper, page.text);
    resources.Register("qvbase.dll", std::string("HTML/") + page.name, page.text);
  }
}

}  // namespace qvbase
