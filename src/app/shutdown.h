// The orderly end of the program.
#pragma once

void ShutdownPlayer();
