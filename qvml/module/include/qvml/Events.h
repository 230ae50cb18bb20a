// The payloads of the event bus: the fired Event (key, data, cancel), Value (a payload that is
// not an object) and ExecuteData (the command an add-in passes to its own catch-all handler).
#pragma once

#include <string>

#include "com/dispatch.h"
#include "com/object.h"
#include "com/variant.h"

namespace qvml {

class Event : public com::Object {
 public:
  std::string key;
  com::ComPtr<com::IDispatch> data;
  bool cancel = false;

  std::string Key() const { return key; }
  void SetKey(const std::string& k) { key = k; }
  com::Variant Data() const { return data ? com::Variant(data) : com::Variant::Nothing(); }
  void SetData(com::IDispatch* d) { data = d; }
  bool Cancel() const { return cancel; }
  void SetCancel(bool c) { cancel = c; }

  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "QVML_1_12.Event"; }
};

class Value : public com::Object {
 public:
  com::Variant value;
  com::Variant GetValue() const { return value; }
  void SetValue(const com::Variant& v) { value = v; }
  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "QVML_1_12.Value"; }
};

class ExecuteData : public com::Object {
 public:
  std::string url;
  com::ComPtr<com::IDispatch> queryString;
  std::string Url() const { return url; }
  void SetUrl(const std::string& u) { url = u; }
  com::Variant QueryString() const {
    return queryString ? com::Variant(queryString) : com::Variant::Nothing();
  }
  void SetQueryString(com::IDispatch* q) { queryString = q; }
  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "QVML_1_12.ExecuteData"; }
};

}  // namespace qvml
