// The start page, its widget collection and the widget's checked members.
#include "peripherals/StartPage.h"

#include "base/KeyedItems.h"
#include "com/error.h"

namespace quorvane {

const com::DispatchTable& StartPageWidget::Table() const {
  static const auto table = com::DispatchTable::Build<StartPageWidget>("QuorvaneStartPageWidget")
      .Property("Title", &StartPageWidget::Title, &StartPageWidget::SetTitle, 1)
      .Property("ColumnSpan", &StartPageWidget::ColumnSpan, &StartPageWidget::SetColumnSpan, 2)
      .Property("Content", &StartPageWidget::Content, &StartPageWidget::SetContent, 3)
      .Property("Height", &StartPageWidget::Height, &StartPageWidget::SetHeight, 4)
      .Property("Id", &StartPageWidget::Id, &StartPageWidget::SetId, 5)
      .Property("Style", &StartPageWidget::Style, &StartPageWidget::SetStyle, 6)
      .Property("Visible", &StartPageWidget::Visible, &StartPageWidget::SetVisible, 7)
      .Property("DeferredContent", &StartPageWidget::DeferredContent, &StartPageWidget::SetDeferredContent, 8)
      .Done();
  return table;
}

void StartPageWidget::SetColumnSpan(std::int32_t span) {
  if (span != -1 && (span < 1 || span > 4))
    throw com::ComError(com::DISP_E_EXCEPTION, std::string(ErrorSource()), std::string(kColumnSpanText));
  columnSpan_ = span;
}

void StartPageWidget::SetHeight(std::int32_t height) {
  if (height <= 0) throw com::ComError(com::DISP_E_EXCEPTION, std::string(ErrorSource()), std::string(kHeightText));
  height_ = height;
}

const com::DispatchTable& StartPageWidgets::Table() const {
  static const auto table = com::DispatchTable::Build<StartPageWidgets>("QuorvaneStartPageWidgets")
      .Get("Count", &StartPageWidgets::Count, 1)
      .Method("Add", &StartPageWidgets::Add, 2)
      .Method("Remove", &StartPageWidgets::Remove, 3)
      .Get("Item", &StartPageWidgets::Item, com::DISPID_VALUE)
      .NewEnum(&StartPageWidgets::NewEnum)
      .Done();
  return table;
}

com::Status StartPageWidgets::Add(const com::Variant& item) {
  const com::Variant& v = item.Deref();
  return items_.AddAs<StartPageWidget>(v.IsObject() ? v.RawDispatch() : nullptr);
}

com::WithStatus<com::ComPtr<StartPageWidget>> StartPageWidgets::Item(const com::Variant& key) const {
  com::ComPtr<StartPageWidget> out;
  com::HRESULT hr = ItemByKey(items_, key, [](const StartPageWidget& w) { return w.Id(); }, out);
  return {hr, out};
}

StartPage::StartPage(com::ComPtr<StartPageWidgets> widgets)
    : widgets_(widgets ? std::move(widgets) : com::MakeObject<StartPageWidgets>()) {}

const com::DispatchTable& StartPage::Table() const {
  static const auto table = com::DispatchTable::Build<StartPage>("QuorvaneStartPage")
      .Get("Widgets", &StartPage::Widgets, 1)
      .Method("NewWidget", &StartPage::NewWidget, 2)
      .Method("Update", &StartPage::Update, 3)
      .Done();
  return table;
}

com::WithStatus<com::ComPtr<StartPageWidgets>> StartPage::Widgets() const { return {com::S_OK, widgets_}; }

com::WithStatus<com::ComPtr<StartPageWidget>> StartPage::NewWidget(const com::Variant& id) const {
  const com::Variant& v = id.Deref();
  if (v.IsMissing() || v.IsNull()) return {com::E_POINTER, {}};
  std::string text;
  try {
    text = v.ToString();
  } catch (const com::ComError& e) {
    return {e.hr(), {}};
  }
  auto widget = com::MakeObject<StartPageWidget>();
  widget->SetId(text);
  return {com::S_OK, widget};
}

}  // namespace quorvane
