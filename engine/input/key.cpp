/*
 * Translates keys between the Key enum, their text names and SDL scancodes. The name table is
 * expanded from the same SKY_KEY_LIST as the enum, so a key's integer value is its index in the
 * table. Name lookup scans that table first and the short aliases after it, while scancode lookup
 * uses arithmetic on consecutive ranges and a switch for the rest.
 */
#include "engine/input/key.h"

#include <SDL_scancode.h>

#include <array>
#include <cctype>
#include <string>

namespace sky {
namespace {

// Entry 0 stands for Key::None, and the list follows in enum order. The views point at string
// literals, so what KeyName returns stays valid for the whole run.
constexpr std::array<std::string_view, kKeyCount> kNames = {
    "None",
#define SKY_KEY_NAME(e, n) n,
    SKY_KEY_LIST(SKY_KEY_NAME)
#undef SKY_KEY_NAME
};

bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  // tolower is undefined for negative values other than EOF, and plain char may be signed, hence
  // the casts.
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

struct Alias {
  std::string_view name;
  Key key;
};
// Consulted only when no canonical name matches, so an alias cannot override a key's own name.
constexpr Alias kAliases[] = {
    {"Up", Key::UpArrow},         {"Down", Key::DownArrow},      {"Left", Key::LeftArrow},
    {"Right", Key::RightArrow},   {"Esc", Key::Escape},          {"Enter", Key::Return},
    {"Shift", Key::LeftShift},    {"Ctrl", Key::LeftControl},    {"Control", Key::LeftControl},
    {"Alt", Key::LeftAlt},        {"-", Key::Minus},             {"=", Key::Equals},
    {"0", Key::Alpha0},           {"1", Key::Alpha1},            {"2", Key::Alpha2},
    {"3", Key::Alpha3},           {"4", Key::Alpha4},            {"5", Key::Alpha5},
    {"6", Key::Alpha6},           {"7", Key::Alpha7},            {"8", Key::Alpha8},
    {"9", Key::Alpha9},
};

}  // namespace

std::string_view KeyName(Key k) {
  int i = static_cast<int>(k);
  // The range test also covers Key::Count and values cast from arbitrary integers, which would
  // index past the table.
  if (i < 0 || i >= kKeyCount) return "None";
  return kNames[static_cast<std::size_t>(i)];
}

std::optional<Key> KeyFromName(std::string_view name) {
  // Starts at 1 to leave out Key::None: the text "None" yields nullopt, not a key.
  for (int i = 1; i < kKeyCount; ++i)
    if (EqualsNoCase(kNames[static_cast<std::size_t>(i)], name)) return static_cast<Key>(i);
  for (const Alias& a : kAliases)
    if (EqualsNoCase(a.name, name)) return a.key;
  return std::nullopt;
}

Key KeyFromScancode(int sc) {
  // This range and the three below need the enumerators in SKY_KEY_LIST to stay consecutive and in
  // SDL's order; reordering the list would silently remap keys. For example, SDL_SCANCODE_3 is 2
  // past SDL_SCANCODE_1, giving Alpha1 + 2 = Alpha3.
  if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z)
    return static_cast<Key>(static_cast<int>(Key::A) + (sc - SDL_SCANCODE_A));
  if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_9)
    return static_cast<Key>(static_cast<int>(Key::Alpha1) + (sc - SDL_SCANCODE_1));
  if (sc >= SDL_SCANCODE_F1 && sc <= SDL_SCANCODE_F12)
    return static_cast<Key>(static_cast<int>(Key::F1) + (sc - SDL_SCANCODE_F1));
  if (sc >= SDL_SCANCODE_KP_1 && sc <= SDL_SCANCODE_KP_9)
    return static_cast<Key>(static_cast<int>(Key::Keypad1) + (sc - SDL_SCANCODE_KP_1));
  switch (sc) {
    // SDL places 0 after 9, while the Key list has Alpha0 before Alpha1, so zero can't join the
    // digit range. The keypad zero is apart for the same reason.
    case SDL_SCANCODE_0: return Key::Alpha0;
    case SDL_SCANCODE_KP_0: return Key::Keypad0;
    case SDL_SCANCODE_KP_ENTER: return Key::KeypadEnter;
    case SDL_SCANCODE_SPACE: return Key::Space;
    case SDL_SCANCODE_ESCAPE: return Key::Escape;
    case SDL_SCANCODE_AC_BACK: return Key::Escape;  // a phone's back key
    case SDL_SCANCODE_RETURN: return Key::Return;
    case SDL_SCANCODE_TAB: return Key::Tab;
    case SDL_SCANCODE_BACKSPACE: return Key::Backspace;
    case SDL_SCANCODE_DELETE: return Key::Delete;
    case SDL_SCANCODE_INSERT: return Key::Insert;
    case SDL_SCANCODE_HOME: return Key::Home;
    case SDL_SCANCODE_END: return Key::End;
    case SDL_SCANCODE_PAGEUP: return Key::PageUp;
    case SDL_SCANCODE_PAGEDOWN: return Key::PageDown;
    case SDL_SCANCODE_UP: return Key::UpArrow;
    case SDL_SCANCODE_DOWN: return Key::DownArrow;
    case SDL_SCANCODE_LEFT: return Key::LeftArrow;
    case SDL_SCANCODE_RIGHT: return Key::RightArrow;
    case SDL_SCANCODE_LSHIFT: return Key::LeftShift;
    case SDL_SCANCODE_RSHIFT: return Key::RightShift;
    case SDL_SCANCODE_LCTRL: return Key::LeftControl;
    case SDL_SCANCODE_RCTRL: return Key::RightControl;
    case SDL_SCANCODE_LALT: return Key::LeftAlt;
    case SDL_SCANCODE_RALT: return Key::RightAlt;
    case SDL_SCANCODE_MINUS: return Key::Minus;
    case SDL_SCANCODE_EQUALS: return Key::Equals;
    case SDL_SCANCODE_LEFTBRACKET: return Key::LeftBracket;
    case SDL_SCANCODE_RIGHTBRACKET: return Key::RightBracket;
    case SDL_SCANCODE_BACKSLASH: return Key::Backslash;
    case SDL_SCANCODE_SEMICOLON: return Key::Semicolon;
    case SDL_SCANCODE_APOSTROPHE: return Key::Quote;
    case SDL_SCANCODE_GRAVE: return Key::BackQuote;
    case SDL_SCANCODE_COMMA: return Key::Comma;
    case SDL_SCANCODE_PERIOD: return Key::Period;
    case SDL_SCANCODE_SLASH: return Key::Slash;
    case SDL_SCANCODE_CAPSLOCK: return Key::CapsLock;
    default: return Key::None;
  }
}

}  // namespace sky
