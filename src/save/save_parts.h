// The parts of a save's body, in the order the file keeps them: the XY arrays, the map, the
// screen-and-sound part, the variables, the player, the pictures with the mask log, the
// variable database (from its marker byte 111) and the replay section. The writer, the
// snapshot's reader and the load's apply step all walk this one list. A walk is a struct
// with one member per part; a member that answers false ends the walk there, and the walk
// answers whether every part was taken.
#pragma once

template <typename Walk>
bool WalkSaveParts(Walk&& walk) {
  return walk.XYArraysPart() && walk.MapPart() && walk.ScreenSoundPart() && walk.VariablesPart() && walk.PlayerPart() &&
         walk.PicturesPart() && walk.VariableDatabasePart() && walk.ReplayPart();
}
