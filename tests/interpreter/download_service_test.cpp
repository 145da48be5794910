// The download service and its worker against a loopback HTTP server of the test's own;
// the waiting interpreter's download wait set, ended and, for an abort, left in the wait
// record.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <random>
#include <thread>
#include <utility>
#include <vector>

#include "display/display_state.h"
#include "display/scene_requests.h"
#include "display/screen.h"
#include "foundation/error_report.h"
#include "foundation/game_files.h"
#include "foundation/text_codes.h"
#include "foundation/text_encoding.h"
#include "gamedata/event_waits.h"
#include "gamedata/screen_sound.h"
#include "gamedata/variables.h"
#include "interpreter/download_service.h"
#include "interpreter/ended_waits.h"
#include "interpreter/event_interpreter.h"
#include "messages/message_table.h"
#include "picture/picture_list.h"
#include "sound_input/curl_library.h"
#include "sound_input/download_worker.h"
#include "sound_input/game_ini_settings.h"
#include "support/game_state_fixture.h"
#include "support/loopback_http_server.h"
#include "support/loopback_tls_server.h"
#include "text/frame_share.h"
#include "text/text_expand.h"

namespace fs = std::filesystem;

namespace {

std::mutex g_pausesLock;
std::vector<int> g_pauses;

void RecordPause(int ms) {
  std::lock_guard<std::mutex> hold(g_pausesLock);
  g_pauses.push_back(ms);
}

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteFile(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

constexpr int32_t kString = 3000000 + 4;

class DownloadTest : public GameStateTest {
 protected:
  void SetUp() override {
    GameStateTest::SetUp();
    folder_ = testsupport::MakeScratchFolder("download");
    GameFolder = folder_.string() + "/";
    GameIni.ProxyHost = "NO";
    SceneNumber = 1;  // reports are shown only while a game runs
    StartDownloadService();
    {
      std::lock_guard<std::mutex> hold(g_pausesLock);
      g_pauses.clear();
    }
    LiveScreenSound.ElapsedSeconds = 0;
    SetDownloadPause(RecordPause);
  }
  void TearDown() override {
    AbortDownload();
    SetDownloadPause(nullptr);
    SetRefusedDownloadHosts(nullptr);
    GameStateTest::TearDown();
    testsupport::RemoveScratchFolder(folder_);
  }

  DownloadRequest ToFile(const std::string& path, const std::string& destination) {
    DownloadRequest r;
    r.url = server_.Url(path);
    r.destination = destination;
    return r;
  }
  DownloadRequest ToString(const std::string& path) {
    DownloadRequest r;
    r.url = server_.Url(path);
    r.textOnly = true;
    r.stringVariable = kString;
    return r;
  }

  // Polls as the frames would until the download is finished; its published result.
  int32_t Finish() {
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (Download.active && std::chrono::steady_clock::now() < giveUp) {
      PollDownload(Download);
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return Download.Published(DownloadState::kResult);
  }
  void WaitForBytes(int32_t count) {
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (Download.Published(DownloadState::kReceivedBytes) < count && std::chrono::steady_clock::now() < giveUp)
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  bool NoTemporaryFiles() {
    for (const auto& entry : fs::recursive_directory_iterator(folder_))
      if (entry.path().extension() == ".tmp") return false;
    return true;
  }

  fs::path folder_;
  LoopbackHttpServer server_;
};

struct AnswerCase {
  const char* name;
  LoopbackHttpServer::Answer answer;
  int32_t result;
  int32_t total;   // published
  int32_t status;  // the screen's download value
  const char* file;  // the file afterwards
};

std::string LongHead(const std::string& length) {
  return "HTTP/1.1 200 OK\r\nConnection: close\r\nContent-Length: " + length + "\r\n\r\n";
}

TEST_F(DownloadTest, AnswersIntoAFile) {
  const AnswerCase cases[] = {
      {"200 with a length", LoopbackHttpServer::Ok("hello"), 1, 5, 200, "hello"},
      {"200 without a length", LoopbackHttpServer::Ok("hello", false), 1, -1, 200, "hello"},
      {"404", LoopbackHttpServer::Status(404, "missing"), -1, -1, 404, "old contents"},
      {"a body cut short", {LongHead("100") + "only ten.."}, -1, -1, 200, "old contents"},
      {"a length over the cap", {LongHead("100000001") + "x"}, -1, -1, 200, "old contents"},
  };
  for (const AnswerCase& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFile(folder_ / "Data/news.txt", "old contents");
    server_.Set("/news.txt", c.answer);
    ASSERT_TRUE(StartDownload(ToFile("/news.txt", "Data/news.txt")));
    EXPECT_EQ(Finish(), c.result);
    EXPECT_EQ(ReadFile(folder_ / "Data/news.txt"), c.file);
    EXPECT_TRUE(NoTemporaryFiles());
    EXPECT_EQ(Screen.sys.downloadValue, c.status);
    if (c.result == 1) {
      EXPECT_EQ(Download.Published(DownloadState::kTotalBytes), c.total);
      EXPECT_EQ(Download.Published(DownloadState::kReceivedBytes), 5);
    } else {
      EXPECT_EQ(Download.Published(DownloadState::kTotalBytes), -1);
    }
    EXPECT_FALSE(Download.active);
  }
}

// A destination through a link inside the game folder, or onto the game's own data, fails
// the download and leaves what lies behind it untouched.
TEST_F(DownloadTest, ADestinationThroughALinkOrOntoGameDataFails) {
  const fs::path outside = testsupport::MakeScratchFolder("download-outside");
  WriteFile(outside / "news.txt", "outside");
  fs::create_directory_symlink(outside, folder_ / "linkdir");
  fs::create_symlink(outside / "news.txt", folder_ / "linkfile.txt");
  WriteFile(folder_ / "Data/BasicData/CommonEvent.dat", "events");
  server_.Set("/news.txt", LoopbackHttpServer::Ok("hello"));
  for (const char* destination :
       {"linkdir/news.txt", "linkdir/made/news.txt", "linkfile.txt", "Data/BasicData/CommonEvent.dat"}) {
    SCOPED_TRACE(destination);
    ASSERT_TRUE(StartDownload(ToFile("/news.txt", destination)));
    EXPECT_EQ(Finish(), -1);
  }
  EXPECT_EQ(ReadFile(outside / "news.txt"), "outside");
  EXPECT_FALSE(fs::exists(outside / "made"));
  EXPECT_TRUE(fs::is_symlink(folder_ / "linkfile.txt"));
  EXPECT_EQ(ReadFile(folder_ / "Data/BasicData/CommonEvent.dat"), "events");
  EXPECT_TRUE(NoTemporaryFiles());
  testsupport::RemoveScratchFolder(outside);
}

// Without its library a download fails as it does when the network fails: the file is
// left as it was, the library is said missing once, and the next request tries no more.
TEST_F(DownloadTest, WithoutItsLibraryADownloadFailsAsWithoutANetwork) {
  SharedLibrary& library = CurlLibrary();
  const std::string name = library.Soname();
  library.ReopenForTest("libcurl-missing.so.0");
  WriteFile(folder_ / "Data/news.txt", "old contents");
  server_.Set("/news.txt", LoopbackHttpServer::Ok("hello"));
  testing::internal::CaptureStderr();
  for (int attempt = 0; attempt < 2; ++attempt) {
    ASSERT_TRUE(StartDownload(ToFile("/news.txt", "Data/news.txt")));
    EXPECT_EQ(Finish(), -1);
    EXPECT_EQ(ReadFile(folder_ / "Data/news.txt"), "old contents");
    EXPECT_EQ(Download.Published(DownloadState::kTotalBytes), -1);
    EXPECT_FALSE(Download.active);
  }
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_NE(said.find("libcurl-missing.so.0 cannot be opened, downloads off"), std::string::npos) << said;
  EXPECT_EQ(said.find('\n'), said.size() - 1) << "said once: " << said;
  library.ReopenForTest(name);
  ASSERT_TRUE(StartDownload(ToFile("/news.txt", "Data/news.txt")));
  EXPECT_EQ(Finish(), 1);
  EXPECT_EQ(ReadFile(folder_ / "Data/news.txt"), "hello");
}

TEST_F(DownloadTest, TextIntoAStringVariableLosesItsByteOrderMark) {
  server_.Set("/bom.txt", LoopbackHttpServer::Ok("\xEF\xBB\xBFnews of the day"));
  DownloadRequest r = ToString("/bom.txt");
  Game_EventInterpreter waiter;
  r.waiter = waiter.Id();
  ASSERT_TRUE(StartDownload(r));
  // The waiting interpreter is held, then released.
  EXPECT_EQ(waiter.waitDownload, 1);
  EXPECT_EQ(Finish(), 1);
  EXPECT_EQ(GetStringVariable(kString), "news of the day");
  EXPECT_EQ(waiter.waitDownload, 0);
}

// The worker converts the text from the game-data code page; the landing still expands its
// codes (a doubled backslash becomes the encoded literal one), and leaves a text without
// codes as it came.
TEST_F(DownloadTest, TextInEachCodePageLandsAsUtf8WithItsCodesExpanded) {
  struct Case {
    int index;
    const char* bytes;
    const char* utf8;
  } cases[] = {
      {1, "\x93\xFA\x96\x7B", "\xE6\x97\xA5\xE6\x9C\xAC"},  // 日本
      {2, "\xC7\xD1", "\xED\x95\x9C"},                      // 한
      {3, "\xA4\xA4", "\xE4\xB8\xAD"},                      // 中
      {4, "\xD6\xD0", "\xE4\xB8\xAD"},                      // 中
      {5, "\x80\xE9", "\xE2\x82\xAC\xC3\xA9"},              // €é
      {6, "\xFC", "\xC3\xBC"},                              // ü
  };
  int n = 0;
  for (const Case& c : cases) {
    DataEncodingIndex = c.index;
    for (const bool withCode : {false, true}) {
      const std::string path = "/t" + std::to_string(n++) + ".txt";
      server_.Set(path, LoopbackHttpServer::Ok(std::string(c.bytes) + (withCode ? " a\\\\b" : " plain")));
      DownloadRequest r = ToString(path);
      r.convertText = true;
      ASSERT_TRUE(StartDownload(r));
      EXPECT_EQ(Finish(), 1) << c.index;
      EXPECT_EQ(GetStringVariable(kString), std::string(c.utf8) + (withCode ? " a\x01\x02\x01" "b" : " plain")) << c.index;
    }
  }
}

// A long text full of codes lands whole after the slices of its expansion: until the last
// one the result stays 0, the interpreter waits and the string variable keeps its old text;
// an abort between two slices releases the download and leaves the old text.
TEST_F(DownloadTest, LongTextFullOfCodesLandsWholeAfterItsSlices) {
  // A frame's share of the landing as a count of steps: the text takes the same frames in
  // every build.
  SetTextFrameStepsForTest(4);
  std::string body;
  while (body.size() < (size_t{9} << 20)) body += "Line \\v[1]\r\n and \\v[2\r\n] more\\\r\n";
  SetVariable(2000001, 5);
  SetVariable(2000002, 6);
  const std::string expected = ExpandTextCodes(body, -1, -1, 0, false, GetPictureFileName);
  server_.Set("/codes.txt", LoopbackHttpServer::Ok(body));
  for (const bool abortMidway : {false, true}) {
    SCOPED_TRACE(abortMidway);
    SetStringVariable(kString, "old");
    DownloadRequest r = ToString("/codes.txt");
    Game_EventInterpreter waiter;
    r.waiter = waiter.Id();
    ASSERT_TRUE(StartDownload(r));
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!Download.workerDone.load() && std::chrono::steady_clock::now() < giveUp)
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    int frames = 0;
    for (; Download.active; ++frames) {
      PollDownload(Download);
      if (!Download.active) break;
      EXPECT_EQ(Download.Published(DownloadState::kResult), 0);
      EXPECT_EQ(waiter.waitDownload, 1);
      EXPECT_EQ(GetStringVariable(kString), "old");
      if (abortMidway && frames == 1) AbortDownload();
    }
    if (abortMidway) {
      EXPECT_EQ(Download.Published(DownloadState::kResult), -1);
      EXPECT_EQ(GetStringVariable(kString), "old");
      TakeEndedWaits();
      EXPECT_EQ(waiter.waitDownload, 0);
      // Nothing of the dropped landing comes later.
      PollDownload(Download);
      EXPECT_EQ(GetStringVariable(kString), "old");
    } else {
      EXPECT_GT(frames, 2);
      EXPECT_EQ(Download.Published(DownloadState::kResult), 1);
      EXPECT_EQ(GetStringVariable(kString), expected);
      EXPECT_EQ(waiter.waitDownload, 0);
    }
  }
}

// The worker converts a downloaded text a part at a time: the parts give what the whole
// gives, in every code page and whatever the bytes; a stop leaves no text.
TEST(DownloadedTextParts, ConvertAsTheWholeDoes) {
  std::mt19937 random(7);
  std::string bytes;
  for (int i = 0; i < 20000; ++i) bytes += static_cast<char>(1 + random() % 255);  // no zero byte
  bytes += "\n\\v[1] end";
  const int saved = DataEncodingIndex;
  for (int index = 1; index <= 6; ++index) {
    DataEncodingIndex = index;
    const std::string whole = CodePageToUtf8(bytes.c_str(), DataLocaleName());
    for (size_t part : {size_t{1}, size_t{5}, size_t{333}, kDownloadConvertPartBytes})
      EXPECT_EQ(PrepareDownloadedText(bytes, true, DataLocaleName(), nullptr, part).text, whole) << index << " " << part;
  }
  std::atomic<bool> stop{true};
  EXPECT_TRUE(PrepareDownloadedText(bytes, true, DataLocaleName(), &stop, 64).text.empty());
  DataEncodingIndex = saved;
}

TEST_F(DownloadTest, TrickledAnswerShowsItsTextSoFarWithoutASplitCharacter) {
  const std::string body = "ab\xE3\x81\x82" "cd";
  LoopbackHttpServer::Answer answer = LoopbackHttpServer::Ok(body);
  answer.holdAfter = answer.bytes.size() - body.size() + 4;  // "ab" and two bytes of three
  server_.Set("/slow.txt", answer);
  ASSERT_TRUE(StartDownload(ToString("/slow.txt")));
  WaitForBytes(4);
  EXPECT_EQ(GetDownloadedText(), "ab");
  EXPECT_EQ(Download.Published(DownloadState::kResult), 0);
  server_.Release();
  EXPECT_EQ(Finish(), 1);
  EXPECT_EQ(GetStringVariable(kString), body);
  EXPECT_EQ(GetDownloadedText(), "<<NoData>>");
}

// The text read while bytes arrive, a read after each piece: the same as the whole received
// so far read at once (without an unfinished UTF-8 sequence at its end, then converted when
// the text is in the game-data code page), wherever the pieces cut the characters; and the
// answer whether it may hold codes the same as a sweep of that whole text, wherever the
// pieces cut the codes.
TEST_F(DownloadTest, TextSoFarReadPieceByPieceEqualsTheWholeReadAtOnce) {
  const auto wholeSoFar = [](std::string bytes, bool convert) -> std::string {
    if (bytes.find('\0') != std::string::npos) return "<<BinaryFile>>";
    size_t start = bytes.size();
    while (start > 0 && (static_cast<unsigned char>(bytes[start - 1]) & 0xC0) == 0x80) --start;
    if (start > 0) --start;
    size_t need = 1;
    if (!bytes.empty()) {
      const auto lead = static_cast<unsigned char>(bytes[start]);
      if (lead >= 0xC0 && lead <= 0xDF) need = 2;
      else if (lead >= 0xE0 && lead <= 0xEF) need = 3;
      else if (lead >= 0xF0 && lead <= 0xF7) need = 4;
      if (bytes.size() - start < need) bytes.resize(start);
    }
    return convert ? CodePageToUtf8(bytes.c_str(), DataLocaleName()) : bytes;
  };
  struct Case { const char* name; std::string bytes; bool convert; };
  const Case cases[] = {
      {"utf-8", "ab\xE3\x81\x82" "cd\xF0\x9F\x98\x80\xC3\xA9" "e\xE3\x81", false},
      {"stray continuation bytes", "\x80\x81z\xE3\x81\x82\x82\x83", false},
      {"code page", "a\x93\xFA\x96\x7B\xB1\xB2\x81 \xE0\x9F" "b\x93", true},
      {"a zero byte", std::string("ab\0cd", 5), false},
      {"codes", "a<C>b\\c\rd<R>", false},
      {"no code", "a<b>c<L<X>C>", false},
      {"code page, a backslash as second byte", "\x95\x5C\x95\x5C<L>", true},
  };
  const int saved = DataEncodingIndex;
  DataEncodingIndex = 1;
  for (const Case& c : cases) {
    for (size_t piece = 1; piece <= 3; ++piece) {
      {
        std::lock_guard<std::mutex> hold(Download.receivedLock);
        Download.ClearReceived();
        Download.hasBuffer = true;
      }
      Download.request.convertText = c.convert;
      for (size_t at = 0; at < c.bytes.size(); at += piece) {
        {
          std::lock_guard<std::mutex> hold(Download.receivedLock);
          Download.received.append(c.bytes, at, piece);
        }
        const std::string whole = wholeSoFar(c.bytes.substr(0, at + piece), c.convert);
        EXPECT_EQ(GetDownloadedText(), whole) << c.name << " piece " << piece << " at " << at;
        EXPECT_EQ(DownloadedTextMayHoldCodes(), MayHoldTextCodes(whole)) << c.name << " piece " << piece << " at " << at;
        // Read again with nothing new: the same text, its unfinished end neither lost nor doubled.
        EXPECT_EQ(GetDownloadedText(), whole) << c.name << " piece " << piece << " at " << at;
      }
    }
  }
  // A new download's bytes are read afresh, even when as many have come.
  {
    std::lock_guard<std::mutex> hold(Download.receivedLock);
    Download.ClearReceived();
    Download.received = "xyz";
  }
  Download.request.convertText = false;
  EXPECT_EQ(GetDownloadedText(), "xyz");
  {
    std::lock_guard<std::mutex> hold(Download.receivedLock);
    Download.ClearReceived();
    Download.received = "uvw";
  }
  EXPECT_EQ(GetDownloadedText(), "uvw");
  DataEncodingIndex = saved;
}

struct HandOverCase {
  const char* name;
  std::string bytes;
  bool convert;
};

const HandOverCase kHandOverCases[] = {
    {"utf-8", "ab\xE3\x81\x82" "cd\xF0\x9F\x98\x80\xC3\xA9" "e", false},
    {"code page", "a\x93\xFA\x96\x7B\xB1\xB2\x81 \x8E\x9F" "b", true},
    {"a zero byte", std::string("ab\0cd", 5), false},
    {"a byte-order mark", "\xEF\xBB\xBF" "news", false},
    {"a byte-order mark in a code page", "\xEF\xBB\xBF" "\x93\xFA", true},
    {"a character cut at the end", "ab\xE3\x81\x82" "c\xE3\x81", false},
    {"code page bytes cut as UTF-8", "a\x93\xFA\xE0\x9F", true},
    {"code page ending in a lead byte", "a\x93\xFA\x93", true},
    {"codes", "a<C>b\\c\rd", false},
};

// The worker reads the bytes as they arrive and hands its reading over with the last of them:
// a read from then on gives, byte for byte, what a read taking in the bytes itself gives,
// whether the game read them while they arrived (at every piece, at the first only, never)
// and whether the size was announced; the main thread's own reading goes.
TEST_F(DownloadTest, TextReadAfterTheHandOverIsTheTextTheReadTakesIn) {
  const int saved = DataEncodingIndex;
  DataEncodingIndex = 1;
  enum Reads { kNever, kEveryPiece, kFirstPiece };
  const auto receive = [](const std::string& bytes) {
    std::lock_guard<std::mutex> hold(Download.receivedLock);
    Download.received += bytes;
    Download.hasBuffer = true;
  };
  for (const HandOverCase& c : kHandOverCases) {
    Download.request.convertText = c.convert;
    {
      std::lock_guard<std::mutex> hold(Download.receivedLock);
      Download.ClearReceived();
    }
    receive(c.bytes);
    const std::string expected = GetDownloadedText();
    const bool expectedCodes = DownloadedTextMayHoldCodes();
    for (const Reads reads : {kNever, kEveryPiece, kFirstPiece}) {
      for (const bool announced : {false, true}) {
        SCOPED_TRACE(std::string(c.name) + " reads " + std::to_string(reads) + " announced " + std::to_string(announced));
        ReceivedTextReading reading;
        {
          std::lock_guard<std::mutex> hold(Download.receivedLock);
          Download.ClearReceived();
          reading = StartReading(Download.receivedRound, c.convert, c.convert ? DataLocaleName() : std::string());
        }
        for (size_t at = 0; at < c.bytes.size(); at += 3) {
          TakeInReceived(reading, c.bytes.substr(at, 3), announced ? c.bytes.size() : 0);
          SweepForCodes(reading);
          receive(c.bytes.substr(at, 3));
          if (reads == kEveryPiece || (reads == kFirstPiece && at == 0)) GetDownloadedText();
        }
        {
          std::lock_guard<std::mutex> hold(Download.receivedLock);
          EXPECT_EQ(ReadingIsLandingText(reading, Download.received),
                    expected == PrepareDownloadedText(c.bytes, c.convert, DataLocaleName()).text);
          HandOverReading(std::move(reading));
        }
        const std::string& answer = GetDownloadedText();
        EXPECT_EQ(answer, expected);
        EXPECT_EQ(IsDownloadedText(answer), expected != "<<BinaryFile>>");
        EXPECT_EQ(DownloadedTextMayHoldCodes(), expectedCodes);
        EXPECT_EQ(Download.receivedText.taken, 0u);
        // Read again: the same text, from the same place.
        EXPECT_EQ(&GetDownloadedText(), &answer);
        std::lock_guard<std::mutex> hold(Download.receivedLock);
        Download.finishedReading.reset();
      }
    }
  }
  Download.request.convertText = false;
  DataEncodingIndex = saved;
}

// A text downloaded into a string variable lands as the worker prepared it before it read the
// bytes as they came (no byte-order mark, up to a zero byte, converted, its codes expanded),
// whether or not its size was announced and the game read it while it arrived; the reading the
// worker handed over is what a read right after the transfer answers.
TEST_F(DownloadTest, TextLandsAsPreparedAndItsReadingAsReadAtOnce) {
  const int saved = DataEncodingIndex;
  DataEncodingIndex = 1;
  int n = 0;
  for (const HandOverCase& c : kHandOverCases) {
    const DownloadedText prepared = PrepareDownloadedText(c.bytes, c.convert, DataLocaleName());
    const std::string landed = ExpandTextCodes(prepared.text, -1, -1, 0, false, GetPictureFileName);
    for (const bool announced : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + " announced " + std::to_string(announced));
      const std::string path = "/h" + std::to_string(n++) + ".txt";
      LoopbackHttpServer::Answer answer = LoopbackHttpServer::Ok(c.bytes, announced);
      answer.holdAfter = answer.bytes.size() - c.bytes.size() + 2;
      server_.Set(path, answer);
      SetStringVariable(kString, "old");
      DownloadRequest r = ToString(path);
      r.convertText = c.convert;
      ASSERT_TRUE(StartDownload(r));
      WaitForBytes(2);
      GetDownloadedText();  // read while it arrives
      server_.Release();
      const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
      while (!Download.workerDone.load() && std::chrono::steady_clock::now() < giveUp)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
      ASSERT_TRUE(Download.finishedReading);
      const ReceivedTextReading& handedOver = *Download.finishedReading;
      {
        // The same bytes read at once by the main thread, as a read that took nothing in
        // before.
        std::lock_guard<std::mutex> hold(Download.receivedLock);
        Download.received = c.bytes;
        Download.hasBuffer = true;
      }
      const std::string atOnce = GetDownloadedText();
      {
        std::lock_guard<std::mutex> hold(Download.receivedLock);
        Download.ClearReceived();
        Download.hasBuffer = false;
      }
      EXPECT_EQ(handedOver.binary ? std::string("<<BinaryFile>>") : handedOver.text, atOnce);
      EXPECT_EQ(Finish(), 1);
      EXPECT_EQ(GetStringVariable(kString), landed);
      EXPECT_FALSE(Download.finishedReading);
    }
  }
  DataEncodingIndex = saved;
}

// While a download of an announced size arrives, the text read so far is given room for all
// of it at once: no read moves the text taken in before, and the text comes out the same.
// An announcement that falls short only costs the room.
TEST_F(DownloadTest, TextOfAnAnnouncedDownloadIsNotMovedWhileItArrives) {
  std::string utf8, codePage;
  for (int i = 0; i < 100; ++i) {
    utf8 += "ab\xE3\x81\x82" "c";
    codePage += "a\x93\xFA" "b";
  }
  struct Case { const char* name; const std::string& bytes; bool convert; size_t announced; bool inPlace; };
  const Case cases[] = {
      {"utf-8", utf8, false, utf8.size(), true},
      {"code page", codePage, true, codePage.size(), true},
      {"announced short", utf8, false, utf8.size() / 4, false},
  };
  const int saved = DataEncodingIndex;
  DataEncodingIndex = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    {
      std::lock_guard<std::mutex> hold(Download.receivedLock);
      Download.ClearReceived();
      Download.hasBuffer = true;
    }
    Download.request.convertText = c.convert;
    Download.Publish(DownloadState::kTotalBytes, static_cast<int32_t>(c.announced));
    const char* first = nullptr;
    bool moved = false;
    for (size_t at = 0; at < c.bytes.size(); at += 7) {
      {
        std::lock_guard<std::mutex> hold(Download.receivedLock);
        Download.received.append(c.bytes, at, 7);
      }
      const char* now = GetDownloadedText().data();
      if (!first) first = now;
      moved = moved || now != first;
    }
    EXPECT_EQ(GetDownloadedText(), c.convert ? CodePageToUtf8(c.bytes.c_str(), DataLocaleName()) : c.bytes);
    if (c.inPlace) {
      EXPECT_FALSE(moved);
    }
  }
  Download.Publish(DownloadState::kTotalBytes, -1);
  DataEncodingIndex = saved;
}

TEST_F(DownloadTest, PostSendsTheMarkedTypeOrAForm) {
  struct Case {
    const char* content;
    const char* type;
    const char* body;
  };
  const Case cases[] = {
      {"ignored<<CONTENT>>application/json<<CONTENT_END>>{\"a\":1}", "application/json", "{\"a\":1}"},
      {"a=1&b=2", "application/x-www-form-urlencoded", "a=1&b=2"},
  };
  server_.Set("/post", LoopbackHttpServer::Ok("ok"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.content);
    DownloadRequest r = ToString("/post");
    r.post = true;
    r.content = c.content;
    ASSERT_TRUE(StartDownload(r));
    EXPECT_EQ(Finish(), 1);
    const auto got = server_.Requests().back();
    EXPECT_EQ(got.method, "POST");
    EXPECT_NE(got.head.find(std::string("Content-Type: ") + c.type + "\r\n"), std::string::npos);
    EXPECT_NE(got.head.find("User-Agent: FENX RPG EDITOR\r\n"), std::string::npos);
    EXPECT_EQ(got.body, c.body);
  }
}

TEST_F(DownloadTest, ContentTypeWithALineEndIsRefused) {
  server_.Set("/post", LoopbackHttpServer::Ok("ok"));
  DownloadRequest r = ToString("/post");
  r.post = true;
  r.content = "<<CONTENT>>text/plain\r\nX-Injected: 1<<CONTENT_END>>body";
  ASSERT_TRUE(StartDownload(r));
  EXPECT_EQ(Finish(), -1);
  EXPECT_TRUE(server_.Requests().empty());
}

TEST_F(DownloadTest, ProxyNoIgnoresTheEnvironmentsProxy) {
  const char* before = std::getenv("http_proxy");
  const std::string kept = before ? before : "";
  setenv("http_proxy", "http://127.0.0.1:9", 1);
  server_.Set("/news.txt", LoopbackHttpServer::Ok("direct"));
  ASSERT_TRUE(StartDownload(ToString("/news.txt")));
  EXPECT_EQ(Finish(), 1);
  EXPECT_EQ(GetStringVariable(kString), "direct");
  if (before) setenv("http_proxy", kept.c_str(), 1);
  else unsetenv("http_proxy");
}

TEST_F(DownloadTest, HttpsServerWithAnUncheckedCertificateIsRefused) {
  LoopbackTlsServer tls;
  DownloadRequest r = ToString("/x");
  r.url = tls.Url("/x");
  ASSERT_TRUE(StartDownload(r));
  EXPECT_EQ(Finish(), -1);
  EXPECT_EQ(tls.Handshakes(), 1);
  EXPECT_EQ(tls.Requests(), 0);
}

TEST_F(DownloadTest, FolderDestinationTakesTheUrlsFileNameAndMakesItsFolders) {
  server_.Set("/", LoopbackHttpServer::Ok("<html/>"));
  const fs::path before = fs::current_path();
  ASSERT_TRUE(StartDownload(ToFile("/", "a/b/")));
  EXPECT_EQ(Finish(), 1);
  EXPECT_EQ(ReadFile(folder_ / "a/b/index.htm"), "<html/>");
  EXPECT_EQ(fs::current_path(), before);
}

TEST_F(DownloadTest, NamesOutsideTheGameFolderAreRefused) {
  struct Case {
    const char* destination;
    const char* path;
  };
  const Case cases[] = {{"../x", "/x"}, {"/tmp/x", "/x"}, {"a/..", "/x"}, {"a/", "/.."}, {"a/", "/b\\..\\..\\c"}};
  server_.Set("/x", LoopbackHttpServer::Ok("x"));
  const fs::path before = fs::current_path();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.destination);
    DownloadRequest r = ToFile("", c.destination);
    r.url = "http://127.0.0.1:" + std::to_string(server_.Port()) + c.path;
    EXPECT_TRUE(StartDownload(r));
    EXPECT_FALSE(Download.active);
    EXPECT_EQ(Download.Published(DownloadState::kResult), -1);
  }
  EXPECT_TRUE(server_.Requests().empty());
  EXPECT_EQ(fs::current_path(), before);
}

// A redirect is checked as the first URL is, before anything connects to it: http or https,
// no refused host, loopback never left (nor entered), and a download that made no pauses
// as one to localhost goes to localhost only. The second server listens on 127.0.0.2.
TEST_F(DownloadTest, RedirectsAreCheckedBeforeTheyAreFollowed) {
  struct Case {
    const char* name;
    bool fromLocalhost;    // the first URL names localhost, else 127.0.0.1
    const char* to;        // "other": the 127.0.0.2 server; "local": localhost, another port
    int code;
    const char* refused;   // a refused host, or none
    bool followed;
  };
  const Case cases[] = {
      {"127.0.0.1 to 127.0.0.2: loopback stays loopback", false, "other", 302, nullptr, true},
      {"a 307 is followed as well", false, "other", 307, nullptr, true},
      {"localhost to localhost on another port", true, "local", 301, nullptr, true},
      {"localhost made no pauses: not to 127.0.0.2", true, "other", 302, nullptr, false},
      {"out of loopback to a name", false, "http://unroutable.invalid/x", 302, nullptr, false},
      {"another scheme", false, "ftp://127.0.0.2/x", 302, nullptr, false},
      {"a file", false, "file:///etc/hostname", 302, nullptr, false},
      {"a refused host", false, "other", 302, "127.0.0.2", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LoopbackHttpServer first;
    LoopbackHttpServer other(0x7F000002);
    LoopbackHttpServer local;
    other.Set("/x", LoopbackHttpServer::Ok("from the other host"));
    local.Set("/x", LoopbackHttpServer::Ok("from the other host"));
    const std::string to = std::string(c.to) == "other"   ? other.Url("/x")
                           : std::string(c.to) == "local" ? "http://localhost:" + std::to_string(local.Port()) + "/x"
                                                          : c.to;
    first.Set("/go", LoopbackHttpServer::Redirect(c.code, to));
    const std::vector<std::string> refused = c.refused ? std::vector<std::string>{c.refused}
                                                       : std::vector<std::string>{};
    SetRefusedDownloadHosts(&refused);
    DownloadRequest r = ToString("/go");
    r.url = c.fromLocalhost ? "http://localhost:" + std::to_string(first.Port()) + "/go" : first.Url("/go");
    ASSERT_TRUE(StartDownload(r));
    EXPECT_EQ(Finish(), c.followed ? 1 : -1);
    SetRefusedDownloadHosts(nullptr);
    EXPECT_EQ(first.Requests().size(), 1u);
    EXPECT_EQ(other.Requests().size() + local.Requests().size(), c.followed ? 1u : 0u);
    if (c.followed) {
      EXPECT_EQ(GetStringVariable(kString), "from the other host");
    }
    EXPECT_EQ(Screen.sys.downloadValue, c.followed ? 200 : c.code);
  }
}

// Through a proxy of the test's own, which sees every request the worker would make: a
// redirect out of loopback to a name, or from the network into loopback, is refused
// without a connection.
TEST_F(DownloadTest, RefusedRedirectsConnectNowhere) {
  // The environment's exceptions would send loopback names past the proxy.
  std::vector<std::pair<std::string, std::string>> kept;
  for (const char* name : {"no_proxy", "NO_PROXY"})
    if (const char* value = std::getenv(name)) kept.emplace_back(name, value);
  unsetenv("no_proxy");
  unsetenv("NO_PROXY");
  LoopbackHttpServer proxy;
  GameIni.ProxyHost = "127.0.0.1";
  GameIni.ProxyPort = std::to_string(proxy.Port());
  server_.Set("/secret", LoopbackHttpServer::Ok("local secret"));
  struct Case {
    const char* from;
    std::string to;
  };
  const Case cases[] = {
      {"http://127.0.0.1:9/go", "http://unroutable.invalid/x"},
      {"http://far.invalid/go", server_.Url("/secret")},
      {"http://far.invalid/go", "http://localhost:" + std::to_string(server_.Port()) + "/secret"},
  };
  size_t seen = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.to);
    proxy.Set(c.from, LoopbackHttpServer::Redirect(302, c.to));
    DownloadRequest r = ToString("/go");
    r.url = c.from;
    ASSERT_TRUE(StartDownload(r));
    EXPECT_EQ(Finish(), -1);
    ASSERT_EQ(proxy.Requests().size(), ++seen);
    EXPECT_EQ(proxy.Requests().back().path, c.from);
  }
  EXPECT_TRUE(server_.Requests().empty());
  for (const auto& [name, value] : kept) setenv(name.c_str(), value.c_str(), 1);
}

// The pauses are left out for the host the connection goes to: a user name of "localhost"
// does not make the download one to localhost.
TEST_F(DownloadTest, LocalhostIsTheHostNotTheUrlsFirstLetters) {
  server_.Set("/x", LoopbackHttpServer::Ok("x"));
  LiveScreenSound.ElapsedSeconds = 40;
  DownloadRequest r = ToString("/x");
  const std::string port = std::to_string(server_.Port());
  r.url = "http://localhost:" + port + "@127.0.0.1:" + port + "/x";
  ASSERT_TRUE(StartDownload(r));
  EXPECT_EQ(Finish(), 1);
  EXPECT_EQ(Download.requestTimes[0], 40);
}

TEST_F(DownloadTest, RefusedHostIsReportedAndReleased) {
  const std::vector<std::string> refused = {"Maker.Example"};
  SetRefusedDownloadHosts(&refused);
  Game_EventInterpreter waiter;
  DownloadRequest r = ToFile("/x", "x.txt");
  r.url = "http://www.maker.example/x.txt";
  r.waiter = waiter.Id();
  EXPECT_TRUE(StartDownload(r));
  SetRefusedDownloadHosts(nullptr);
  EXPECT_FALSE(Download.active);
  EXPECT_EQ(Download.Published(DownloadState::kResult), -1);
  EXPECT_EQ(waiter.waitDownload, 0);
  EXPECT_EQ(LastErrorText.rfind(GetMessageText(L"公式サイトのURLには接続できません") +
                                std::string("\nURL : http://www.maker.example/x.txt\n"), 0), 0u)
      << LastErrorText;
}

// The copy's failure text is fixed: the same in every system language.
TEST_F(DownloadTest, CopyFailureReportsItsFixedText) {
  fs::create_directories(folder_ / "Data/news.txt/inside");  // a folder where the file goes
  server_.Set("/news.txt", LoopbackHttpServer::Ok("hello"));
  ASSERT_TRUE(StartDownload(ToFile("/news.txt", "Data/news.txt")));
  EXPECT_EQ(Finish(), -1);
  // The report names the file from the game folder.
  EXPECT_EQ(LastErrorText,
            "[ダウンロード] ファイルがダウンロードできませんでした。以下のファイルが読み取り専用になっていないかご確認下さい。\n"
            "Data/news.txt\n");
  EXPECT_TRUE(fs::is_directory(folder_ / "Data/news.txt/inside"));
}

TEST_F(DownloadTest, UrlWithoutAFileNameIsReportedAndAnsweredAsStarted) {
  DownloadRequest r = ToString("");
  r.url = "nourl";
  EXPECT_TRUE(StartDownload(r));
  EXPECT_FALSE(Download.active);
  EXPECT_NE(LastErrorText.find(GetMessageText(L"URLにファイル名が指定されていません")), std::string::npos);
}

TEST_F(DownloadTest, AbortMidAnswerReleasesEverything) {
  LoopbackHttpServer::Answer answer{LongHead("1000") + "first part"};
  answer.holdAfter = answer.bytes.size();
  answer.bytes += std::string(990, 'x');
  server_.Set("/big.bin", answer);
  WriteFile(folder_ / "big.bin", "old");
  DownloadRequest r = ToFile("/big.bin", "big.bin");
  Game_EventInterpreter waiter;
  r.waiter = waiter.Id();
  ASSERT_TRUE(StartDownload(r));
  WaitForBytes(10);
  // A second download while this one runs is refused and changes nothing.
  EXPECT_FALSE(StartDownload(ToString("/other")));
  EXPECT_TRUE(Download.active);
  AbortDownload();
  EXPECT_FALSE(Download.active);
  EXPECT_EQ(Download.Published(DownloadState::kResult), -1);
  // The abort may come from below the interpreter: the waiter's release waits in the
  // record until the interpreter takes it.
  ASSERT_FALSE(LiveEventWaits().ended.empty());
  EXPECT_EQ(LiveEventWaits().ended.back().waiter, waiter.Id());
  EXPECT_EQ(waiter.waitDownload, 1);
  TakeEndedWaits();
  EXPECT_EQ(waiter.waitDownload, 0);
  EXPECT_EQ(ReadFile(folder_ / "big.bin"), "old");
  EXPECT_TRUE(NoTemporaryFiles());
  server_.Release();
}

TEST_F(DownloadTest, AbortEndsThePausesBeforeTheRequest) {
  SetDownloadPause(nullptr);  // the real pauses: 5.7 seconds for a remote host at second 0
  server_.Set("/x", LoopbackHttpServer::Ok("x"));
  ASSERT_TRUE(StartDownload(ToString("/x")));
  AbortDownload();
  EXPECT_EQ(Download.Published(DownloadState::kResult), -1);
  EXPECT_TRUE(server_.Requests().empty());
}

TEST_F(DownloadTest, StartRecordsRemoteRequestTimesOnly) {
  server_.Set("/x", LoopbackHttpServer::Ok("x"));
  LiveScreenSound.ElapsedSeconds = 40;
  ASSERT_TRUE(StartDownload(ToString("/x")));
  EXPECT_EQ(Finish(), 1);
  EXPECT_EQ(Download.requestTimes[0], 40);
  DownloadRequest local = ToString("/x");
  local.url = "http://localhost:" + std::to_string(server_.Port()) + "/x";
  LiveScreenSound.ElapsedSeconds = 45;
  ASSERT_TRUE(StartDownload(local));
  Finish();
  EXPECT_EQ(Download.requestTimes[0], 40);
}

}  // namespace
