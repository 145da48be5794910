// What a page gives the event's character: its graphic and facing. The character's
// movement settings join these as the character record grows.
#include "gamedata/game_data_version.h"
#include "map/game_event.h"

void Game_Event::ApplyPageSettings(const EventPage& p, bool hadPage) {
  SetGraphic(p.graphicName);
  const bool facingStays = p.extraSettings.size() > 3 && p.extraSettings[3] != 0 && hadPage;
  if (!facingStays && p.facing >= 1 && p.facing <= 9) direction = p.facing;
  eraseFadeLeft = eraseFadeTotal = -1;
}

void Game_Event::ClearPageGraphic() { SetGraphic(""); }
