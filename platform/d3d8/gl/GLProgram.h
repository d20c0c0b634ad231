#pragma once
#include <epoxy/gl.h>

#include <string>

// A program linked from GLSL sources; what does not compile is reported on
// stderr (the program then draws nothing).
GLuint LinkProgram(const std::string& vertexSource, const std::string& fragmentSource);
