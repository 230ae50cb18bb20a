// A panel view made ahead of need. A web process does its heaviest work (binding the engine's
// libraries, the page and drawing set-up) on its first load, some 100 ms of one processor: a
// view that loads an empty page while the program is still starting has that done by the time
// the first page of its own is asked for, which then loads at once. The next control that needs
// a process of its own takes the view; another is made a little later, so a dialog opened
// later starts on a ready process too.
#pragma once

typedef struct _GtkWidget GtkWidget;

namespace gtk {

class BridgeHost;

class SpareView {
 public:
  explicit SpareView(BridgeHost& host);
  ~SpareView();
  SpareView(const SpareView&) = delete;
  SpareView& operator=(const SpareView&) = delete;

  // Makes the view and starts its empty page, unless one is there or on its way.
  void Prepare();
  // The view once its empty page has loaded (waiting a little for one on its way), for the
  // caller to own (NewPanelView's kind); null when there is none. A view taken is replaced a
  // little later.
  GtkWidget* Take();

 private:
  void Drop();

  BridgeHost& host_;
  GtkWidget* view_ = nullptr;
  bool ready_ = false;
  unsigned idle_ = 0;  // the pending replacement of a view taken
};

}  // namespace gtk
