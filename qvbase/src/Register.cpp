// The library's module classes under their ProgIDs, and its pages as resources of
// "qvbase.dll" (res://qvbase.dll/HTML/<FILE>, also found under the lower-case names the
// wizard's pages use for each other).
#include "com/registry.h"
#include "qvbase/StandardModule.h"
#include "qvbase/UpdateServices.h"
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
};

using UpdateModule = StandardModule<UpdateServices>;
using UsageModule = StandardModule<UsageServices>;
using NotifyModule = StandardModule<NotifyServices>;

}  // namespace

const com::DispatchTable& UsageServices::Table() const {
  static const auto table = com::DispatchTable::Build<UsageServices>("UsageServices")
      .Method("OnInitialize", &UsageServices::OnInitialize)
      .Done();
  return table;
}

const com::DispatchTable& NotifyServices::Table() const {
  static const auto table = com::DispatchTable::Build<NotifyServices>("NotifyServices")
      .Method("OnInitialize", &NotifyServices::OnInitialize)
      .Done();
  return table;
}

void RegisterBaseClasses(com::ClassRegistry& registry) {
  quorvane::RegisterContractClass<UpdateModule>(registry, "QVBASE_1_12.UpdateModule", Clsid(1), std::string("updates"),
                                                std::string("QVBASE_1_12.UpdateModule"), std::string("UpdateModule"));
  quorvane::RegisterContractClass<UsageModule>(registry, "QVBASE_1_12.UsageModule", Clsid(3), std::string("usage"),
                                               std::string("QVBASE_1_12.UsageModule"), std::string("UsageModule"));
  quorvane::RegisterContractClass<NotifyModule>(registry, "QVBASE_1_12.NotifyModule", Clsid(4), std::string("notify"),
                                                std::string("QVBASE_1_12.NotifyModule"), std::string("NotifyModule"));
  registry.RegisterClass<UpdateServices>("QVBASE_1_12.UpdateServices", Clsid(5));
  auto& resources = web::ResourceRegistry::Global();
  for (const Page& page : kPages) {
    std::string upper = page.name;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    resources.Register("qvbase.dll", std::string("HTML/") + upper, page.text);
    resources.Register("qvbase.dll", std::string("HTML/") + page.name, page.text);
  }
}

}  // namespace qvbase
