// How GTK and WebKit draw on this machine, chosen before either starts. Where the machine has
// no graphics processor (no DRM render node), any GL they use runs on the processor through
// Mesa's software rasteriser, and setting it up costs the program twice: WebKit's DMA-BUF
// renderer sets up EGL before it starts the first web process, and GTK sets up GLX (a second
// driver load) when the first window is made, each some 30-60 ms of a processor. There the
// program asks for WebKit's and GTK's plain processor drawing instead: the pages and windows
// look the same, the first web process starts that much earlier and the shell opens sooner.
// With a render node nothing changes.
#pragma once

#include <string>

namespace gtk {

// True when `driFolder` holds a DRM render node ("renderD128" and the like).
bool HasRenderNode(const std::string& driFolder = "/dev/dri");

// Without a render node, sets WEBKIT_DISABLE_DMABUF_RENDERER=1 and GDK_GL=disable for this
// process and the web processes it starts; a variable already set keeps its value (the user's
// own choice stays). With one, sets nothing.
void ChooseDrawing(const std::string& driFolder = "/dev/dri");

}  // namespace gtk
