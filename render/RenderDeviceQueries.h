/*
 * Declares read-only queries for stencil depth, texture limits and back buffer size.
 */
#pragma once
#include <cstdint>

int rdGetStencilBits();
void rdGetMaxTextureSize(std::uint32_t* width, std::uint32_t* height);
std::uint32_t rdGetMaxSimultaneousTextures();
std::uint32_t rdGetMaxVolumeExtent();
int rdHasCubeMaps();
std::uint32_t rdGetBackBufferWidth();
std::uint32_t rdGetBackBufferHeight();
