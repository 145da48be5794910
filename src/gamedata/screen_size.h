// The game screen's size and pixel scale and the desktop the window is centred on. The
// start-up routine sets them from the basic settings and the monitor; every floor above
// reads them (the input maps the mouse by them, the display draws at them).
#pragma once

extern int ScreenWidth;    // the game screen's working size in pixels
extern int ScreenHeight;
extern int ScreenScale;    // integer pixel scale
extern int DesktopWidth;   // the desktop the window is centred on
extern int DesktopHeight;
