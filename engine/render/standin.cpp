#include "engine/render/render.h"
