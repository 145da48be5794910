// Waiting for the text codes: until they land, texts pass unexpanded (wrapped when asked).
#include "text/text_expand.h"

std::string ExpandTextCodes(std::string text, int mapEventId, int commonEventId, int mapId,
                            bool insertionOnly, bool wrap, const std::string* prefix,
                            const std::string* suffix, bool atLine) {
  if (!wrap) return text;
  return (prefix ? *prefix : std::string()) + text + (suffix ? *suffix : std::string());
}
