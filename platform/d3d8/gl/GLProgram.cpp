/*
 * Builds a GL program from two GLSL sources. Compile prints a failing shader's log and source but
 * still returns its name, so LinkProgram goes through the same attach, link and delete steps
 * either way.
 */
#include "platform/d3d8/gl/GLProgram.h"

#include <cstdio>

namespace {
GLuint Compile(GLenum kind, const std::string& source)
{
    GLuint shader = glCreateShader(kind);
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetShaderInfoLog(shader, sizeof log, nullptr, log);
        std::fprintf(stderr, "shader does not compile: %s\n%s\n", log, text);
    }
    return shader;
}
}

GLuint LinkProgram(const std::string& vertexSource, const std::string& fragmentSource)
{
    GLuint program = glCreateProgram();
    GLuint vs = Compile(GL_VERTEX_SHADER, vertexSource);
    GLuint fs = Compile(GL_FRAGMENT_SHADER, fragmentSource);
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    // A shader deleted while attached is only flagged; it goes when the program does.
    glDeleteShader(vs);
    glDeleteShader(fs);
    return program;
}
