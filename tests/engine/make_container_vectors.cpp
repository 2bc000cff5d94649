// Writes the container vectors in tests/engine/vectors/: for each, NAME.coded
// and NAME.expect, which says what decrypting it with the given password
// must do. The containers are laid out here, field by field, from the
// keystream alone; the expectations are written by hand in the table below
// or computed from the contents put in, never by the engine's own reader or
// writer, which the vector test checks.
//   make_container_vectors <folder>           writes the set
//   make_container_vectors --check <folder>   fails unless the folder holds
//                                             exactly this set, byte for byte
#include "container_layout.h"
#include "sha256.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace {

// "ключ-42" in windows-1251, the password of the fuzzers' seeds, so that
// these containers get past the password check when they seed a fuzzer.
const std::string Key = "\xEA\xEB\xFE\xF7-42";
// A password a test can type through any keyboard layer, for the Windows
// installer's round trip through the window (scripts/test-windows.sh).
const std::string AsciiKey = "Secret-42";

enum class Damage { None, PasswordLength, NameLength, CutInPasswordField, CutInName, CutInContents };

struct Vector {
    const char* name;
    const char* about;
    std::string writtenWith; // the password in the container
    std::string storedName;  // the name field's bytes
    std::size_t size;        // of the contents
    Damage damage;
    const char* outcome;               // for a decryption with `password`
    std::string offered;               // the name the save dialog offers, UTF-8
    std::string offeredOnWindows = {}; // where Windows cannot create `offered`
    std::string password = Key;        // the one the decryption is given
};

const std::vector<Vector>& Vectors()
{
    static const std::vector<Vector> vectors = {
        {"empty", "no contents at all", Key, "empty.txt", 0, Damage::None, "done", "empty.txt"},
        {"one-byte", "a single byte", Key, "a", 1, Damage::None, "done", "a"},
        {"cyrillic-name", "a name in windows-1251", Key, "\xCE\xF2\xF7\xB8\xF2.doc", 1000, Damage::None, "done",
            "Отчёт.doc"},
        {"block-and-one", "one block and one byte more", Key, "data.bin", 102401, Damage::None, "done", "data.bin"},
        {"escaped-name", "characters windows-1251 lacks, escaped", Key, "smile &#x1F600; &#x65E5;.txt", 300,
            Damage::None, "done", "smile 😀 日.txt"},
        {"raw-byte-name", "a name that was not UTF-8 on disk", Key, "caf&#xDCE9;.txt", 10, Damage::None, "done",
            "caf\xE9.txt", "caf_.txt"},
        {"path-in-name", "folders in the stored name are dropped", Key, "..\\..\\evil.txt", 10, Damage::None, "done",
            "evil.txt"},
        {"control-in-name", "controls and a right-to-left override dropped", Key, "a\rb\x01&#x202E;txt.exe", 10,
            Damage::None, "done", "abtxt.exe"},
        {"overlong-name", "a name longer than a file system takes", Key, std::string(300, 'n') + ".txt", 10,
            Damage::None, "done", std::string(251, 'n') + ".txt"},
        {"unusable-name", "nothing usable: the container's own name", Key, "..", 10, Damage::None, "done",
            "unusable-name"},
        {"wrong-password", "written with another password", "\xEA\xEB\xFE\xF7-43", "x.txt", 100, Damage::None,
            "wrong-password", ""},
        {"password-length-damaged", "the password length out of range", Key, "x.txt", 100, Damage::PasswordLength,
            "wrong-password", ""},
        {"cut-in-password", "ends inside the password's length field", Key, "x.txt", 100, Damage::CutInPasswordField,
            "wrong-password", ""},
        {"name-length-damaged", "the name length out of range", Key, "x.txt", 100, Damage::NameLength, "damaged", ""},
        {"cut-in-name", "ends inside the stored name", Key, "x.txt", 100, Damage::CutInName, "damaged", ""},
        {"cut-in-contents", "ends inside the contents: what is there decrypts", Key, "x.txt", 5000,
            Damage::CutInContents, "done", "x.txt"},
        {"ascii-password", "an ASCII password and name, for typing through the window", AsciiKey, "report.txt", 4321,
            Damage::None, "done", "report.txt", "", AsciiKey},
    };
    return vectors;
}

// Contents that differ at every offset, the same for every build.
std::string Contents(std::size_t size, std::uint32_t seed)
{
    std::string bytes(size, '\0');
    std::uint32_t x = seed;
    for (auto& b : bytes) {
        x = x * 1664525u + 1013904223u;
        b = static_cast<char>(x >> 24);
    }
    return bytes;
}

std::string Hex(const std::string& bytes)
{
    static constexpr char Digits[] = "0123456789abcdef";
    std::string hex;
    for (unsigned char b : bytes) {
        hex += Digits[b >> 4];
        hex += Digits[b & 0xF];
    }
    return hex;
}

struct Files {
    std::string coded, expect;
};

Files Make(const Vector& v, std::uint32_t seed)
{
    std::string contents = Contents(v.size, seed);
    std::string coded = ExpectedContainer(v.writtenWith, v.storedName, contents);
    const std::size_t nameField = 4 + v.writtenWith.size();
    const std::size_t contentsStart = nameField + 4 + v.storedName.size();
    switch (v.damage) {
    case Damage::None: break;
    case Damage::PasswordLength: coded[3] = static_cast<char>(coded[3] ^ 0x40); break;
    case Damage::NameLength: coded[nameField + 2] = static_cast<char>(coded[nameField + 2] ^ 0x10); break;
    case Damage::CutInPasswordField: coded.resize(2); break;
    case Damage::CutInName: coded.resize(nameField + 4 + v.storedName.size() / 2); break;
    case Damage::CutInContents:
        coded.resize(contentsStart + v.size / 2);
        contents.resize(v.size / 2);
        break;
    }
    std::string expect = std::string("# ") + v.about + "\n";
    expect += "password-hex: " + Hex(v.password) + "\n";
    expect += std::string("outcome: ") + v.outcome + "\n";
    if (std::string(v.outcome) == "done") {
        expect += "offered: " + v.offered + "\n";
        if (!v.offeredOnWindows.empty())
            expect += "offered-on-windows: " + v.offeredOnWindows + "\n";
        expect += "contents-size: " + std::to_string(contents.size()) + "\n";
        expect += "contents-sha256: " + Sha256Hex(contents) + "\n";
    }
    return {coded, expect};
}

std::string ReadAll(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool Write(const std::filesystem::path& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    return out.good();
}

} // namespace

int main(int argc, char** argv)
{
    const bool check = argc == 3 && std::string(argv[1]) == "--check";
    if (argc != 2 && !check) {
        std::fprintf(stderr, "usage: %s [--check] <folder>\n", argv[0]);
        return 2;
    }
    const std::filesystem::path folder = argv[argc - 1];
    std::set<std::string> expected;
    int failures = 0;
    std::uint32_t seed = 1;
    for (const auto& v : Vectors()) {
        const Files files = Make(v, seed++);
        for (const auto& [extension, bytes] : {std::pair{".coded", files.coded}, std::pair{".expect", files.expect}}) {
            const std::string name = std::string(v.name) + extension;
            expected.insert(name);
            if (!check && !Write(folder / name, bytes)) {
                std::fprintf(stderr, "cannot write %s\n", (folder / name).string().c_str());
                return 1;
            }
            if (check && ReadAll(folder / name) != bytes) {
                std::fprintf(stderr, "%s differs from what this build makes\n", name.c_str());
                ++failures;
            }
        }
    }
    if (check) {
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            if (!expected.count(entry.path().filename().string())) {
                std::fprintf(stderr, "%s is not one of the vectors\n", entry.path().filename().string().c_str());
                ++failures;
            }
    }
    return failures == 0 ? 0 : 1;
}
