/*
 * Sets LP_NUM_THREADS to 0; setenv's final argument 0 keeps any value already set.
 */
#include "platform/software_rasterizer.h"

#include <cstdlib>

void ChooseSoftwareRasterizerThreads() { ::setenv("LP_NUM_THREADS", "0", 0); }
