// The start screen (shown before game data is read) and the title scene's frame.
#pragma once

#include <string>

bool LoadStartScreen();          // fonts for the start screen; false when none can be made
void DrawStartScreen(const std::string& gameFolder, int frame);
void ReleaseStartScreen();
