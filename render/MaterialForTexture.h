#pragma once

class Material;

// The editor's way from a material file path to its run-time material; the
// editor installs it at start-up. Never returns null.
using MaterialForTextureHook = Material* (*)(const char* path);
void SetMaterialForTextureHook(MaterialForTextureHook hook);

// The material for a path through the installed hook; without one, the
// material cache's material of that path.
Material* LoadMaterialForTexture(const char* path);
