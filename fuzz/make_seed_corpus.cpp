// Writes the seed containers of the two container fuzzers:
//   make_seed_corpus <folder for coded_reader> <folder for coded_reader_plain>
// coded_reader gets real containers, made by encrypting small files through
// ProcessFile with SeedPassword; coded_reader_plain gets the same kind of
// containers before encipherment. The output is committed under
// fuzz/corpus/; run this again after a change of the container layout.
#include "container_run.h"
#include "cp1251.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace {

struct Sample {
    std::string fileName; // UTF-8, as on disk
    std::string contents;
};

std::vector<Sample> Samples()
{
    std::string allBytes;
    for (int b = 0; b < 256; ++b)
        allBytes += static_cast<char>(b);
    return {
        {"Отчёт.txt", "quarterly figures\n"},
        {"empty", ""},
        {"smile \xF0\x9F\x98\x80.txt", std::string(300, 'x')},
        {"raw-\xFF\xFE.bin", allBytes},
        {".profile", "export A=1\n"},
    };
}

std::string LengthField(std::size_t length)
{
    std::string field(4, '\0');
    for (int i = 0; i < 4; ++i)
        field[static_cast<std::size_t>(i)] = static_cast<char>(length >> (8 * i));
    return field;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <coded_reader corpus> <coded_reader_plain corpus>\n", argv[0]);
        return 2;
    }
    const std::string codedFolder = argv[1];
    const std::string plainFolder = argv[2];
    FuzzFolder sources;
    int index = 0;
    for (const auto& sample : Samples()) {
        ++index;
        const std::string source = sources / sample.fileName;
        WriteWholeFile(source, sample.contents);

        const std::string container = codedFolder + "/seed-" + std::to_string(index) + ".coded";
        Password = SeedPassword;
        DecryptMode = false;
        FoldPassword(Password);
        FuzzWindow window(container);
        ProcessFile(window, source);
        if (window.result != Texts::Done) {
            std::fprintf(stderr, "encrypting %s failed\n", sample.fileName.c_str());
            return 1;
        }

        const std::string stored = EncodeStoredName(sample.fileName);
        WriteWholeFile(plainFolder + "/seed-" + std::to_string(index),
            LengthField(SeedPassword.size()) + SeedPassword + LengthField(stored.size()) + stored + sample.contents);
    }
    return 0;
}
