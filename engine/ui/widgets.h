#pragma once
// Interactive widgets. Each takes the pointer events the UI system routes to
// its object (see ui_system.h) and may be driven from code as well.
#include "engine/ui/button.h"
#include "engine/ui/components.h"
#include "engine/ui/input_field.h"
#include "engine/ui/interaction.h"
#include "engine/ui/joystick.h"
#include "engine/ui/pointer_event_relay.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/slider.h"
