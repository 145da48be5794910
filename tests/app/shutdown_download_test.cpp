// The player's shut-down stops a download that is still running: the worker is stopped and
// joined, the waiting event's release left in the wait record, and the file it would have
// replaced stays as it was.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "app/shutdown.h"
#include "gamedata/event_waits.h"
#include "interpreter/download_service.h"
#include "sound_input/download_worker.h"
#include "sound_input/game_ini_settings.h"
#include "support/game_state_fixture.h"
#include "support/loopback_http_server.h"

namespace fs = std::filesystem;

namespace {

TEST(ShutdownDownload, TheShutdownAbortsARunningDownload) {
  testsupport::ResetWorld();
  const fs::path folder = testsupport::MakeScratchFolder("shutdown-download");
  GameFolder = folder.string() + "/";
  GameIni.ProxyHost = "NO";
  std::ofstream(folder / "news.txt", std::ios::binary) << "old";
  StartDownloadService();
  SetDownloadPause([](int) {});

  LoopbackHttpServer server;
  // The answer stops after its first bytes and waits: the download is still running.
  LoopbackHttpServer::Answer answer{"HTTP/1.1 200 OK\r\nConnection: close\r\nContent-Length: 1000\r\n\r\nfirst part"};
  answer.holdAfter = answer.bytes.size();
  answer.bytes += std::string(990, 'x');
  server.Set("/news.txt", answer);
  DownloadRequest request;
  request.url = server.Url("/news.txt");
  request.destination = "news.txt";
  request.waiter = {1, 9};
  ASSERT_TRUE(StartDownload(request));
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (Download.Published(DownloadState::kReceivedBytes) < 10 && std::chrono::steady_clock::now() < giveUp)
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  ASSERT_TRUE(Download.active);

  ShutdownPlayer();
  EXPECT_FALSE(Download.active);
  EXPECT_FALSE(Download.worker.joinable());
  EXPECT_EQ(Download.Published(DownloadState::kResult), -1);
  ASSERT_FALSE(LiveEventWaits().ended.empty());
  const EndedWait& released = LiveEventWaits().ended.back();
  EXPECT_EQ(released.kind, EndedWait::kDownload);
  EXPECT_EQ(released.waiter, (InterpreterId{1, 9}));
  EXPECT_EQ(released.value, 0);
  std::ifstream in(folder / "news.txt", std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "old");
  for (const auto& entry : fs::recursive_directory_iterator(folder)) EXPECT_NE(entry.path().extension(), ".tmp");

  server.Release();
  SetDownloadPause(nullptr);
  ResetGameState();
  testsupport::RemoveScratchFolder(folder);
}

}  // namespace
