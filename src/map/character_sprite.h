// The characters' sprites on the map. A sprite keeps one character's chip images loaded
// (its base graphic, extra graphic layers and shadow, all through the image cache), picks
// the cell of the character's facing and pattern, and draws the character each frame with
// its opacity, blend, colour effect, the see-through lower strip on marked tiles, the map's
// zoom, and the pictures bound to it. The map view's sprite list owns one sprite for the
// player, one per party member and one per map event.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "map/chip_options.h"
#include "map/draw_rows.h"

struct Game_Character;

class CharacterSprite {
 public:
  explicit CharacterSprite(Game_Character* character = nullptr);
  ~CharacterSprite();
  CharacterSprite(const CharacterSprite&) = delete;
  CharacterSprite& operator=(const CharacterSprite&) = delete;

  // Binds the map event at `eventIndex` (none when out of range) and takes its ID.
  void Clear(int eventIndex);
  // Loads or reloads the images of every layer and the shadow when the character's graphic
  // changed (always with force).
  void LoadGraphic(bool force);
  // The cells of this frame for the character's facing and pattern; answers `frame`.
  int UpdatePatternFrame();
  // The kit blend of one layer: pass 0 by the blend type and the layer's options, pass 1 the
  // additive colour pass.
  void ApplyBlend(int layer, int pass, bool lowerPart);
  // Draws the character (eventIndex >= 0 binds that map event first; -1 keeps the binding).
  void Bind(int eventIndex);
  // Draws the character's shadow, with the same binding.
  void Draw(int eventIndex);
  // Draws the pictures bound to the character in `set` (-1 at the feet, 0 and 1 around the
  // character, 2 one picture handed over by the picture's own drawing).
  void Update(int set, int pictureId, bool wholeSet);

  // Resets and reads layer `layer`'s options from a name; answers the option-free name.
  std::string ParseFileOptions(int layer, const std::string& name);
  // The XY-array image of a layer (rebuilt only when the character marks the layer
  // changed); 0 on failure.
  int LoadXYImage(const std::string& name, int columns, int rows, int layer);

  Game_Character* character = nullptr;
  int32_t imageIndex = -1;
  int32_t frame = 0;
  int32_t shadowFrame = 0;
  int32_t shadowImageIndex = -1;
  int32_t screenX = 0, screenY = 0, screenZ = 0;
  int32_t priority = 0;
  int32_t opacity = 0;
  int32_t blendType = 0;
  int32_t graphicNumber = -1;
  int32_t anchorX = 0, anchorY = 0;
  int32_t shadowHalfWidth = 0, shadowHeight = 0;
  std::string fileName;
  std::string loadedName;  // the character's full graphic name at the last load
  bool loadFailed = false;
  int32_t cellWidth = 0, cellHeight = 0;
  int32_t patternMode = 0;
  int32_t columns = 6;
  int32_t shadowColumns = 0;
  // One record per graphic layer (0 the base graphic).
  struct Layer {
    int32_t image = -1;  // image cache entry
    std::string name;    // option-free file name at the last load
    int32_t anchorX = 0, anchorY = 0, width = 0, height = 0;  // already scaled by the options
    int32_t columns = 1, rows = 1;
    ChipFileOptions options;
    int xyImage = 0;  // the image built from XY arrays; 0 none
    std::string xyKey;  // its image cache key
  };
  std::map<int, Layer> layers;
  int32_t eventIndex = -1;
  int32_t eventId = -1;
  int32_t xyWidth = 0, xyHeight = 0;
  bool hasFileOptions = false;

 private:
  // Binds the map event of `eventIndex` when it names one; false when nothing can be drawn.
  bool BindForDrawing(int eventIndex);
  void LoadShadow(bool baseLoaded);
  void LoadLayers(bool forceAll);
  void DropLayer(int layer, bool keepRecord);
  void DeleteXYImage(int layer);
  // Loads `name` (option-free) for layer L cut into columns x rows; the cache entry or -1.
  int LoadLayerImage(int layer, const std::string& name, int columns, int rows);
  // Positions, opacity and the lower-part test shared by the character and its shadow;
  // false when the character is not drawn this frame.
  bool PrepareFrame(bool& lowerPart);
  void DrawLayers(int pass, int sx, int sy, int zoom, int scale, bool lowerPart);
};

// The sprites of the map view: the player, the five party members and one per map event.
struct CharacterSpriteList {
  std::unique_ptr<CharacterSprite> player;
  std::array<std::unique_ptr<CharacterSprite>, 5> party;
  std::vector<std::unique_ptr<CharacterSprite>> events;

  // Creates every sprite anew for the current characters; with `bindOnce` each draws once.
  void Rebuild(bool bindOnce);
  void Add(int eventIndex);
  void Delete(int index);
  // The sprite of a sprite code (0 and above an event index, -10 the player, -11 - m party
  // member m), bound to its character; event sprites follow events added since. Null for
  // a code that names no character.
  CharacterSprite* ForCode(int code);
  // The sprite whose character is `c`; null when none.
  CharacterSprite* ForCharacter(const Game_Character& c);
  // Every sprite reloads its graphic.
  void ReloadAll(bool force);
  void Clear();
};
CharacterSpriteList& MapSprites();

// The map's global graphics-changed flag as the sprites see it this frame: latched once per
// drawn frame from CharacterGraphicsChanged, which is then cleared.
void LatchCharacterGraphicsChanged();

// A picture handed to a character's sprite (flag 1 draws, 0 measures): by the map scene's
// band walk for a picture bound to the character, by the "under the mouse" property for a
// carried one. Code 0 and above a map event ID, -2 the player, -3 to -7 a party member.
void SetCharacterSpriteValue(int code, int pictureId, int flag);
void SetSpriteOrder(int code, int pictureId, int flag);
// SetSpriteOrder with flag 0: the picture placed where the character carries it, measured
// only. What a picture's "under the mouse" property is handed (PictureSpriteMeasure).
void MeasureSpritePicture(int32_t characterKey, int32_t pictureId);

// 0 and above a map event's index, kPlayerSpriteCode the player, -11 - m party member m;
// null for a code that names no character.
Game_Character* CharacterForSpriteCode(int code);
// The characters with a graphic, with their feet rows, for this frame's draw rows.
DrawRowInput CollectSpriteCharacters();
