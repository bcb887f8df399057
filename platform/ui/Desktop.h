#pragma once
// What the desktop the program runs on can do.

namespace clipmint {

// Whether translucent windows are blended with what lies beneath them. On X11 that needs a running
// compositing manager; without one a translucent window shows as an opaque black box.
bool DesktopComposites();

} // namespace clipmint
