#include "platform/d3d8/gl/GLContext.h"

#include <epoxy/gl.h>

#include <cstdio>
#include <string_view>

// The sanitizer build's leak check in a program that loads the GL driver, as
// the GL and GUI test programs do: it opens the context and draws a point
// through a shader (which wakes the driver's shader compiler), then with
// "lose" drops the only pointer to an allocation, which the check at exit must
// report; with "keep" nothing is lost and the check must report nothing.
//   d3d8_gl_leak_check lose|keep

namespace {

char* volatile g_allocation = nullptr;

GLuint CompiledShader(GLenum kind, const char* text)
{
    GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    return shader;
}

// One red point into a 1 x 1 colour buffer; true when the program linked and
// the draw raised no error.
bool DrawAPoint()
{
    GLuint colour = 0, framebuffer = 0;
    glGenRenderbuffers(1, &colour);
    glBindRenderbuffer(GL_RENDERBUFFER, colour);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, 1, 1);
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour);
    glViewport(0, 0, 1, 1);
    GLuint vertex = CompiledShader(GL_VERTEX_SHADER, "#version 330 core\n"
                                                     "void main() { gl_Position = vec4(0, 0, 0, 1); }\n");
    GLuint fragment = CompiledShader(GL_FRAGMENT_SHADER, "#version 330 core\n"
                                                         "out vec4 colour;\n"
                                                         "void main() { colour = vec4(1, 0, 0, 1); }\n");
    GLuint program = glCreateProgram();
    glAttachShader(program, vertex);
    glAttachShader(program, fragment);
    glLinkProgram(program);
    GLint linked = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    GLuint vertexArray = 0;
    glGenVertexArrays(1, &vertexArray);
    glBindVertexArray(vertexArray);
    glUseProgram(program);
    glDrawArrays(GL_POINTS, 0, 1);
    glFinish();
    const bool drawn = linked == GL_TRUE && glGetError() == GL_NO_ERROR;
    glDeleteVertexArrays(1, &vertexArray);
    glDeleteProgram(program);
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    glDeleteFramebuffers(1, &framebuffer);
    glDeleteRenderbuffers(1, &colour);
    return drawn;
}

[[gnu::noinline]] void LoseAnAllocation()
{
    g_allocation = new char[4096];
    g_allocation = nullptr;
}

} // namespace

int main(int argc, char** argv)
{
    const std::string_view mode = argc == 2 ? argv[1] : "";
    if (mode != "lose" && mode != "keep") {
        std::fprintf(stderr, "usage: %s lose|keep\n", argv[0]);
        return 2;
    }
    const GLContextStatus& context = MakeGLContextCurrent();
    if (!context.ready) {
        std::fprintf(stderr, "no GL context: %s\n", context.error.c_str());
        return 2;
    }
    if (!DrawAPoint()) {
        std::fprintf(stderr, "the point was not drawn\n");
        return 2;
    }
    if (mode == "lose")
        LoseAnAllocation();
    return 0;
}
