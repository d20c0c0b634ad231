/*
 * Checks how shader source strings become device shaders by comparing the calls that the recording
 * backend logs. A leading @ marks inline text, while other strings are taken as file paths. Either
 * way the text is assembled, and its version token shows up in the logged create call. Bad input
 * must give -1 before the device is called. The derived fixture opens a windowed device first. The
 * last two tests use the base fixture, since one picks its own processing types and the other
 * needs to run without a device.
 */
#include "render/RenderDeviceShaders.h"
#include "testing/RenderDeviceFixture.h"

#include <filesystem>
#include <string>
#include <vector>

namespace {
const DWORD kDeclaration[] = {0x20000000, 0xFFFFFFFF}; // stream 0, end

class RenderDeviceShadersTest : public RenderDeviceTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(OpenWindowed());
        Log().Clear();
    }

    bool FolderIsEmpty() const { return std::filesystem::is_empty(dir.Path()); }
};

TEST_F(RenderDeviceShadersTest, InlineTextIsAssembledWithoutTouchingTheDisk)
{
    EXPECT_GE(rdCreatePixelShader("@ps.1.1\ntex t0\nmov r0, t0\n"), 0);
    EXPECT_GE(rdCreateVertexShader("@vs.1.1\nmov oPos, v0\n", kDeclaration), 0);
    EXPECT_EQ(Log().Lines({"CreatePixelShader", "CreateVertexShader"}),
              (std::vector<std::string>{"CreatePixelShader(0xFFFF0101) = 0x3",
                                        "CreateVertexShader(declaration, 0xFFFE0101, 0x0) = 0x5"}));
    EXPECT_TRUE(FolderIsEmpty());
}

TEST_F(RenderDeviceShadersTest, AFileSourceIsReadAndAssembled)
{
    std::filesystem::create_directory("Shaders");
    // The version is found past the leading comment line, so ps.1.4 becomes 0xFFFF0104. The paths
    // requested below use backslashes and the first differs in case, yet both must reach these
    // files.
    WriteFileBytes("Shaders/glow.psh", "; glow\nps.1.4\ntexld r0, t0\n");
    WriteFileBytes("Shaders/wave.vsh", "vs.1.0\n");
    EXPECT_GE(rdCreatePixelShader(".\\shaders\\GLOW.psh"), 0);
    EXPECT_GE(rdCreateVertexShader("Shaders\\wave.vsh", kDeclaration), 0);
    EXPECT_EQ(Log().Lines({"CreatePixelShader", "CreateVertexShader"}),
              (std::vector<std::string>{"CreatePixelShader(0xFFFF0104) = 0x3",
                                        "CreateVertexShader(declaration, 0xFFFE0100, 0x0) = 0x5"}));
}

TEST_F(RenderDeviceShadersTest, MissingFilesBadTextAndRefusalsGiveMinusOne)
{
    EXPECT_EQ(rdCreatePixelShader("missing.psh"), -1);
    EXPECT_EQ(rdCreateVertexShader("missing.vsh", kDeclaration), -1);
    // Text without a version line fails, and so does version 3.0. A null pixel source is refused
    // too, unlike a null vertex source, which selects the fixed pipeline.
    EXPECT_EQ(rdCreatePixelShader("@mov r0, t0"), -1);
    EXPECT_EQ(rdCreateVertexShader("@vs.3.0", kDeclaration), -1);
    EXPECT_EQ(rdCreatePixelShader(nullptr), -1);
    EXPECT_EQ(Log().Count("CreatePixelShader") + Log().Count("CreateVertexShader"), 0u);

    backend.FailNext("CreatePixelShader", D3DERR_INVALIDCALL);
    EXPECT_EQ(rdCreatePixelShader("@ps.1.1"), -1);
    backend.FailNext("CreateVertexShader", D3DERR_OUTOFVIDEOMEMORY);
    EXPECT_EQ(rdCreateVertexShader("@vs.1.1", kDeclaration), -1);
    EXPECT_EQ(ErrorLog(), "") << "the layer logs nothing";
    EXPECT_TRUE(FolderIsEmpty());
}

TEST_F(RenderDeviceShadersTest, NoSourceIsTheFixedPipelineWithTheDeclaration)
{
    EXPECT_GE(rdCreateVertexShader(nullptr, kDeclaration), 0);
    EXPECT_EQ(Log().Lines({"CreateVertexShader"}),
              (std::vector<std::string>{"CreateVertexShader(declaration, null, 0x0) = 0x3"}));
}

TEST_F(RenderDeviceTest, VertexShadersOfSoftwareAndMixedDevicesUseSoftwareProcessing)
{
    struct Case {
        DWORD processing;
        const char* usage;
    };
    for (Case c : {Case{D3DCREATE_HARDWARE_VERTEXPROCESSING, "0x0"}, Case{D3DCREATE_SOFTWARE_VERTEXPROCESSING, "0x10"},
                   Case{D3DCREATE_MIXED_VERTEXPROCESSING, "0x10"}}) {
        ASSERT_TRUE(OpenWindowed(24, 8, c.processing)) << Log().Text();
        Log().Clear();
        rdCreateVertexShader(nullptr, kDeclaration);
        rdCreateVertexShader("@vs.1.1", kDeclaration);
        const auto made = Log().Find("CreateVertexShader");
        ASSERT_EQ(made.size(), 2u);
        // 0x10 is D3DUSAGE_SOFTWAREPROCESSING, expected both with and without shader code.
        for (const CallRecord* r : made)
            EXPECT_EQ(r->args[2], c.usage) << c.processing;
        // The next round needs a device of another processing type, so the device and the layer's
        // state both start afresh.
        rdShutdown();
        g_renderDevice = RenderDeviceState{};
    }
}

TEST_F(RenderDeviceTest, ShadersNeedADevice)
{
    EXPECT_EQ(rdCreatePixelShader("@ps.1.1"), -1);
    EXPECT_EQ(rdCreateVertexShader(nullptr, kDeclaration), -1);
}
}
