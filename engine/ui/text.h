#pragma once
// Text for the UI: UTF-8 decoding, rich-text markup, font metrics of the
// shipped DejaVu Sans faces (regular and bold), and line layout. Metrics come
// from the real font files even without a window, so layout never depends on
// the renderer.
#include "engine/ui/font.h"
#include "engine/ui/rich_text.h"
#include "engine/ui/text_layout.h"
#include "engine/ui/utf8_text.h"
