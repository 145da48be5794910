// Expanding the codes of a text: insertion codes replaced by the values they name, drawing
// codes encoded (text/text_codes.h), every remaining backslash made literal.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

// The longest text an expansion builds. An insertion that would pass it is reported once
// and not made; the codes left then stay as written, with literal backslashes.
inline constexpr size_t kMaxExpandedTextBytes = size_t{8} << 20;

// What "\pic[" inserts: the source of the live picture with the ID (a text picture's text),
// or "<<NotFound>>". The pictures are above the text, so the caller hands their reader in
// (the picture list's GetPictureFileName).
using PictureSourceReader = std::string (*)(int32_t id);

// The expanded text. mapEventId and commonEventId name the running events for the self
// variables; mapId is the map whose self variables "\self[" and "\selfALL" read. With
// insertionOnly drawing codes, "\\" and "\pic[" stay as written (pictureSource is not
// asked then). With atLine the text's "@" line is taken first (TakeAtLine); with wrap it is
// then put between prefix and suffix (WrapText). While system variable 150 is not 0 only
// carriage returns are removed.
std::string ExpandTextCodes(std::string text, int mapEventId, int commonEventId, int mapId,
                            bool insertionOnly, PictureSourceReader pictureSource, bool wrap = false,
                            const std::string* prefix = nullptr, const std::string* suffix = nullptr,
                            bool atLine = false);
// The text with every "<<" inner ">>" (inner: one or more characters, none of them "<"
// or ">") replaced by ExpandTextCodes of inner; the rest stays as it is.
std::string ExpandBracketedCodes(const std::string& text, int mapEventId, int commonEventId,
                                 int mapId, bool insertionOnly, PictureSourceReader pictureSource,
                                 bool wrap = false,
                                 const std::string* prefix = nullptr,
                                 const std::string* suffix = nullptr, bool atLine = false);

// A first line "@" digits (a line feed ends it) sets system variable 0 to the number and
// goes; an "@" line without a line feed takes the whole text. More than nine characters
// after the "@" are reported and set 0.
void TakeAtLine(std::string& text);
// The text between prefix and suffix (a null one is empty).
std::string WrapText(const std::string& text, const std::string* prefix, const std::string* suffix);

// ExpandTextCodes (drawing codes encoded) a slice at a time, for a text too long to expand
// within one frame; the "@" line and the wrap are the caller's, done before (TakeAtLine,
// WrapText). Each Step does about `budget` bytes of work and keeps its place: the pass, the
// position in it, the text built so far and the cap. Stepped to the end with no value
// changed between the steps, it gives what ExpandTextCodes gives, with the same reports in
// the same order.
class SlicedTextExpansion {
 public:
  SlicedTextExpansion(std::string text, int mapEventId, int commonEventId, int mapId);
  ~SlicedTextExpansion();
  SlicedTextExpansion(SlicedTextExpansion&&) noexcept;
  SlicedTextExpansion& operator=(SlicedTextExpansion&&) noexcept;

  // Goes on for about `budget` bytes of work (at least a little), asking pictureSource for
  // the "\pic[" codes it meets; true once the text is whole.
  bool Step(size_t budget, PictureSourceReader pictureSource);
  // The expanded text, once Step answered true.
  std::string Take();

 private:
  struct Work;
  std::unique_ptr<Work> work_;
};
