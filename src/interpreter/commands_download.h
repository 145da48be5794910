// The download command (260): a URL into a file of the game folder or a string variable.
#pragma once

#include "interpreter/download_service.h"

// The service the command hands its request to (StartDownload unless replaced; nullptr
// restores it).
using DownloadStarter = bool (*)(const DownloadRequest& request);
void SetDownloadStarter(DownloadStarter starter);
