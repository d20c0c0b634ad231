/*
 * Turns call arguments and results into the short texts kept in the call log. Overloads pick the
 * form by type: numbers as digits, handles as stable names from MssCalls, and pointers as a word,
 * so that addresses, which differ between runs, stay out of the log.
 */
#include "platform/mss/MssCallFormat.h"

#include "platform/win32/TextNumbers.h"

namespace {

// The first sight of a handle assigns its number, so the order in which arguments are formatted
// decides the names.
std::string Handle(std::string_view kind, const void* handle)
{
    return MssCalls().HandleName(kind, reinterpret_cast<std::uintptr_t>(handle));
}

std::string OutArg(const void* out)
{
    return out ? "out" : "null";
}

} // namespace

std::string MssArg(S32 value)
{
    return std::to_string(value);
}

std::string MssArg(U32 value)
{
    return std::to_string(value);
}

std::string MssArg(F32 value)
{
    // For example, 0.55118 becomes 0.5512.
    return GeneralText(value, 4);
}

std::string MssArg(HDIGDRIVER driver)
{
    return Handle("driver", driver);
}

std::string MssArg(HSAMPLE sample)
{
    return Handle("sample", sample);
}

std::string MssArg(HSTREAM stream)
{
    return Handle("stream", stream);
}

std::string MssArg(H3DPOBJECT object)
{
    return Handle("object", object);
}

std::string MssArg(const char* text)
{
    // The null test must come first, as a std::string cannot be built from a null pointer.
    return text ? "\"" + std::string(text) + "\"" : "null";
}

std::string MssArg(const void* data)
{
    return data ? "image" : "null";
}

std::string MssArg(std::span<const std::uint8_t> image)
{
    return std::to_string(image.size()) + " bytes";
}

std::string MssArg(S32* out)
{
    return OutArg(out);
}

std::string MssArg(F32* out)
{
    return OutArg(out);
}

std::string MssArg(void** out)
{
    return OutArg(out);
}

std::string MssArg(HDIGDRIVER* out)
{
    return OutArg(out);
}

std::string MssArg(const WAVEFORMATEX* format)
{
    if (!format)
        return "null";
    // 16-bit stereo PCM at 22050 Hz gives {1,2,22050,16}.
    return "{" + std::to_string(format->wFormatTag) + "," + std::to_string(format->nChannels) + ","
        + std::to_string(format->nSamplesPerSec) + "," + std::to_string(format->wBitsPerSample) + "}";
}
