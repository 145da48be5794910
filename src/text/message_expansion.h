// The message's and the choice's texts on their way to their windows. A message's text: its
// codes expanded, decoded again in raw-text mode, an empty text shown as one blank, system
// string 25 and the clipboard given the text. A choice's texts: each expanded and decoded
// the same way, joined with line feeds, the first ten kept as system strings 40 to 49.
// Texts too long to expand within one frame are expanded a share of a frame at a time
// (SlicedTextExpansion), kept in the window's request; the window goes on with them each
// frame and opens once they are whole. Until then the request counts as busy.
#pragma once

#include <string>
#include <vector>

#include "text/text_expand.h"
#include "text/window_requests.h"

// Starts the expansion of a message command's text (its "@" line already taken and the text
// wrapped) and does this frame's share of it; a text whole within the share is the
// request's at once.
void StartMessageExpansion(MessageRequest& rq, std::string text, int mapEventId, int commonEventId,
                           int mapId, PictureSourceReader pictureSource);
// Goes on with the request's expansion under way, if any, for a frame's share; the text is
// the request's once the last slice is done.
void ContinueMessageExpansion(MessageRequest& rq, PictureSourceReader pictureSource);

// Starts the expansion of a choice command's texts, in place of the request's texts, and
// does this frame's share of it; texts whole within the share are the request's at once.
// Longer ones answer an all-empty choice and fill system strings 40-49 when their expansion
// ends (see docs/departures.md).
void StartChoiceExpansion(ChoiceRequest& rq, std::vector<std::string> texts, int mapEventId,
                          int commonEventId, int mapId, PictureSourceReader pictureSource);
// Goes on with the request's expansion under way, if any, for a frame's share; true once
// the texts are whole (at once when none is under way). Texts that are all empty leave
// the request's Texts empty.
bool ContinueChoiceExpansion(ChoiceRequest& rq, PictureSourceReader pictureSource);
