// The download service: the main thread's side of the one download at a time
// (sound_input/download_state.h holds the record it shares with the worker thread,
// sound_input/download_worker.h the worker). It starts the worker with everything the
// worker needs, finishes the download once per map-scene frame (the text expanded into its
// string variable) and releases it after a failure; the waiting interpreter's download
// wait is set and ended here, through its id.
#pragma once

#include <string>
#include <vector>

#include "sound_input/download_state.h"

// Starts a download. False when one is still active. A refusal (a refused host, a
// destination outside the game folder, a URL without a file name) is released at once
// through FailDownload and answers true.
bool StartDownload(const DownloadRequest& request);
// Once per frame: finishes a download whose worker has ended (text stored or failure
// reported, the waiting interpreter released).
void PollDownload(DownloadState& state);
// Reports the texts when any is given, then releases the download (ReleaseDownload): result
// -1, the waiting interpreter released.
void FailDownload(const std::string& message = {}, const std::string& detail = {},
                  const std::string& location = {});
// The host names refused at the start and at every redirect (the player's own list unless
// replaced, for tests; nullptr restores it). The list must outlive its use.
void SetRefusedDownloadHosts(const std::vector<std::string>* hosts);
// Start-up: tidies the download folder (libcurl opens with the first request).
void StartDownloadService();
