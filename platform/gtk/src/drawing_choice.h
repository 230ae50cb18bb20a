// How WebKit draws on this machine, chosen before WebKit starts. Where the machine has no
// graphics processor (no DRM render node), WebKit's GL drawing runs on the processor through
// Mesa's software rasteriser anyway, and its DMA-BUF renderer then first sets up that GL
// stack in the program (some 60 ms of a processor) before it starts the first web process.
// There the program asks for WebKit's plain processor drawing instead: the pages look the
// same and the first web process starts that much earlier. With a render node nothing changes.
#pragma once

#include <string>

namespace gtk {

// True when `driFolder` holds a DRM render node ("renderD128" and the like).
bool HasRenderNode(const std::string& driFolder = "/dev/dri");

// Sets WEBKIT_DISABLE_DMABUF_RENDERER=1 for this process and its web processes when there is
// no render node, unless the variable is set already (the user's own choice stays).
void ChooseDrawing(const std::string& driFolder = "/dev/dri");

}  // namespace gtk
