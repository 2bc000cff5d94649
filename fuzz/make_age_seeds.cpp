// Writes the seeds of age_reader: age files sealed with AgePassphrase at the
// smallest work factor, of a few sizes around the 64 KiB chunk, binary and
// armored:
//   make_age_seeds <folder for age_reader>
// The output is committed under fuzz/corpus/age_reader/.
#include "age_builder.h"
#include "container_run.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <age_reader corpus>\n", argv[0]);
        return 2;
    }
    const std::string folder = argv[1];
    struct Seed {
        const char* name;
        std::size_t size;
        bool armored;
    };
    const Seed seeds[] = {
        {"empty", 0, false}, {"short", 37, false}, {"two-chunks", 64 * 1024 + 3, false}, {"armored", 200, true}};
    for (const Seed& seed : seeds) {
        AgeParts parts;
        parts.passphrase = AgePassphrase;
        parts.workFactor = 1;
        for (std::size_t i = 0; i < seed.size; ++i)
            parts.plain += static_cast<char>(i * 37 + (i >> 8));
        const std::string file = BuildAgeFile(parts);
        WriteWholeFile(folder + "/" + seed.name, seed.armored ? ArmorOf(file) : file);
    }
    return 0;
}
