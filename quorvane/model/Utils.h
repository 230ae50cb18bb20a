// QuorvaneUtils, App.Utils: a factory of utility objects that live outside the host (file
// system, lists, XML, HTTP, cryptography, web-service requests).
#pragma once

#include "com/dispatch.h"

namespace quorvane {

class Utils : public com::Object {
 public:
  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "Quorvane.Utils"; }

  com::WithStatus<com::ComPtr<com::IDispatch>> FileSystem();
  com::WithStatus<com::ComPtr<com::IDispatch>> NewWebService(const std::string& wsdl);
  com::WithStatus<com::ComPtr<com::IDispatch>> NewItemList();
  com::WithStatus<com::ComPtr<com::IDispatch>> UserInterface();
  com::WithStatus<com::ComPtr<com::IDispatch>> NewParamList();
  com::WithStatus<com::ComPtr<com::IDispatch>> CommonLists();
  com::WithStatus<com::ComPtr<com::IDispatch>> ComputerInfo();
  com::WithStatus<com::ComPtr<com::IDispatch>> NewXmlHttp();
  com::WithStatus<com::ComPtr<com::IDispatch>> NewXmlDocument();
  com::WithStatus<com::ComPtr<com::IDispatch>> Cryptography();
};

}  // namespace quorvane
