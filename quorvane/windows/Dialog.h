// QuorvaneDialog, Shell.Dialog: the one dialog object of the process. Load opens an HTML page
// in a dialog window (modal by default, so Load returns when the dialog has closed); the page
// then moves forward and back through further pages in the dialog's own history, may nest a
// sequence of pages under a restore point, and hands results back through ReturnValue and
// the ClipBoard store. A handler (the module kit's dialog template) may take over loading,
// going forward, back and closing. Next, back and close asked for while a page loads are
// queued: the last one runs when the load ends.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "tasks/TaskQueueContainer.h"
#include "com/dispatch.h"

namespace quorvane {

class DialogWindow;
class Session;
class WebPanel;

class Dialog : public com::Object {
 public:
  enum QueuedOperation : std::int32_t { queuedNone = 0, queuedNext = 1, queuedBack = 2, queuedClose = 3 };
  static constexpr int kDefaultWidth = 440, kDefaultHeight = 375;

  Dialog();
  ~Dialog() override;
  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "Quorvane.Dialog"; }

  // Automation members, in slot order.
  com::ComPtr<com::IDispatch> ClipBoard() const;
  com::Status Load(const std::string& url, const std::string& title, const com::Variant& width,
                   const com::Variant& height, const com::Variant& flags);
  com::Status LoadPage(const std::string& url);
  com::Status Close(const com::Variant& url);
  com::Status SetPosition(std::int32_t width, std::int32_t height, const com::Variant& x, const com::Variant& y);
  com::WithStatus<std::string> Title() const;
  com::Status SetTitle(const std::string& title);
  com::Status GoNext(const com::Variant& url);
  com::Status GoBack();
  std::string NextPage() const { return nextPage_; }
  void SetNextPage(const std::string& page) { nextPage_ = page; }
  com::Variant ReturnValue() const { return returnValue_; }
  void SetReturnValue(const com::Variant& value) { returnValue_ = value.Deref(); }
  com::Status ClearClipboard();
  com::ComPtr<com::IDispatch> Handler() const { return handler_; }
  void SetHandler(com::IDispatch* handler) { handler_ = com::ComPtr<com::IDispatch>(handler); }
  bool CanGoBack() const { return !queues_.IsBackBlocked(0); }
  std::string Page() const;
  com::WithStatus<com::ComPtr<com::IDispatch>> QueryString() const;
  bool WaitForClose() const { return waitForClose_; }
  void SetWaitForClose(bool wait) { waitForClose_ = wait; }
  com::Status SetModified(const com::Variant& modified);
  bool Modified() const { return modified_; }
  bool IsOpen() const;
  com::Status Refresh();
  com::WithStatus<com::ComPtr<com::IDispatch>> Script() const;
  std::int32_t WindowHandle() const;
  com::WithStatus<com::ComPtr<com::IDispatch>> Document() const;
  com::WithStatus<bool> IsInitialized() const;
  com::WithStatus<bool> WaitUntilInitialized(const com::Variant& timeout);
  com::WithStatus<std::string> SetRestorePoint(const std::string& name);
  com::Status Restore(const std::string& name);
  com::WithStatus<com::ComPtr<com::IDispatch>> GetRestoreTask(const std::string& name) const;
  com::WithStatus<bool> HandleEnterKey() const;
  com::Status SetHandleEnterKey(bool on);
  bool IgnoreModifiedCalls() const { return ignoreModifiedCalls_; }
  void SetIgnoreModifiedCalls(bool ignore) { ignoreModifiedCalls_ = ignore; }
  com::WithStatus<bool> AllowRedrawing() const;
  com::Status SetAllowRedrawing(bool allow);
  com::Status Stop();
  com::Status Print(const com::Variant& preview, const com::Variant& header, const com::Variant& footer,
                    const com::Variant& content);
  com::WithStatus<com::ComPtr<com::IDispatch>> Controls();

  // The page load cycle: the current dialog page has finished loading.
  com::HRESULT OnPageLoaded();
  // The shell is closing: the open dialog is asked to close as its close box would.
  void CloseForShutdown();
  // The dialog's page panel while a dialog window is current; else null.
  WebPanel* OpenPanel() const;
  std::int32_t QueuedOperationCode() const { return queuedOperation_; }
  bool Loading() const { return loading_; }

 private:
  struct RestorePoint {
    std::string nextPage;
    bool modified = false, handleEnterKey = true, ignoreModifiedCalls = false;
    com::ComPtr<com::IDispatch> task, handler;
    std::string taskUrl;
  };

  // The window when it is current and still a window; else null.
  DialogWindow* Current() const;
  WebPanel* PagePanel() const;
  com::HRESULT ClearControls();
  // True when the handler has the member, answered it, and left the flag True.
  // `changedUrl`, when given, receives the address the handler leaves in its Url argument.
  bool OfferToHandler(std::string_view member, const std::string& url, bool* hasMember = nullptr,
                      std::string* changedUrl = nullptr);
  void RecordAction(const char* description);
  com::Status Queue(QueuedOperation operation, const std::string& url, const char* trace);
  void CallPage(std::string_view function);
  // The window object without its window: dropped with what belonged to that dialog.
  void CleanUp();

  com::ComPtr<Session> clipboard_;
  std::shared_ptr<DialogWindow> window_;
  std::map<std::string, RestorePoint> restorePoints_;
  std::string nextPage_;
  TaskQueueContainer queues_;
  com::Variant returnValue_;
  com::ComPtr<com::IDispatch> handler_;
  com::ComPtr<com::IDispatch> queryString_;
  bool waitForClose_ = true, modified_ = false, ignoreModifiedCalls_ = false, closing_ = false, loading_ = false;
  TaskPtr pendingTask_;
  std::string baseUrl_;
  com::ComPtr<com::IDispatch> controls_;
  QueuedOperation queuedOperation_ = queuedNone;
  std::string queuedUrl_;
};

}  // namespace quorvane
