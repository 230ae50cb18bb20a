// The start page's object model (App.Shell.StartPage): one process-wide collection of the
// widgets modules contribute, the widget with its box description, and the start page object
// that hands the collection out and makes new widgets. The page that draws the start page
// reads the collection; the host never empties it by itself.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "base/HostItems.h"
#include "com/dispatch.h"

namespace quorvane {

// WidgetStyleEnum ("Widget Styles"): bit flags.
enum WidgetStyleEnum : std::int32_t { styleTitle = 1, styleAutoHeight = 2, styleBorder = 4 };

class StartPageWidget : public com::Object {
 public:
  static constexpr std::string_view kColumnSpanText = "ColumnSpan must be between 1 and 4, or -1 for full span.";
  static constexpr std::string_view kHeightText = "Height must be greater than 0";

  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "Quorvane.StartPageWidget"; }

  std::string Title() const { return title_; }
  void SetTitle(const std::string& v) { title_ = v; }
  std::int32_t ColumnSpan() const { return columnSpan_; }
  void SetColumnSpan(std::int32_t span);
  std::string Content() const { return content_; }
  void SetContent(const std::string& v) { content_ = v; }
  std::int32_t Height() const { return height_; }
  void SetHeight(std::int32_t height);
  std::string Id() const { return id_; }
  void SetId(const std::string& v) { id_ = v; }
  std::int32_t Style() const { return style_; }
  void SetStyle(std::int32_t v) { style_ = v; }
  std::int16_t Visible() const { return visible_; }
  void SetVisible(std::int16_t v) { visible_ = v; }
  std::int16_t DeferredContent() const { return deferred_; }
  void SetDeferredContent(std::int16_t v) { deferred_ = v; }

 private:
  std::string id_, title_, content_;
  std::int32_t columnSpan_ = 1, height_ = 0, style_ = styleTitle | styleAutoHeight | styleBorder;
  std::int16_t visible_ = -1, deferred_ = 0;
};

class StartPageWidgets : public com::Object {
 public:
  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "Quorvane.StartPageWidgets"; }

  std::int32_t Count() const { return items_.Count(); }
  com::Status Add(const com::Variant& item);
  com::Status Remove(std::int32_t index) { return items_.RemoveAt(index); }
  com::WithStatus<com::ComPtr<StartPageWidget>> Item(const com::Variant& key) const;
  com::ComPtr<com::IEnumVARIANT> NewEnum() const { return items_.Enumerate(); }

 private:
  HostItems items_;
};

class StartPage : public com::Object {
 public:
  explicit StartPage(com::ComPtr<StartPageWidgets> widgets = {});
  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "Quorvane.StartPage"; }

  com::WithStatus<com::ComPtr<StartPageWidgets>> Widgets() const;
  com::WithStatus<com::ComPtr<StartPageWidget>> NewWidget(const com::Variant& id) const;
  com::Status Update() const { return com::S_OK; }

 private:
  com::ComPtr<StartPageWidgets> widgets_;
};

}  // namespace quorvane
