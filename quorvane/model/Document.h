// QuorvaneDocument, App.Document: ForceUpdate, Name and Path of its own, and every other
// member of the document provider passed through by name.
#pragma once

#include "model/ProviderPassThrough.h"

namespace quorvane {

class Document : public ProviderPassThrough {
 public:
  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "Quorvane.Document"; }

  com::Status ForceUpdate();
  com::WithStatus<std::string> Name() const;
  com::WithStatus<std::string> Path() const;

 protected:
  com::IDispatch* Target() const override;
};

}  // namespace quorvane
