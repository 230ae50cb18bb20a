// The event bus's payload objects.
#include "qvml/Events.h"

namespace qvml {

// Exposes the bus payloads to late-bound callers by name. Each table is built on first use and
// shared by all objects of its class. PutRef entries accept assignment of an object reference
// beside plain reading.
const com::DispatchTable& Event::Table() const {
  static const auto table = com::DispatchTable::Build<Event>("Event")
      .Property("Key", &Event::Key, &Event::SetKey)
      .Get("Data", &Event::Data)
      .PutRef("Data", &Event::SetData)
      .Property("Cancel", &Event::Cancel, &Event::SetCancel)
      .Done();
  return table;
}

// As the default member, Value is reached by naming the object alone; FireEvent wraps non-object
// data this way.
const com::DispatchTable& Value::Table() const {
  static const auto table = com::DispatchTable::Build<Value>("Value")
      .Property("Value", &Value::GetValue, &Value::SetValue, com::DISPID_VALUE)
      .PutRef("Value", &Value::SetValue, com::DISPID_VALUE)
      .Done();
  return table;
}

const com::DispatchTable& ExecuteData::Table() const {
  static const auto table = com::DispatchTable::Build<ExecuteData>("ExecuteData")
      .Property("Url", &ExecuteData::Url, &ExecuteData::SetUrl)
      .Get("QueryString", &ExecuteData::QueryString)
      .PutRef("QueryString", &ExecuteData::SetQueryString)
      .Done();
  return table;
}

}  // namespace qvml
