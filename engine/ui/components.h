#pragma once
// The UI's building blocks: components on ordinary scene objects, so game code
// finds, shows, hides and tweens them like any other object. A Canvas on a
// root object makes a layer; objects below it with a RectTransform are placed
// inside their parent's rectangle; Image and Label draw; CanvasGroup fades and
// blocks; the layout components arrange children.
//
// Coordinates: screen positions are window pixels, origin bottom left, y up.
// Sizes inside a canvas are canvas units; the canvas scaler maps them to
// pixels (a HUD built for its reference resolution looks the same on any
// screen). World-space canvases are placed at their object's world position,
// face the camera and use world units × the object's scale per canvas unit.
#include "engine/ui/canvas.h"
#include "engine/ui/geometry.h"
#include "engine/ui/image.h"
#include "engine/ui/label.h"
#include "engine/ui/layout_groups.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_behaviour.h"
