// The kit's text-input field over SDL text input: typed text (SDL_TEXTINPUT), the input
// method's composition drawn inside the field (SDL_TEXTEDITING, its candidate window placed
// by SDL_SetTextInputRect), Enter to confirm, Esc to cancel when allowed, and the editing
// keys. The limit counts UTF-8 bytes and never cuts a character. Handles carry a
// generation, so a handle kept after its field was deleted names nothing.
#include <algorithm>
#include <string>
#include <vector>

#include "platform/dx.h"
#include "platform/dx_internal.h"
#include "platform/dx_text_input.h"

namespace {

constexpr int kSlotBits = 12;
constexpr int kMaxFields = (1 << kSlotBits) - 1;

struct Field {
  bool live = false;
  int generation = 0;
  std::string text;         // UTF-8
  size_t cursor = 0;        // byte position in text, at a character's start
  std::string composition;  // the input method's text not yet committed
  size_t maxBytes = 0;
  bool cancelAllowed = false;
  int state = 0;            // 0 typing, 1 confirmed, 2 cancelled
};

struct Fields {
  std::vector<Field> slots;
  int active = 0;  // handle of the field that takes the keyboard, 0 none
  DxTextInputColors colors;
};

Fields& F() {
  static auto* f = new Fields;
  return *f;
}

Field* Find(int handle) {
  if (handle <= 0) return nullptr;
  const size_t slot = static_cast<size_t>(handle & kMaxFields);
  const int generation = handle >> kSlotBits;
  Fields& f = F();
  if (slot == 0 || slot > f.slots.size()) return nullptr;
  Field& field = f.slots[slot - 1];
  return field.live && field.generation == generation ? &field : nullptr;
}

size_t LeadLength(unsigned char b) {
  if (b < 0x80) return 1;
  if ((b & 0xE0) == 0xC0) return 2;
  if ((b & 0xF0) == 0xE0) return 3;
  if ((b & 0xF8) == 0xF0) return 4;
  return 1;
}

bool Continuation(unsigned char b) { return (b & 0xC0) == 0x80; }

// The longest head of `utf8` of at most `room` bytes that ends on a character boundary.
size_t FittingBytes(const std::string& utf8, size_t room) {
  size_t at = 0;
  while (at < utf8.size()) {
    const size_t n = std::min(LeadLength(static_cast<unsigned char>(utf8[at])), utf8.size() - at);
    if (at + n > room) break;
    at += n;
  }
  return at;
}

void Insert(Field& field, const std::string& utf8) {
  const size_t room = field.maxBytes > field.text.size() ? field.maxBytes - field.text.size() : 0;
  const size_t n = FittingBytes(utf8, room);
  field.text.insert(field.cursor, utf8, 0, n);
  field.cursor += n;
}

void StepLeft(const Field& field, size_t& at) {
  if (at == 0) return;
  --at;
  while (at > 0 && Continuation(static_cast<unsigned char>(field.text[at]))) --at;
}

void StepRight(const Field& field, size_t& at) {
  if (at >= field.text.size()) return;
  at += std::min(LeadLength(static_cast<unsigned char>(field.text[at])), field.text.size() - at);
}

void Key(Field& field, SDL_Keycode key) {
  switch (key) {
    case SDLK_RETURN: case SDLK_KP_ENTER:
      if (field.composition.empty()) field.state = 1;
      break;
    case SDLK_ESCAPE:
      if (field.cancelAllowed && field.composition.empty()) field.state = 2;
      break;
    case SDLK_BACKSPACE: {
      size_t from = field.cursor;
      StepLeft(field, from);
      field.text.erase(from, field.cursor - from);
      field.cursor = from;
      break;
    }
    case SDLK_DELETE: {
      size_t to = field.cursor;
      StepRight(field, to);
      field.text.erase(field.cursor, to - field.cursor);
      break;
    }
    case SDLK_LEFT: StepLeft(field, field.cursor); break;
    case SDLK_RIGHT: StepRight(field, field.cursor); break;
    case SDLK_HOME: field.cursor = 0; break;
    case SDLK_END: field.cursor = field.text.size(); break;
    default: break;
  }
}

}  // namespace

int DxCreateTextInput(int maxBytes, int cancelAllowed) {
  Fields& f = F();
  size_t slot = 0;
  while (slot < f.slots.size() && f.slots[slot].live) ++slot;
  if (slot >= static_cast<size_t>(kMaxFields)) return -1;
  if (slot == f.slots.size()) f.slots.emplace_back();
  Field& field = f.slots[slot];
  const int generation = (field.generation + 1) & ((1 << (31 - kSlotBits)) - 1);
  field = Field{};
  field.live = true;
  field.generation = generation == 0 ? 1 : generation;
  field.maxBytes = static_cast<size_t>(std::max(maxBytes, 0));
  field.cancelAllowed = cancelAllowed != 0;
  return field.generation << kSlotBits | static_cast<int>(slot + 1);
}

int DxDeleteTextInput(int handle) {
  Field* field = Find(handle);
  if (!field) return -1;
  field->live = false;
  Fields& f = F();
  if (f.active == handle) {
    f.active = 0;
    if (dxi::S().initialized) SDL_StopTextInput();
  }
  return 0;
}

int DxActivateTextInput(int handle) {
  if (!Find(handle)) return -1;
  F().active = handle;
  if (dxi::S().initialized) SDL_StartTextInput();
  return 0;
}

int DxSetTextInputText(int handle, const std::string& utf8) {
  Field* field = Find(handle);
  if (!field) return -1;
  field->text.clear();
  field->cursor = 0;
  Insert(*field, utf8);
  return 0;
}

int DxGetTextInputState(int handle) {
  const Field* field = Find(handle);
  return field ? field->state : -1;
}

std::string DxGetTextInputText(int handle) {
  const Field* field = Find(handle);
  return field ? field->text : std::string();
}

int DxTextInputActive() { return F().active; }

void DxSetTextInputColors(const DxTextInputColors& colors) { F().colors = colors; }

int DxDrawTextInput(int x, int y, int handle) {
  const Field* field = Find(handle);
  if (!field) return -1;
  const DxTextInputColors& c = F().colors;
  const std::string before = field->text.substr(0, field->cursor);
  const std::string after = field->text.substr(field->cursor);
  const int height = DxGetDefaultFontSize();
  int at = x;
  DxDrawText(at, y, before, c.text);
  at += DxMeasureText(before);
  if (!field->composition.empty()) {
    const int width = DxMeasureText(field->composition);
    DxDrawRect(at, y, at + width, y + height, c.imeTextBackground, 1);
    DxDrawText(at, y, field->composition, c.text);
    DxDrawLine(at, y + height, at + width, y + height, c.imeUnderline);
    if (dxi::S().initialized) {
      SDL_Rect rect{at, y, std::max(width, 1), height};
      SDL_SetTextInputRect(&rect);
    }
    at += width;
  } else if (dxi::S().initialized) {
    SDL_Rect rect{at, y, 1, height};
    SDL_SetTextInputRect(&rect);
  }
  DxDrawLine(at, y, at, y + height, field->composition.empty() ? c.cursor : c.imeCursor);
  DxDrawText(at, y, after, c.text);
  return 0;
}

namespace dxi {

void TextInputHandleEvent(const SDL_Event& e) {
  Field* field = Find(F().active);
  if (!field || field->state != 0) return;
  switch (e.type) {
    case SDL_TEXTINPUT:
      field->composition.clear();
      Insert(*field, e.text.text);
      break;
    case SDL_TEXTEDITING: field->composition = e.edit.text; break;
    case SDL_KEYDOWN: Key(*field, e.key.keysym.sym); break;
    default: break;
  }
}

}  // namespace dxi

namespace {

// The events a keyboard and its input method send for `utf8`: "\r" Enter, "\x1b" Esc and
// "\b" Backspace as key presses, the rest as committed text in pieces of at most 31 bytes,
// whole characters each, as SDL hands typed text over.
template <typename Send>
void ForEachTypedEvent(const std::string& utf8, Send send) {
  SDL_Event e{};
  for (size_t at = 0; at < utf8.size();) {
    const char ch = utf8[at];
    if (ch == '\r' || ch == '\x1b' || ch == '\b') {
      e = SDL_Event{};
      e.type = SDL_KEYDOWN;
      e.key.state = SDL_PRESSED;
      e.key.keysym.sym = ch == '\r' ? SDLK_RETURN : ch == '\b' ? SDLK_BACKSPACE : SDLK_ESCAPE;
      e.key.keysym.scancode = SDL_GetScancodeFromKey(e.key.keysym.sym);
      send(e);
      ++at;
      continue;
    }
    size_t end = at;
    while (end < utf8.size() && utf8[end] != '\r' && utf8[end] != '\x1b' && utf8[end] != '\b') ++end;
    for (size_t piece = at; piece < end;) {
      const size_t n = std::max<size_t>(FittingBytes(utf8.substr(piece, end - piece), 31), 1);
      e = SDL_Event{};
      e.type = SDL_TEXTINPUT;
      const size_t copy = std::min(n, sizeof(e.text.text) - 1);
      utf8.copy(e.text.text, copy, piece);
      e.text.text[copy] = '\0';
      send(e);
      piece += copy;
    }
    at = end;
  }
}

}  // namespace

namespace dxtest {

void PushTextInput(const std::string& utf8) {
  ForEachTypedEvent(utf8, [](const SDL_Event& e) { dxi::TextInputHandleEvent(e); });
}

int QueueTextInput(const std::string& utf8) {
  if (!dxi::S().initialized) {
    PushTextInput(utf8);
    return 0;
  }
  int result = 0;
  ForEachTypedEvent(utf8, [&result](const SDL_Event& e) {
    SDL_Event copy = e;
    if (result == 0 && SDL_PushEvent(&copy) != 1) result = -1;
  });
  return result;
}

}  // namespace dxtest
