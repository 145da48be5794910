#include "display/screen.h"

int SceneNumber = 0;
ScreenRecord Screen;
int ScreenWidth = 640;
int ScreenHeight = 480;
int ScreenScale = 1;
int DesktopWidth = 1920;
