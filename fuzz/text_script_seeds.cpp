// Writes the seed scripts of fuzz_text_script into the folder argv[1].
#include "testing/TempDir.h"

#include <filesystem>
#include <string>

int main(int argc, char** argv)
{
    if (argc < 2)
        return 1;
    const std::filesystem::path folder = argv[1];
    // The first has a section with braces and one without; the second has quoted commas and equals
    // signs and a line after the closing brace; the third leaves its brace open and has a value of
    // semicolons only.
    const char* seeds[] = {
        ("#Basic Material Properties\r\n{\r\n\tAMBIENT_INTENSITY = 0.50;\r\n\tSELF_ILLUMINATION = 10, 20, 30;\r\n}\r\n"
         "#Procedural Shader\r\n"),
        "#Colors\nColor = (255, 128, 0);\nName = \"a, b\", 'c=d';\nFlag = Yes\n}\nafter = 1\n",
        "// comment\n#A\n{\nweight = 0.25, Bone01\n#B\nKey = ;;\n",
    };
    int n = 0;
    for (const char* seed : seeds)
        WriteFileBytes(folder / ("seed" + std::to_string(n++) + ".txt"), seed);
    return 0;
}
