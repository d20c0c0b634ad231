#pragma once
#include <cstdint>
#include <string>
#include <string_view>

class AnimationManager;
class CBitmap;
class CSettingsDlg;
class ImageRef;
class KeyframeAnimation;
class Material;
class Mesh;
struct MaterialRecord;
struct SceneObject;
struct Vector3;

// Work modes.
enum : std::int32_t {
    kWorkModeMeshes = 1,
    kWorkModeParticles = 2,
    kWorkModeAnimations = 3,
};

// Shows or hides the bars a work mode has: the mesh-mode toolbar in the
// Meshes mode only.
void ShowWorkModeBars(std::int32_t mode);

// The editor's one central object: folder settings and start-up flags, the
// loaded mesh and its animated object, the work mode, the undo counters and
// the animation preview state. Fields in their documented order.
class EditorCore {
public:
    EditorCore();
    virtual ~EditorCore();
    EditorCore(const EditorCore&) = delete;
    EditorCore& operator=(const EditorCore&) = delete;

    // Settings and paths.
    void ReadSettings(CSettingsDlg* dialog);
    std::string MakeRelativePath(std::string_view path, std::string_view folder) const;
    std::string MakeTextureRelative(std::string_view path) const;
    std::string MakeParticleRelative(std::string_view path) const;
    std::string MakeSoundRelative(std::string_view path) const;
    std::string GetTextureFilePath(std::string_view name) const;
    std::string GetParticleFilePath(std::string_view name) const;
    static bool IsFileReadOnly(const char* path);
    static void SetFileReadOnly(const char* path, bool on);

    // Scene records.
    void SelectCurrentObject();
    // Marks the loaded mesh changed; without a mesh nothing changes.
    void MarkMeshChanged();
    // In every counted row; a row being built is counted before its
    // material record is filled.
    void ReplaceMaterial(Material* oldMaterial, Material* newMaterial);
    void SetMeshObjectFlags(int meshObjectIndex, std::uint32_t flags);
    void SortObjectsByName();
    // <0, 0 or >0: a strict weak order, ties broken by mesh object index.
    static int CompareObjectsByKey(const SceneObject& a, const SceneObject& b);
    void MarkMappedProjections();
    void AddMaterialHeaderRow(int object, int row);
    static int ScaleToInteger(float value, int n);

    // UV projections.
    // The projection's UV extent in texels of the current texture (128 x 128
    // without one) and its smallest u and v; unmapped corners do not count.
    void MeasureProjectionUv(int object, int projection, int* pixelWidth, int* pixelHeight, float* minU,
                             float* minV) const;
    // Normal and up of a plane that the triangles face; returns 0.
    int DetectVectors(int object, const std::uint16_t* triangles, int triangleCount, float normal[3],
                      float up[3]) const;
    // Projects the projection's vertices onto the plane of normal and up;
    // scale holds the u and v scale (in) and the x and y extent (out). Mode
    // 0 measures only, mode 1 also writes the UVs. Returns 0.
    int Project(int object, int projection, const float normal[3], const float up[3], float scale[4], int mode);
    // New UVs from the plane, keeping the projection's size in texels and its place.
    void RemapProjection(int object, int projection, const float normal[3], const float up[3]);
    // Every selected projection of the shown objects, in one undo step.
    void RemapSelected(Vector3 normal, Vector3 up);
    // The same, each with the vectors its triangles face.
    void RemapAutomatic();
    // The texel density of the one selected projection; asks before remapping one without vectors.
    void DetectPixelsPerMeter();
    // Gives every selected projection the stored texel density.
    void ApplyPixelsPerMeter();

    // Materials.
    // Reads the shader function definitions from the start folder; false
    // when the file yields no section.
    bool LoadShaderFunctions();
    // Fills the record from the runtime material just loaded for its file.
    // A restored backup loads that material again: the old one is deleted
    // and replaced in the mesh cache and the counted scene rows. Returns the
    // material the record was filled from, which the caller uses from then on.
    Material* LoadMaterialRecord(MaterialRecord& record, Material* material);
    // The texture's name as a TextureEntry holds it; empty for -1 or a nameless slot.
    std::string GetTextureName(std::int32_t textureHandle) const;
    // Writes the record (null: the current material) to the file (null: its
    // own runtime material's file, which is then compared and reloaded).
    // True when its own file had been changed outside the editor: the
    // material was reloaded from it instead (the caller shows it again).
    bool WriteMaterialFile(MaterialRecord* record, const char* fileName);
    // The current object's material read again from its file, record and
    // backup included; false without a runtime material.
    bool ReloadCurrentMaterial();
    // The default material for a texture; a null diffuse name gives "common\default_bump".
    static void WriteDefaultMaterial(const char* fileName, const char* diffuseName);

    // Material lifecycle.
    // Writes every record, then copies each material file over its backup;
    // read-only files are refused, once per object. False, with the
    // materials still changed, when a file or a backup was not written or a
    // refused file differs from its backup (its edits stay unsaved).
    bool SaveMaterials();
    // Releases the mesh: a shown browse window (ended as Cancel ends it), the
    // animation, the deformed vertices, the material records with their
    // images (backups put back), the scene records, the attachment points,
    // the caches and the loaded clips.
    void ReleaseMesh();
    // The backups of the release alone, for the destructor at exit.
    void PutBackMaterialBackups();
    // Sets the mesh folder from the path (when given); with "one directory",
    // default materials for the folder's textures that have none.
    void ScanMaterialDirectory(const char* meshPath);

    // Texture images of material records.
    // Refreshes the images of the entries marked 0x80 from their texture files.
    bool CheckMaterialTextures(MaterialRecord& record, Material* material);
    // The image of the first entry that uses the texture; with clear set,
    // every such entry loses its image and the result is none.
    ImageRef FindTextureReference(std::int32_t textureHandle, bool clear);
    // Drops the record's images and every other reference to them.
    void ReleaseMaterialImages(MaterialRecord& record);

    // Work modes.
    void SetWorkMode(std::int32_t mode);

    // In the Meshes mode the current material's auto-clipboard flag (false
    // without one), otherwise the editor core's own.
    bool IsAutoClipboard() const;
    // Toggles that flag; in the Meshes mode nothing without a current material.
    void ToggleAutoClipboard();

    // Clipboard pictures and the test texture.
    // The picture into the current texture's colours, or into its alpha by
    // the texture window's clipboard mode; one of another size changes nothing.
    void PasteBitmapIntoTexture(const CBitmap& picture, bool hasColourTable);
    // Shows a test picture in the current material's diffuse map, or puts
    // back exactly what it replaced.
    void ToggleTestTexture();
    // Forgets what the test texture replaced (its mesh is released).
    void DropTestTexture();

    // Opening and saving a mesh.
    bool OpenFile(const char* path);
    // True when the mesh has at least one object and its scene was built.
    bool LoadMesh(const char* path);
    // Writes the current level to the path, or to the mesh's own file when
    // null; false when nothing was written.
    bool SaveMesh(const char* path);
    static void CreateMissingDirectories(const char* path);

    // Attaches the clip at the path to the mesh when every mesh object has
    // exactly one clip object of its name; says so and attaches none otherwise.
    // A damaged file is refused with the reader's message and changes nothing.
    // Sets animationLoaded; true when the clip is attached.
    bool AttachAnimation(const char* path);

    // Picture output: the changed textures into their files (true when every
    // one was written; the others stay changed); the current texture's UV
    // wires and the preview's thumbnail to a file (0) or to the clipboard (1).
    bool SaveChangedTextures();
    void SaveUvLines(int toClipboard);
    void GenerateThumbnail(int toClipboard);

    // Particle systems of the attachment rows; a row outside the table does nothing.
    // False when the row's file was not written.
    bool SaveParticleSystem(int row);
    void SaveCurrentParticleSystem();
    // False, with an error box, when the row's file is damaged: the row keeps
    // the emitters it had.
    bool LoadParticleSystem(int row);
    // A null or empty name leaves the row without a system.
    void SetObjectParticleSystem(int row, const char* name);

    std::string lastMeshFolder;
    char meshPath[260] = {};
    char templateFolder[260] = {};
    std::uint32_t autoFocus = 1;
    std::uint32_t autoClipboard = 1;
    Mesh* mesh = nullptr;
    AnimationManager* animationManager = nullptr;
    std::uint8_t texturesChanged = 0;
    std::uint8_t materialsChanged = 0;
    std::int32_t shaderFunctionCount = 0;
    std::int32_t shaderEnumCount = 0;
    std::uint32_t flipMaxDir = 0;
    float pixelsPerMetreU = 1.0f;
    float pixelsPerMetreV = 1.0f;
    std::uint8_t meshChanged = 0;
    std::int32_t undoCounter = 0;
    std::int32_t undoTop = 0;
    // Undo goes no lower: snapshots of older steps may belong to a dropped branch.
    std::int32_t undoFloor = 0;
    std::int32_t workMode = kWorkModeMeshes;
    std::string soundsFolder;
    std::string textureFolder;
    std::string particleTextureFolder;
    std::string particleFolder;
    std::string materialFolder;
    std::string gameFolder;
    std::string brushesFolder;
    std::string brushThumbnailText;
    std::uint32_t animationLoaded = 0;
    std::uint32_t noSaveMesh = 0;
    std::uint32_t autoOpenFile = 0;
    std::uint32_t oneDirectory = 0;
    std::string meshFolder;
    float animationTime = 0;
    float animationLength = 0;
    float animationStart = 0;
    std::uint32_t meshReady = 0;
    std::uint32_t proceduralMaterialPresent = 0;
    std::uint32_t testTextureShown = 0;
    KeyframeAnimation* animationClip = nullptr;
    std::int32_t currentLevelOfDetail = 0;
};

// The one editor core of the program.
extern EditorCore g_editorCore;

// The material of a .mtl path for the mesh loader and the animated object:
// brush materials come from below the material folder, a missing file gets a
// default material first. Installed when the editor core is made.
Material* LoadEditorMaterialForTexture(const char* path);
