#include "engine/input/input.h"
