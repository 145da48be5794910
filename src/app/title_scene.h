// The title scene (scene 0). Games build their own title screens from events on their
// start map, so the scene shows nothing of its own: entered by a return to the title
// (the return-to-title command, the reset key, the end of a replay), it starts the game
// afresh at the start location and hands over to the map scene.
#pragma once

// Every game object back at its start, the start location requested, the map scene next.
void RunTitleScene();
// Puts the start location into the transfer request: system database type 7, data 0
// (map, x and y in whole tiles, each read as a variable code); without it map 0 at (0, 0).
void RequestStartLocation();
// Makes RunTitleScene entry 0 of the scene table.
void RegisterTitleScene();
