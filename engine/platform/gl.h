#pragma once
// OpenGL declarations for the engine: the 3.3 core profile, used only within
// what OpenGL ES 3.0 offers so a WebGL 2 build stays possible.
#ifndef GL_GLEXT_PROTOTYPES
#define GL_GLEXT_PROTOTYPES 1
#endif
#include <GL/glcorearb.h>
