// Text and keys queued for the text-input field reach it through the window's event queue:
// nothing changes before the next message pump, then the field reads them as typed.
#include <string>

#include "platform/dx_text_input.h"
#include "platform/kit_fixture.h"

namespace {

using TextInputQueueTest = KitTest;

TEST_F(TextInputQueueTest, QueuedTextReachesTheFieldAtTheNextPump) {
  std::string kana;  // 40 kana: more than one event's 31 bytes
  for (int i = 0; i < 40; ++i) kana += "あ";
  const struct {
    const char* name;
    int maxBytes;
    bool mayCancel;
    std::string typed;
    std::string text;
    int state;
  } cases[] = {
      {"plain text, still typing", 20, false, "name", "name", 0},
      {"kana confirmed by Enter", 20, false, "ユウキ\r", "ユウキ", 1},
      {"backspace edits", 20, false, "ユウx\bキ\r", "ユウキ", 1},
      {"text past one event's size", 200, false, kana + "\r", kana, 1},
      {"esc when allowed", 20, true, "ab\x1b", "ab", 2},
      {"esc ignored when not allowed", 20, false, "ab\x1b" "c", "abc", 0},
      {"the limit never cuts a kana", 5, false, "abあい", "abあ", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const int field = DxCreateTextInput(c.maxBytes, c.mayCancel ? 1 : 0);
    ASSERT_GT(field, 0);
    ASSERT_EQ(DxActivateTextInput(field), 0);
    ASSERT_EQ(dxtest::QueueTextInput(c.typed), 0);
    EXPECT_EQ(DxGetTextInputText(field), "") << "read only by the pump";
    EXPECT_EQ(DxPumpMessages(), 0);
    EXPECT_EQ(DxGetTextInputText(field), c.text);
    EXPECT_EQ(DxGetTextInputState(field), c.state);
    EXPECT_EQ(DxDeleteTextInput(field), 0);
  }
}

// Without an active field the queued text is read and dropped, as typing is.
TEST_F(TextInputQueueTest, TextWithoutAnActiveFieldIsDropped) {
  const int field = DxCreateTextInput(20, 0);
  ASSERT_GT(field, 0);
  ASSERT_EQ(dxtest::QueueTextInput("lost\r"), 0);
  EXPECT_EQ(DxPumpMessages(), 0);
  ASSERT_EQ(DxActivateTextInput(field), 0);
  EXPECT_EQ(DxPumpMessages(), 0);
  EXPECT_EQ(DxGetTextInputText(field), "");
  EXPECT_EQ(DxGetTextInputState(field), 0);
  EXPECT_EQ(DxDeleteTextInput(field), 0);
}

}  // namespace
