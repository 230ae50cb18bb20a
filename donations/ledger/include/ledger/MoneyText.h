// The donations' money and date texts are the program's own (procedures/money_text.h).
#pragma once

#include "procedures/money_text.h"

namespace donations {

using benivo::MoneyText;
using benivo::ShortDateText;

}  // namespace donations
