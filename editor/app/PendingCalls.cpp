// Calls whose bodies come with their windows and writers; until then they do nothing.
#include "editor/app/EditorCore.h"

void EditorCore::SaveChangedTextures() {}

void EditorCore::GenerateThumbnail(int) {}
