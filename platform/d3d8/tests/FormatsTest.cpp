#include "platform/d3d8/Formats.h"

#include <gtest/gtest.h>

TEST(Formats, FvfSizeOfEveryVertexFormatTheRendererStreams)
{
    struct Case {
        DWORD fvf;
        UINT bytes;
    } cases[] = {
        {0x42, 16},      {0x102, 20},     {0x142, 24},     {0x202, 28},     {0x104, 24},
        {0x144, 28},     {0x44, 20},      {0x10102, 24},   {0x10202, 32},   {0x10302, 40},
        {0x110302, 44},  {0x10402, 48},   {0x10142, 28},
        // Position kinds, normal, point size, specular and the other size codes.
        {D3DFVF_XYZB5 | D3DFVF_NORMAL | D3DFVF_PSIZE | D3DFVF_SPECULAR, 32 + 12 + 4 + 4},
        {D3DFVF_XYZ | D3DFVF_TEX2 | D3DFVF_TEXCOORDSIZE1(0) | D3DFVF_TEXCOORDSIZE4(1), 12 + 4 + 16},
        {D3DFVF_XYZB1, 16},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FvfVertexSize(c.fvf), c.bytes) << std::hex << c.fvf;
}

TEST(Formats, RowBytesFollowPixelSizeAndBlocks)
{
    EXPECT_EQ(FormatRowBytes(D3DFMT_R8G8B8, 5), 15u);
    EXPECT_EQ(FormatRowBytes(D3DFMT_R5G6B5, 5), 10u);
    EXPECT_EQ(FormatRowBytes(D3DFMT_DXT1, 5), 16u); // two 8-byte blocks
    EXPECT_EQ(FormatRows(D3DFMT_DXT5, 5), 2u);
    EXPECT_EQ(DescribeFormat(D3DFMT_D24S8).stencilBits, 8u);
    EXPECT_FALSE(IsDepthFormat(D3DFMT_X8R8G8B8));
    EXPECT_EQ(FormatName(D3DFMT_V16U16), "D3DFMT_V16U16");
    EXPECT_EQ(FormatName(static_cast<D3DFORMAT>(999)), "999");
}
