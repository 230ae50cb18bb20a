// What every call of the client ends in: the decoded answer (`Result`) and its payload
// (`ResultValue`: the text and the same text as an XML document, with two path queries).
// Every answer of the services is one struct of five strings: Value, Service, ErrorSource,
// ErrorCode (blank on success) and ErrorMessage.
#pragma once

#include <string>

#include "com/dispatch.h"

namespace connect {

class ResultValue : public com::Object {
 public:
  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "Connect.ResultValue"; }

  // Keeps the text and parses it into a new document of the host's; an identity token that
  // is no XML leaves the document in its parse-error state.
  void Load(const std::string& raw);

  std::string Raw() const { return raw_; }
  com::ComPtr<com::IDispatch> XmlDocument() const { return document_; }
  std::int32_t XPathCount(const com::Variant& path) const;
  com::Variant XPath(const com::Variant& path, const com::Variant& name, const com::Variant& defaultValue,
                     const com::Variant& dataType) const;
  // The document's parse-error code (0 when it parsed).
  std::int32_t ParseErrorCode() const;

 private:
  void RequireXml() const;

  std::string raw_;
  com::ComPtr<com::IDispatch> document_;
};

class Result : public com::Object {
 public:
  Result() { Clear(); }
  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "Connect.Result"; }

  void Clear();
  com::ComPtr<ResultValue> Value() const { return value_; }
  std::string Service() const { return service_; }
  std::string GetErrorSource() const { return errorSource_; }
  std::string ErrorCode() const { return errorCode_; }
  std::string ErrorMessage() const { return errorMessage_; }
  // Any error code that is not blank, "0" included, is a failure.
  bool Failed() const;

  void SetValue(const std::string& raw);
  void SetService(std::string v) { service_ = std::move(v); }
  void SetErrorSource(std::string v) { errorSource_ = std::move(v); }
  void SetErrorCode(std::string v) { errorCode_ = std::move(v); }
  void SetErrorMessage(std::string v) { errorMessage_ = std::move(v); }
  // Fills the result from a request object's response: a fault (any status but the answer's,
  // so also an answer that is no XML-RPC), an answer of the wrong shape ("-1", "Unexpected type
  // returned"), or the five strings.
  void SetResponse(const com::Variant& response);
  void SetRuntimeError(std::int32_t number, const std::string& description, const std::string& source,
                       const std::string& where);
  void SetXmlParseError(const com::Variant& parseError, const std::string& where);

 private:
  com::ComPtr<ResultValue> value_;
  std::string service_, errorSource_, errorCode_, errorMessage_;
};

}  // namespace connect
