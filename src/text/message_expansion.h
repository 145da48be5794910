// A message's text on its way to the message window: its codes expanded, decoded again in
// raw-text mode, an empty text shown as one blank, system string 25 and the clipboard given
// the text. A text too long to expand within one frame is expanded a share of a frame at a
// time (SlicedTextExpansion), kept in the message request; the window goes on with it each
// frame and opens once the text is whole. Until then the request counts as busy.
#pragma once

#include <string>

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
