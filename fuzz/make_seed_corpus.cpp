// Writes the seeds of coded_reader_plain: containers in the clear, as they
// are before encipherment, with SeedPassword and a few kinds of names and
// contents:
//   make_seed_corpus <folder for coded_reader_plain>
// The output is committed under fuzz/corpus/; run this again after a change
// of the container layout. (coded_reader is seeded with the enciphered
// container vectors in tests/engine/vectors/, made with the same password.)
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
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <coded_reader_plain corpus>\n", argv[0]);
        return 2;
    }
    const std::string plainFolder = argv[1];
    int index = 0;
    for (const auto& sample : Samples()) {
        ++index;
        const std::string stored = EncodeStoredName(sample.fileName);
        WriteWholeFile(plainFolder + "/seed-" + std::to_string(index),
            LengthField(SeedPassword.size()) + SeedPassword + LengthField(stored.size()) + stored + sample.contents);
    }
    return 0;
}
