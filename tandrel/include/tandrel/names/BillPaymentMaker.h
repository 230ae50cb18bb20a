// How a vendor makes its pending bill payment. The payments build on the names, so the names do
// not know the payment's class: the payments library sets the maker as it is linked in.
#pragma once

#include "com/object.h"
#include "tandrel/qcTxnObject.h"

namespace tandrel {

using BillPaymentMaker = com::ComPtr<qcTxnObject> (*)();
void SetBillPaymentMaker(BillPaymentMaker maker);
// A new, empty bill payment, held by no collection.
com::ComPtr<qcTxnObject> NewBillPayment();

}  // namespace tandrel
