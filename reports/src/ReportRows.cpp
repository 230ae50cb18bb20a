// ReportRows (see reports/ReportRows.h): the page's side of a report's rows. Chart and Send are
// in Render.cpp and Export.cpp beside the helpers they share with the renderers.
#include "reports/ReportRows.h"

#include "com/error.h"
#include "host.h"
#include "reports/ReportEngine.h"
#include "WindowedRows.h"

namespace reports {

const com::DispatchTable& ReportRows::Table() const {
  static const com::DispatchTable table = [] {
    using R = ReportRows;
    auto b = com::DispatchTable::Build<R>("ReportRows");
    REPORTS_FIELD(b, R, "SourceValue", SourceValue);
    REPORTS_FIELD(b, R, "SourceType", SourceType);
    REPORTS_FIELD(b, R, "SourceList", SourceList);
    b.Method("Limit", &R::Limit);
    b.Method("Open", static_cast<com::Variant (R::*)(const com::Variant&, const std::optional<std::int32_t>&,
                                                     const std::optional<std::int32_t>&)>(&R::Open));
    b.Method("OpenList", static_cast<com::Variant (R::*)(const com::Variant&, const std::optional<std::int32_t>&,
                                                         const std::optional<std::int32_t>&)>(&R::OpenList));
    b.Method("Chart", static_cast<std::string (R::*)(const com::Variant&, const std::optional<std::int32_t>&,
                                                     const std::optional<std::int32_t>&)>(&R::Chart));
    b.Method("Send", static_cast<bool (R::*)(const com::Variant&, const std::string&, const std::string&,
                                             const std::string&, const std::string&, std::int32_t)>(&R::Send));
    b.Method("RowCount", &R::RowCount);
    b.Method("RecordCount", &R::RecordCount);
    b.Method("Stopped", &R::Stopped);
    return b.Done();
  }();
  return table;
}

ReportEngine& ReportRows::EngineOf(const com::Variant& engine) {
  const com::Variant& v = engine.Deref();
  auto* e = v.IsObject() && !v.IsNothing() ? dynamic_cast<ReportEngine*>(v.RawDispatch()) : nullptr;
  if (!e) com::RaiseTypeMismatch("ReportRows");
  return *e;
}

void ReportRows::Limit(const com::Variant& engine) {
  ReportEngine& e = EngineOf(engine);
  e.SourceValue = SourceValue;
  e.SourceType = SourceType;
  e.SourceList = SourceList;
}

com::Variant ReportRows::Open(const com::Variant& engine, const std::optional<std::int32_t>& viewId,
                              const std::optional<std::int32_t>& filterId) {
  return Open(EngineOf(engine), viewId, filterId);
}

com::Variant ReportRows::OpenList(const com::Variant& engine, const std::optional<std::int32_t>& viewId,
                                  const std::optional<std::int32_t>& filterId) {
  return OpenList(EngineOf(engine), viewId, filterId);
}

std::string ReportRows::Chart(const com::Variant& engine, const std::optional<std::int32_t>& viewId,
                              const std::optional<std::int32_t>& filterId) {
  return Chart(EngineOf(engine), viewId, filterId);
}

bool ReportRows::Send(const com::Variant& engine, const std::string& from, const std::string& to,
                      const std::string& subject, const std::string& body, std::int32_t format) {
  return Send(EngineOf(engine), from, to, subject, body, format);
}

std::int32_t ReportRows::RowCount(const com::Variant& engine) { return EngineOf(engine).RowCount(); }

std::int32_t ReportRows::RecordCount(const com::Variant& engine) { return EngineOf(engine).RecordCount(); }

bool ReportRows::Stopped(const com::Variant& engine) { return EngineOf(engine).Stopped(); }

com::Variant ReportRows::Open(ReportEngine& e, const std::optional<std::int32_t>& viewId,
                              const std::optional<std::int32_t>& filterId) {
  std::int32_t view = 0, filter = 0;
  ViewAndFilter(e, viewId, filterId, view, filter);
  return e.OpenData(filter, e.ViewOrder(view));
}

com::Variant ReportRows::OpenList(ReportEngine& e, const std::optional<std::int32_t>& viewId,
                                  const std::optional<std::int32_t>& filterId) {
  std::int32_t view = 0, filter = 0;
  ViewAndFilter(e, viewId, filterId, view, filter);
  return com::Variant(static_cast<com::IDispatch*>(e.ListRows(filter, e.ListGroupField()).get()));
}

void ReportRows::ViewAndFilter(ReportEngine& e, const std::optional<std::int32_t>& viewId,
                               const std::optional<std::int32_t>& filterId, std::int32_t& view, std::int32_t& filter) {
  view = !viewId || *viewId == 0 ? e.CurrentView() : *viewId;
  filter = !filterId ? e.CurrentFilter() : *filterId == 0 ? e.GetDefaultFilterIndex() : *filterId;
  if (view < 1 || view > e.ViewCount()) host::Fail("ReportEngine", "The report has no view " + std::to_string(view) + ".");
}

}  // namespace reports
