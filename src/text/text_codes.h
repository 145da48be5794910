// The text renderer reads drawing codes in their encoded form; the form itself (escape
// byte, lengths, code numbers) is plain data kept with the foundation's string helpers.
#pragma once

#include "foundation/text_codes.h"
