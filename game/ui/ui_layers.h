#pragma once
// Every screen canvas's sorting order, lowest drawn first (and under the
// pointer last). A subsystem that adds a screen picks its row here instead of
// a number of its own; world-space canvases (signs, boards, name tags) are
// depth-tested with the scene and take no order.
namespace game::ui_layers {

// The UI layer objects of a canvas live on.
inline constexpr int kLayer = 5;

inline constexpr int kControls = -10;     // joystick, jump button, look area, zoom slider
inline constexpr int kHud = 10;           // "GameCanvas": counters, HUD buttons, pop-ups
inline constexpr int kSettings = 20;      // the settings panel
inline constexpr int kShop = 100;         // shops, lists, the luck wheel: full-screen panels
inline constexpr int kQuestion = 200;     // yes/no questions over the game (keep height, offers)
inline constexpr int kReveal = 250;       // a pet's reveal, over the shop that bought it
inline constexpr int kTutorial = 300;     // tutorial instructions and hints
inline constexpr int kNotice = 400;       // small non-blocking notices (saving failed...)
inline constexpr int kConfirm = 500;      // "Are you sure?" confirmations over any panel
inline constexpr int kAdOverlay = 31000;  // the advertisement service's error notice
inline constexpr int kAdScreen = 32000;   // the stand-in advertisement itself

}  // namespace game::ui_layers
