#pragma once
// OpenGL 3.3 core prototypes, called straight from the system's libGL (no loader).

#ifndef GL_GLEXT_PROTOTYPES
#define GL_GLEXT_PROTOTYPES 1
#endif
#include <GL/glcorearb.h>
