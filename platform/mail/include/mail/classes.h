// Registration of the layer's automation class: the mail object under "MailBee.SMTP".
#pragma once

namespace com {
class ClassRegistry;
}

namespace mail {

void RegisterMailClasses(com::ClassRegistry& registry);

}  // namespace mail
