#pragma once
// Physical keys, named as the game and its input scripts name them. A key is a
// position on the keyboard (W is the key left of E whatever the layout), so the
// movement keys work on every layout.
#include <optional>
#include <string_view>

namespace sky {

// X(enumerator, canonical name)
#define SKY_KEY_LIST(X)                                                                              \
  X(A, "A") X(B, "B") X(C, "C") X(D, "D") X(E, "E") X(F, "F") X(G, "G") X(H, "H") X(I, "I")        \
  X(J, "J") X(K, "K") X(L, "L") X(M, "M") X(N, "N") X(O, "O") X(P, "P") X(Q, "Q") X(R, "R")        \
  X(S, "S") X(T, "T") X(U, "U") X(V, "V") X(W, "W") X(X, "X") X(Y, "Y") X(Z, "Z")                  \
  X(Alpha0, "Alpha0") X(Alpha1, "Alpha1") X(Alpha2, "Alpha2") X(Alpha3, "Alpha3")                  \
  X(Alpha4, "Alpha4") X(Alpha5, "Alpha5") X(Alpha6, "Alpha6") X(Alpha7, "Alpha7")                  \
  X(Alpha8, "Alpha8") X(Alpha9, "Alpha9")                                                          \
  X(Space, "Space") X(Escape, "Escape") X(Return, "Return") X(Tab, "Tab") X(Backspace, "Backspace") \
  X(Delete, "Delete") X(Insert, "Insert") X(Home, "Home") X(End, "End") X(PageUp, "PageUp")        \
  X(PageDown, "PageDown") X(UpArrow, "UpArrow") X(DownArrow, "DownArrow")                          \
  X(LeftArrow, "LeftArrow") X(RightArrow, "RightArrow") X(LeftShift, "LeftShift")                  \
  X(RightShift, "RightShift") X(LeftControl, "LeftControl") X(RightControl, "RightControl")        \
  X(LeftAlt, "LeftAlt") X(RightAlt, "RightAlt") X(Minus, "Minus") X(Equals, "Equals")              \
  X(LeftBracket, "LeftBracket") X(RightBracket, "RightBracket") X(Backslash, "Backslash")          \
  X(Semicolon, "Semicolon") X(Quote, "Quote") X(BackQuote, "BackQuote") X(Comma, "Comma")          \
  X(Period, "Period") X(Slash, "Slash") X(CapsLock, "CapsLock")                                    \
  X(F1, "F1") X(F2, "F2") X(F3, "F3") X(F4, "F4") X(F5, "F5") X(F6, "F6") X(F7, "F7") X(F8, "F8")  \
  X(F9, "F9") X(F10, "F10") X(F11, "F11") X(F12, "F12")                                            \
  X(Keypad0, "Keypad0") X(Keypad1, "Keypad1") X(Keypad2, "Keypad2") X(Keypad3, "Keypad3")          \
  X(Keypad4, "Keypad4") X(Keypad5, "Keypad5") X(Keypad6, "Keypad6") X(Keypad7, "Keypad7")          \
  X(Keypad8, "Keypad8") X(Keypad9, "Keypad9") X(KeypadEnter, "KeypadEnter")

enum class Key {
  None = 0,
#define SKY_KEY_ENUM(e, n) e,
  SKY_KEY_LIST(SKY_KEY_ENUM)
#undef SKY_KEY_ENUM
  Count
};

constexpr int kKeyCount = static_cast<int>(Key::Count);

// The canonical name ("W", "Space", "UpArrow"); "None" for Key::None.
std::string_view KeyName(Key k);
// A key by name, case-insensitive. Besides the canonical names it accepts the
// short forms "Up", "Down", "Left", "Right", "Esc", "Enter", the digits "0".."9",
// "Shift"/"Ctrl"/"Control"/"Alt" (the left one) and "-", "=".
std::optional<Key> KeyFromName(std::string_view name);
// From an SDL scancode (SDL_Scancode as int); Key::None for keys the game ignores.
Key KeyFromScancode(int scancode);

}  // namespace sky
