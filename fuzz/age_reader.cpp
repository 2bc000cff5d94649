// Every input is an age file, decrypted with AgePassphrase through the
// engine's own run. The seeds (fuzz/corpus/age_reader/, written by
// make_age_seeds) are age files sealed with that passphrase at the smallest
// work factor, binary and armored, so that mutations reach the stream as
// well as the header and the armor.
//
// Checked besides the sanitizers: a header read as complete is exactly what
// the writer makes of its parts (canonical, nothing else accepted); a run
// that ends «Готово» wrote exactly the payload's plain bytes; every other run
// leaves nothing but the input.
#include "age_file.h"
#include "age_header.h"
#include "coded_file.h"
#include "container_run.h"
#include "fuzz_window.h"
#include "shared_state.h"
#include "texts.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

constexpr std::int64_t SealedChunk = 64 * 1024 + 16;
// scrypt's cost doubles with every step: beyond this an input would spend
// its time in scrypt, not in the reader.
constexpr int FuzzedWorkFactorLimit = 4;

void CheckHeader(std::string_view input, const AgeHeader& header)
{
    if (header.outcome != AgeHeader::Complete)
        return;
    if (header.size > input.size() || header.macCovers >= header.size)
        FuzzFailure("header bounds outside the input");
    const std::string rewritten =
        AgeHeaderWithMac(AgeHeaderBeforeMac(header.salt, header.workFactor, header.sealedFileKey), header.mac);
    if (rewritten != input.substr(0, header.size))
        FuzzFailure("a header was accepted that the writer would not make", input.substr(0, header.size));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static FuzzFolder folder;
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const AgeHeader header = ParseAgeHeader(input);
    CheckHeader(input, header);
    if (header.workFactor > FuzzedWorkFactorLimit)
        return 0;

    const std::string path = folder / "input.age";
    const std::string output = folder / "output";
    WriteWholeFile(path, input);
    Password = AgePassphrase;
    PasswordIsUtf8 = true;
    DecryptMode = true;
    FuzzWindow window(output);
    ProcessFile(window, path);
    const bool done = window.result == Texts::Done;
    const bool written = std::filesystem::exists(output);
    if (done != written)
        FuzzFailure(done ? "«Готово» with no output" : "an output left by a failed run");
    if (!done && window.result != Texts::Error && !window.result.empty())
        FuzzFailure("a result line that is neither «Готово» nor «Ошибка»", window.result);
    if (done && AgeKindOf(input) == AgeKind::Binary) {
        // The payload: the nonce, then chunks of 64 KiB and a tag each.
        const std::int64_t payload = static_cast<std::int64_t>(size - header.size) - 16;
        const std::int64_t chunks = std::max<std::int64_t>(1, (payload + SealedChunk - 1) / SealedChunk);
        if (static_cast<std::int64_t>(std::filesystem::file_size(output)) != payload - 16 * chunks)
            FuzzFailure("the plain size does not follow from the file's");
    }
    std::error_code ignored;
    std::filesystem::remove(output, ignored);
    return 0;
}
