// "Game.ini": reading, writing, and a write that fails.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "foundation/error_report.h"
#include "foundation/format_text.h"
#include "foundation/read_limits.h"
#include "foundation/function_key_options.h"
#include "messages/message_table.h"
#include "platform/dx.h"
#include "sound_input/game_ini_merge.h"
#include "sound_input/game_ini_settings.h"
#include "sound_input/settings.h"
#include "support/game_state_fixture.h"
#include "support/quiet_reports.h"

namespace {

class GameIniTest : public GameStateTest {
 protected:
  void SetUp() override {
    GameStateTest::SetUp();
    folder_ = testsupport::MakeScratchFolder("gameini");
    GameFolder = folder_.string() + "/";
    dxtest::CaptureMessageBoxes(true);
  }
  void TearDown() override {
    dxtest::TakeMessageBoxes();
    dxtest::CaptureMessageBoxes(false);
    testsupport::RemoveScratchFolder(folder_);
    GameStateTest::TearDown();
  }
  static std::string FileText(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  std::filesystem::path folder_;
};

// Writing settings the file already holds leaves the file alone (same inode, same time);
// a changed setting writes it again.
TEST_F(GameIniTest, AFileThatAlreadySaysItIsNotWrittenAgain) {
  const std::filesystem::path ini = folder_ / "Game.ini";
  ASSERT_TRUE(WriteGameIni(1, 2));
  const std::string first = FileText(ini);
  const auto old = std::filesystem::file_time_type::clock::now() - std::chrono::hours(48);
  std::filesystem::last_write_time(ini, old);
  struct stat before {};
  ASSERT_EQ(::stat(ini.c_str(), &before), 0);
  ASSERT_TRUE(WriteGameIni(1, 2));
  struct stat after {};
  ASSERT_EQ(::stat(ini.c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(std::filesystem::last_write_time(ini), old);
  EXPECT_EQ(FileText(ini), first);
  EXPECT_FALSE(std::filesystem::exists(folder_ / "Game.ini.tmp"));

  ASSERT_TRUE(WriteGameIni(2, 2));  // the start setting differs
  EXPECT_NE(std::filesystem::last_write_time(ini), old);
  EXPECT_NE(FileText(ini).find("Start=2\r\n"), std::string::npos);
}

TEST_F(GameIniTest, AWrittenFileReadsBackUnchanged) {
  GameIni.WindowModeFlag = -1;
  GameIni.SEandBGM = 2;
  GameIni.SoftModeFlag = 1;
  GameIni.ProxyHost = "proxy.example";
  GameIni.ProxyPort = "8080";
  GameIni.DisplayNumber = 2;
  GameIni.MainTextToClipBoard = 1;
  FunctionKeySettings.ScreenShotFlag = 0;
  FunctionKeySettings.F12Reset = 0;
  FunctionKeySettings.ClipBoardUse = 0;
  FunctionKeySettings.SelectedTextToClipBoardF2 = 1;
  FunctionKeySettings.DebugWindowWidth = 500;
  FunctionKeySettings.DebugWindowHeight = 420;
  FunctionKeySettings.DebugWindowShowBootText = 0;
  ASSERT_TRUE(WriteGameIni(1, 2));
  const std::string text = FileText(folder_ / "Game.ini");
  EXPECT_EQ(text.rfind("[DEFAULT]\r\nStart=1\r\nSoftModeFlag=1\r\nWindowModeFlag=-1\r\n", 0), 0u) << text;
  EXPECT_EQ(text.find('\n', text.find("ProxyPort=8080")), text.find("ProxyPort=8080") + 15);

  const GameIniSettings written = GameIni;
  const FunctionKeyOptions keys = FunctionKeySettings;
  ResetGameState();
  GameFolder = folder_.string() + "/";
  int32_t start = 0, soft = 0, window = 0, sound = 0, skip = 0;
  const int32_t found = ReadGameIni(&start, &soft, &window, &sound, &skip);
  EXPECT_EQ(start, 1);
  EXPECT_EQ(soft, 1);
  EXPECT_EQ(window, -1);
  EXPECT_EQ(sound, 2);
  EXPECT_EQ(skip, 2);
  EXPECT_EQ(GameIni.ProxyHost, written.ProxyHost);
  EXPECT_EQ(GameIni.ProxyPort, written.ProxyPort);
  EXPECT_EQ(GameIni.DisplayNumber, 2);
  EXPECT_EQ(GameIni.MainTextToClipBoard, 1);
  EXPECT_EQ(FunctionKeySettings.ScreenShotFlag, keys.ScreenShotFlag);
  EXPECT_EQ(FunctionKeySettings.F12Reset, keys.F12Reset);
  EXPECT_EQ(FunctionKeySettings.ClipBoardUse, keys.ClipBoardUse);
  EXPECT_EQ(FunctionKeySettings.SelectedTextToClipBoardF2, 1);
  EXPECT_EQ(FunctionKeySettings.DebugWindowWidth, 500);
  EXPECT_EQ(FunctionKeySettings.DebugWindowHeight, 420);
  EXPECT_EQ(FunctionKeySettings.DebugWindowShowBootText, 0);
  EXPECT_NE(found & game_ini_bits::kFrameSkip, 0);
}

TEST_F(GameIniTest, ValuesAreReadAsFixedWidthNumbers) {
  struct Case {
    const char* text;
    int32_t window, sound, start;
  };
  const Case cases[] = {
      {"WindowModeFlag=-1\n", -1, 3, 0},  {"WindowModeFlag=10\n", 10, 3, 0},
      {"SEandBGM=12\n", 1, 1, 0},         {"XStart=5\nStart=7\n", 1, 3, 5},
      {"", 1, 3, 0},                      {"WindowModeFlag=", 0, 3, 0},
  };
  for (const Case& c : cases) {
    int32_t start = -9, soft = -9, window = -9, sound = -9, skip = -9;
    ReadGameIniText(c.text, &start, &soft, &window, &sound, &skip);
    EXPECT_EQ(window, c.window) << c.text;
    EXPECT_EQ(sound, c.sound) << c.text;
    EXPECT_EQ(start, c.start) << c.text;
  }
  // A key whose output is not asked for is not looked at.
  int32_t sound = -9;
  EXPECT_EQ(ReadGameIniText("SEandBGM=2", nullptr, nullptr, nullptr, &sound, nullptr), 0);
  EXPECT_EQ(sound, -9);
}

TEST_F(GameIniTest, OnlyACarriageReturnIsCutFromTheProxy) {
  struct Case {
    const char* text;
    const char* host;
    const char* port;
  };
  const Case cases[] = {
      {"ProxyPort=8080", "", "8080"},
      {"ProxyPort=8080\r\n", "", "8080"},
      {"Proxy=NO\r\nProxyPort=3128\n", "NO", "3128"},
  };
  for (const Case& c : cases) {
    ReadGameIniText(c.text, nullptr, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(GameIni.ProxyHost, c.host) << c.text;
    EXPECT_EQ(GameIni.ProxyPort, c.port) << c.text;
  }
}

TEST_F(GameIniTest, TheBootTextSwitchIsHeldToZeroOrOne) {
  struct Case {
    const char* text;
    int32_t shown;
    int32_t bits;
  };
  const Case cases[] = {
      {"DebugWindow_ShowBootText=7", 1, 1 << 4 | 1 << 5 | 1 << 28 | 1 << 1},
      {"DebugWindow_ShowBootText=-3", 0, 1 << 4 | 1 << 5 | 1 << 27 | 1 << 0},
      {"DebugWindow_ShowBootText=0", 0, 1 << 4 | 1 << 5 | 1 << 27 | 1 << 0 | 1 << 28 | 1 << 1 | 1 << 30 | 1 << 2},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ReadGameIniText(c.text, nullptr, nullptr, nullptr, nullptr, nullptr), c.bits) << c.text;
    EXPECT_EQ(FunctionKeySettings.DebugWindowShowBootText, c.shown) << c.text;
  }
}

TEST_F(GameIniTest, OneDebugWindowSizeAloneIsNotWritten) {
  FunctionKeySettings.DebugWindowWidth = 300;
  const std::string text = GameIniText(0, 0, 0);
  EXPECT_EQ(text.find("DebugWindow_Width"), std::string::npos);
  EXPECT_EQ(text.find("DebugWindow_Height"), std::string::npos);
  EXPECT_NE(text.find("DebugWindow_ShowBootText=1\r\n"), std::string::npos);
}

// What stands at a temporary's name (here the older form's, "Game.ini.tmp": a folder, or a
// link to a file elsewhere) is not the write's: the write takes a temporary of its own and
// lands, without writing through the link or touching what stood there. (A write that fails
// is told in a box: the whole-player test e2e_game_ini_unwritable.)
TEST_F(GameIniTest, AWriteLeavesWhatStandsAtATemporaryNameAlone) {
  for (const bool link : {false, true}) {
    {
      std::ofstream old(folder_ / "Game.ini", std::ios::binary);
      old << "Start=3\r\n";
      std::ofstream elsewhere(folder_ / "elsewhere.txt", std::ios::binary);
      elsewhere << "keep";
    }
    std::filesystem::remove_all(folder_ / "Game.ini.tmp");
    if (link) {
      std::filesystem::create_symlink(folder_ / "elsewhere.txt", folder_ / "Game.ini.tmp");
    } else {
      std::filesystem::create_directories(folder_ / "Game.ini.tmp" / "in the way");
    }
    EXPECT_TRUE(WriteGameIni(0, 0)) << "link " << link;
    EXPECT_NE(FileText(folder_ / "Game.ini").find("SoftModeFlag="), std::string::npos) << "link " << link;
    EXPECT_EQ(FileText(folder_ / "elsewhere.txt"), "keep");
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::symlink_status(folder_ / "Game.ini.tmp")));
    EXPECT_TRUE(dxtest::TakeMessageBoxes().empty());
  }
}

// What the player does to the user's "Game.ini" at the end of a run: read at the start, then
// written back. The user's lines stay; only the player's keys change, in their ranges.
TEST_F(GameIniTest, TheUsersFileIsKept) {
  enum class Kind { kFile, kMissing, kFifo, kFolder, kLinkOut };
  struct Case {
    const char* name;
    Kind kind;
    std::string text;      // the user's file
    mode_t mode;           // its permissions
    bool written;          // WriteGameIni's answer
    std::string expected;  // the start of the file afterwards (kFile, kMissing)
  };
  const std::string kUser = "; my notes\r\n[DEFAULT]\r\nStart=0\r\nColour=blue\r\nSoftModeFlag=5\r\n\r\n"
                            "# window\r\nWindowModeFlag=-7\r\nSEandBGM=2  # mine\r\nFrameSkip=9\r\n";
  const Case cases[] = {
      {"comments and unknown keys kept in order, values in range", Kind::kFile, kUser, 0644, true,
       "; my notes\r\n[DEFAULT]\r\nStart=0\r\nColour=blue\r\nSoftModeFlag=1\r\n\r\n# window\r\nWindowModeFlag=-1\r\n"
       "SEandBGM=2  # mine\r\nFrameSkip=2\r\nProxy=\r\nProxyPort=\r\n"},
      {"a last line without its end", Kind::kFile, "Custom=1\nStart=0", 0600, true,
       "Custom=1\nStart=0\r\nSoftModeFlag=0\r\n"},
      {"a missing file is written whole", Kind::kMissing, "", 0644, true, "[DEFAULT]\r\nStart=0\r\nSoftModeFlag=0\r\n"},
      {"read-only", Kind::kFile, kUser, 0444, false, kUser},
      {"unreadable", Kind::kFile, kUser, 0200, false, kUser},
      {"a FIFO", Kind::kFifo, "", 0644, false, ""},
      {"a folder", Kind::kFolder, "", 0755, false, ""},
      {"a link out of the folder", Kind::kLinkOut, "", 0644, false, ""},
  };
  const std::filesystem::path ini = folder_ / "Game.ini";
  const std::filesystem::path outside = folder_.parent_path() / (folder_.filename().string() + "-outside.ini");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(ini);
    std::filesystem::remove(outside);
    switch (c.kind) {
      case Kind::kFile:
        std::ofstream(ini, std::ios::binary) << c.text;
        ::chmod(ini.c_str(), c.mode);
        break;
      case Kind::kMissing: break;
      case Kind::kFifo: ASSERT_EQ(::mkfifo(ini.c_str(), 0644), 0); break;
      case Kind::kFolder: std::filesystem::create_directory(ini); break;
      case Kind::kLinkOut:
        std::ofstream(outside, std::ios::binary) << "SoftModeFlag=1\r\n";
        std::filesystem::create_symlink(outside, ini);
        break;
    }
    ResetGameState();
    GameFolder = folder_.string() + "/";
    int32_t start = 0, soft = 0, window = 0, sound = 0, skip = 0;
    const int32_t found = ReadGameIni(&start, &soft, &window, &sound, &skip);  // never blocks
    if (c.kind != Kind::kFile) {
      EXPECT_EQ(found & game_ini_bits::kSoftMode, 0);
    }
    GameIni.Start = start;
    GameIni.SoftModeFlag = soft;
    GameIni.WindowModeFlag = window;
    GameIni.SEandBGM = sound;
    dxtest::TakeMessageBoxes();
    EXPECT_EQ(WriteGameIni(start, skip), c.written);
    EXPECT_EQ(dxtest::TakeMessageBoxes().size(), c.written ? 0u : 1u);
    EXPECT_FALSE(std::filesystem::exists(folder_ / "Game.ini.tmp"));
    struct stat st {};
    ASSERT_EQ(::lstat(ini.c_str(), &st), 0);
    switch (c.kind) {
      case Kind::kFile:
      case Kind::kMissing: {
        ::chmod(ini.c_str(), 0644);
        const std::string text = FileText(ini);
        EXPECT_EQ(text.rfind(c.expected, 0), 0u) << text;
        if (c.kind == Kind::kFile) {
          EXPECT_EQ(st.st_mode & 07777, c.mode);
        }
        if (c.written) {
          // Every key is there once, and the file reads back in range.
          EXPECT_EQ(text.find("DebugWindow_ShowBootText="), text.rfind("DebugWindow_ShowBootText="));
          EXPECT_NE(text.find("SelectedText_to_ClipBoard_F2="), std::string::npos);
        }
        break;
      }
      case Kind::kFifo: EXPECT_TRUE(S_ISFIFO(st.st_mode)); break;
      case Kind::kFolder: EXPECT_TRUE(S_ISDIR(st.st_mode)); break;
      case Kind::kLinkOut:
        EXPECT_TRUE(S_ISLNK(st.st_mode));
        EXPECT_EQ(FileText(outside), "SoftModeFlag=1\r\n");
        break;
    }
  }
  std::filesystem::remove_all(ini);
  std::filesystem::remove(outside);
}

TEST(GameIniMerge, KeysAreRewrittenInPlace) {
  using namespace std::string_literals;
  struct Case {
    std::string user, fresh, expected;
  };
  const Case cases[] = {
      {"", "[DEFAULT]\r\nA=1\r\n", "[DEFAULT]\r\nA=1\r\n"},
      {"x\n", "[DEFAULT]\r\nA=1\r\n", "x\nA=1\r\n"},  // the section line only for an empty file
      {"  A=7 # keep\nB=old\n", "A=1\r\nB=new\r\n", "  A=1 # keep\nB=new\n"},
      {"A=7\nA=8\n", "A=1\r\n", "A=1\nA=8\n"},  // the first one counts, as when read
      {"XA=7\n", "A=1\r\n", "XA=7\nA=1\r\n"},
      {"A=\n", "A=-1\r\n", "A=-1\n"},
      {"B=x", "B=\r\n", "B="},
      {"ProxyPort=34 # x\r\n", "ProxyPort=12\r\n", "ProxyPort=12\r\n"},  // a text value is the whole line
      {"x=1", "A=1\r\n", "x=1\r\nA=1\r\n"},
      {"x=1\r", "A=1\r\n", "x=1\r\nA=1\r\n"},  // a lone CR at the end: added keys still start a line
      // A text value read with a CR at its end: the CR would join the line's end when read
      // back, so it is not written, and a second write finds the line as the first left it.
      {"Proxy=x\n", "Proxy=a\r\r\n", "Proxy=a\n"},
      {"Proxy=x", "Proxy=a\r\r\n", "Proxy=a"},
      {"x=1", "Proxy=a\r\r\n", "x=1\r\nProxy=a\r\n"},
      {"ProxyPort= \n \r-A-\0xx"s, "ProxyPort=\r\r\n", "ProxyPort=\n \r-A-\0xx"s},
      // CRs and NULs inside lines are the user's: kept where they stand.
      {"A=7\rB=8\n", "B=1\r\nA=1\r\n", "A=1\rB=8\nB=1\r\n"},
      {"A=7\0 x\r\r\n"s, "A=1\r\n", "A=1\0 x\r\r\n"s},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MergeGameIniText(c.user, c.fresh), c.expected) << c.user;
    // Writing the settings again changes nothing: the file never grows from save to save.
    EXPECT_EQ(MergeGameIniText(c.expected, c.fresh), c.expected) << c.user;
  }
}

}  // namespace

namespace {

// A "Game.ini" past the settings limit is neither read nor replaced, and both say it is too
// large (not that it cannot be accessed).
TEST_F(GameIniTest, AnOversizedFileIsReportedAsTooLarge) {
  const std::filesystem::path ini = folder_ / "Game.ini";
  {
    std::ofstream(ini, std::ios::binary) << "SoftModeFlag=1\r\n";
  }
  std::filesystem::resize_file(ini, ReadLimitOf(ReadKind::kSettings).maxBytes + 1);
  const std::string tooLarge =
      FormatMessageText(GetMessageText(L"■ファイルが大きすぎるため読み込めません（上限 %s バイト）"),
                        std::to_string(ReadLimitOf(ReadKind::kSettings).maxBytes).c_str());
  {
    const testsupport::QuietReports quiet;
    LastErrorText.clear();
    int32_t start = 0, soft = 0, window = 0, sound = 0, skip = 0;
    EXPECT_EQ(ReadGameIni(&start, &soft, &window, &sound, &skip) & game_ini_bits::kSoftMode, 0);
    EXPECT_EQ(LastErrorText.rfind(tooLarge + "\nGame.ini", 0), 0u) << LastErrorText;
  }
  dxtest::TakeMessageBoxes();
  EXPECT_FALSE(WriteGameIni(0, 0));
  EXPECT_EQ(std::filesystem::file_size(ini), ReadLimitOf(ReadKind::kSettings).maxBytes + 1);
  const std::vector<std::string> boxes = dxtest::TakeMessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], std::string(GetMessageText(L"書き込みエラー")) + "\n" + tooLarge + "\r\nGame.ini");
}

}  // namespace
