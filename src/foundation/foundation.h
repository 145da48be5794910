// The foundation: text encodings, path rules, game files and the image loader, the error
// reporter, the debug text and window, and the frame counters.
#pragma once

#include "foundation/debug_text.h"
#include "foundation/debug_window.h"
#include "foundation/error_report.h"
#include "foundation/foundation_startup.h"
#include "foundation/frame_counters.h"
#include "foundation/game_files.h"
#include "foundation/paths.h"
#include "foundation/text_encoding.h"
