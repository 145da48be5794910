// Insertion-code expansion: the text a command shows or uses, with its codes replaced by
// the values they name.
#pragma once

#include <string>

// The text, expanded for the running event (mapEventId, commonEventId, on map mapId).
// insertionOnly keeps drawing codes as plain text; with wrap the text is first put
// between prefix and suffix (null: none); atLine enables the leading "@" line.
std::string ExpandTextCodes(std::string text, int mapEventId, int commonEventId, int mapId,
                            bool insertionOnly, bool wrap = false, const std::string* prefix = nullptr,
                            const std::string* suffix = nullptr, bool atLine = false);
