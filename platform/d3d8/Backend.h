#pragma once
#include <string>

// Which implementation Direct3DCreate8 hands out.
enum class Direct3DBackend { OpenGL, Recording };

// The backend the setting D3D8_BACKEND names ("recording" or "opengl";
// OpenGL when unset).
Direct3DBackend ConfiguredDirect3DBackend();

// Installs a backend for the rest of the process. OpenGL fails, with the
// reason in `error`, when no EGL display or OpenGL 3.3 context can be had.
bool InstallDirect3DBackend(Direct3DBackend backend, std::string& error);
