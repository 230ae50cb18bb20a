#include "tarvex/xField.h"

namespace tarvex {

void xField::SetHandler(const std::string& text) {
  handler_ = ParseInLineFunc(text, HandlerFunc);
  ParseHandler(handler_, parse_, Name, handler_);
}

void xField::SetHandler2(const std::string& text) {
  handler2_ = ParseInLineFunc(text, HandlerFunc);
  ParseHandler(handler2_, parse2_, Name, handler_);
}

const com::DispatchTable& xField::Table() const {
  using C = xField;
  static const auto table = [] {
    auto b = com::DispatchTable::Build<C>("xField");
    COM_FIELD(b, C, "Name", Name);
    COM_FIELD(b, C, "fldType", fldType);
    COM_FIELD(b, C, "SIZE", SIZE);
    COM_FIELD(b, C, "Value", Value);
    COM_FIELD(b, C, "Default", Default);
    COM_FIELD(b, C, "Action", Action);
    COM_FIELD(b, C, "Required", Required);
    COM_FIELD(b, C, "Operator", Operator);
    COM_FIELD(b, C, "Logic", Logic);
    COM_FIELD(b, C, "Condition", Condition);
    COM_FIELD(b, C, "HandlerFunc", HandlerFunc);
    b.Property("Handler", &C::Handler, &C::SetHandler);
    b.Property("Handler2", &C::Handler2, &C::SetHandler2);
    return b.Done();
  }();
  return table;
}

}  // namespace tarvex
