/*
 * Feeds shader text to D3DXAssembleShader and checks the result code, the tokens and the error
 * text. The Assemble helper copies both output buffers into a plain struct and releases them, so
 * the table-driven tests compare values and own nothing. One table lists texts that succeed, the
 * other texts that fail with a given message; the remaining tests cover the length argument and
 * null pointers.
 */
#include "platform/d3d8/d3dx/D3DXShader.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {
struct Assembled {
    HRESULT result = D3D_OK;
    std::vector<DWORD> tokens;
    std::string errors;
    // These flags tell a buffer that was not returned from one that was returned empty.
    bool hasCompiled = false;
    bool hasErrors = false;
};

Assembled Assemble(const std::string& text, UINT length)
{
    Assembled a;
    // A non-null marker: the function must overwrite it with null.
    ID3DXBuffer* constants = reinterpret_cast<ID3DXBuffer*>(1);
    ID3DXBuffer* compiled = nullptr;
    ID3DXBuffer* errors = nullptr;
    a.result = D3DXAssembleShader(text.data(), length, 0, &constants, &compiled, &errors);
    EXPECT_EQ(constants, nullptr);
    if (compiled) {
        a.hasCompiled = true;
        a.tokens.resize(compiled->GetBufferSize() / sizeof(DWORD));
        std::memcpy(a.tokens.data(), compiled->GetBufferPointer(), a.tokens.size() * sizeof(DWORD));
        compiled->Release();
    }
    if (errors) {
        a.hasErrors = true;
        const char* p = static_cast<const char*>(errors->GetBufferPointer());
        // The bounded length keeps the read inside the buffer even without a terminator; the size
        // check below then demands exactly one NUL at the end.
        a.errors.assign(p, strnlen(p, errors->GetBufferSize()));
        EXPECT_EQ(a.errors.size() + 1, errors->GetBufferSize()) << "error text is NUL-terminated";
        errors->Release();
    }
    return a;
}

// Passes the exact text length, so the terminating NUL is not counted.
Assembled Assemble(const std::string& text)
{
    return Assemble(text, static_cast<UINT>(text.size()));
}

struct VersionCase {
    const char* text;
    DWORD version;
};

class ShaderVersion : public ::testing::TestWithParam<VersionCase> {};

TEST_P(ShaderVersion, GivesTheVersionTokenThenTheEndToken)
{
    Assembled a = Assemble(GetParam().text);
    ASSERT_EQ(a.result, D3D_OK) << a.errors;
    // Exactly two tokens are expected, also for the case whose text goes on with dp4 and mov:
    // those instructions add none.
    EXPECT_EQ(a.tokens, (std::vector<DWORD>{GetParam().version, 0x0000FFFF}));
    EXPECT_FALSE(a.hasErrors);
}

// The high word is 0xFFFE for vertex and 0xFFFF for pixel shaders, followed by one byte each for
// major and minor version: ps.1.4 gives 0xFFFF0104. Blanks and both comment styles may come before
// the version, and a comment may follow it directly.
INSTANTIATE_TEST_SUITE_P(D3DXAssembleShader, ShaderVersion,
                         ::testing::Values(VersionCase{"vs.1.0", 0xFFFE0100}, VersionCase{"vs.1.1\n", 0xFFFE0101},
                                           VersionCase{"ps.1.0", 0xFFFF0100}, VersionCase{"ps.1.1", 0xFFFF0101},
                                           VersionCase{"ps.1.3", 0xFFFF0103}, VersionCase{"ps.1.4", 0xFFFF0104},
                                           VersionCase{"vs.1.1\ndp4 oPos.x, v0, c0\nmov oD0, v5\n", 0xFFFE0101},
                                           VersionCase{"  ; comment\n// another\r\n\tps.1.1 ; trailing", 0xFFFF0101},
                                           VersionCase{"ps.1.2//comment", 0xFFFF0102}));

struct ErrorCase {
    const char* text;
    const char* messagePart;
};

class ShaderError : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(ShaderError, FailsWithAMessageAndNoTokens)
{
    Assembled a = Assemble(GetParam().text);
    EXPECT_EQ(a.result, E_FAIL);
    EXPECT_FALSE(a.hasCompiled);
    ASSERT_TRUE(a.hasErrors);
    EXPECT_NE(a.errors.find(GetParam().messagePart), std::string::npos) << a.errors;
}

INSTANTIATE_TEST_SUITE_P(D3DXAssembleShader, ShaderError,
                         ::testing::Values(ErrorCase{"", "(1): error: no version"},
                                           ErrorCase{"; only a comment\n", "(2): error: no version"},
                                           ErrorCase{"mov r0, v0", "(1): error: 'mov'"},
                                           ErrorCase{"\n\nvs.2.0", "(3): error: 'vs.2.0'"},
                                           ErrorCase{"vs.1.2", "'vs.1.2'"}, ErrorCase{"ps.1.5", "'ps.1.5'"},
                                           ErrorCase{"vs.1", "'vs.1'"}, ErrorCase{"vs.1.1x", "'vs.1.1x'"},
                                           ErrorCase{"xs.1.1", "'xs.1.1'"}));

TEST(D3DXAssembleShader, ReadsOnlyTheGivenLengthAndStopsAtANul)
{
    EXPECT_EQ(Assemble("vs.1.1garbage", 6).result, D3D_OK);
    // The explicit 9 keeps the NUL and the "zz" after it in the string; without it the string
    // would end at the NUL and the case would test nothing new.
    EXPECT_EQ(Assemble(std::string("ps.1.1\0zz", 9)).result, D3D_OK);
    // Four characters leave "ps.1", which has no minor version.
    EXPECT_EQ(Assemble("ps.1.1", 4).result, E_FAIL);
}

TEST(D3DXAssembleShader, OptionalOutputsMayBeNull)
{
    const char text[] = "bad";
    EXPECT_EQ(D3DXAssembleShader(text, 3, 0, nullptr, nullptr, nullptr), E_FAIL);
    ID3DXBuffer* compiled = nullptr;
    EXPECT_EQ(D3DXAssembleShader("ps.1.1", 6, 0, nullptr, &compiled, nullptr), D3D_OK);
    ASSERT_NE(compiled, nullptr);
    // Two tokens of four bytes.
    EXPECT_EQ(compiled->GetBufferSize(), 8u);
    compiled->Release();
    // The pointer still holds the old address here, so the null check shows that a refused call
    // also clears the output.
    EXPECT_EQ(D3DXAssembleShader(nullptr, 6, 0, nullptr, &compiled, nullptr), D3DERR_INVALIDCALL);
    EXPECT_EQ(compiled, nullptr);
}
}
