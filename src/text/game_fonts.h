// The game's own font files ("Font/" in the data folder): registered for this process at
// start-up, so that face names find them, and removed at shut-down.
#pragma once

// Registers every ".ttf", ".otf" and ".ttc" file of the font folder and fills
// DetectedFontNames with the family names read from them.
void RegisterGameFonts();
// Removes the game's fonts (and every font handle made from them).
void RemoveGameFonts();
// After the quality switch or a reload of the data files: fonts are made again and the
// icons read again.
void ReloadTextResources();
// Start-up's text step: the game fonts, the fonts of the language, the icon list.
void StartTextSubsystem();
