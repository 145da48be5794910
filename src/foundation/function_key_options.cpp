#include "foundation/function_key_options.h"

FunctionKeyOptions FunctionKeySettings;
