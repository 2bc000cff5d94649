// Every input is a container before encipherment:
//   int32 L | L password bytes | int32 N | N name bytes | contents
// The password is taken from the input itself (up to MaxPasswordLength bytes),
// and the input is enciphered with that password's keystream the way the
// writer does it before the engine decrypts it. Most inputs therefore get past
// the password check, and the fuzzer works on the length fields, the name and
// the contents in the clear.
#include "container_run.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

namespace {

// XORs the keystream into the input as the writer would have: the lowest
// byte of each length field, then the bytes the field counts, in one run.
// Bytes the reader never reaches (past a length it refuses) stay as they are.
void Encipher(std::string& bytes)
{
    auto* data = reinterpret_cast<unsigned char*>(bytes.data());
    if (bytes.size() < 4)
        return;
    std::uint32_t passwordLength = LengthAt(bytes, 0);
    data[0] ^= static_cast<unsigned char>(NextKeyByte());
    if (passwordLength > static_cast<std::uint32_t>(BlockSize))
        return;
    std::size_t passwordEnd = 4 + std::min<std::size_t>(passwordLength, bytes.size() - 4);
    XorKeyStream(data + 4, passwordEnd - 4);
    if (bytes.size() - passwordEnd < 4)
        return;
    data[passwordEnd] ^= static_cast<unsigned char>(NextKeyByte());
    // The name and the contents are one unbroken run of the keystream.
    XorKeyStream(data + passwordEnd + 4, bytes.size() - passwordEnd - 4);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static FuzzFolder folder;
    std::string container(reinterpret_cast<const char*>(data), size);

    std::string password;
    if (size >= 4) {
        std::size_t length = std::min<std::size_t>({LengthAt(container, 0), MaxPasswordLength, size - 4});
        password = container.substr(4, length);
    }
    FoldPassword(password);
    Encipher(container);

    DecryptAndCheck(folder, container, password);
    return 0;
}
