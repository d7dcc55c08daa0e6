#pragma once
// Everything game code needs from the UI module.
#include "engine/ui/components.h"
#include "engine/ui/geometry.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_system.h"
#include "engine/ui/widgets.h"
