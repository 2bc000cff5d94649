// Prints the known-answer vectors of the keystream, one line a password:
// password (hex, "-" when empty), the folded state (the double's bits in hex),
// the first 32 bytes, and the 16 bytes from position 100000 on.
#include "keystream.h"
#include "shared_state.h"

#include <bit>
#include <cstdio>
#include <string>

namespace {

void PrintHex(const std::string& bytes)
{
    if (bytes.empty())
        std::printf("-");
    for (unsigned char c : bytes)
        std::printf("%02x", c);
}

void PrintBytes(int count)
{
    for (int i = 0; i < count; ++i)
        std::printf("%02x", NextKeyByte() & 0xFF);
}

} // namespace

int main()
{
    std::string longest;
    for (int i = 0; i < MaxPasswordLength; ++i)
        longest += static_cast<char>(i * 37 + 11);
    const std::string passwords[] = {
        "",
        "\xFF",
        "a",
        "password",
        "Password",
        "\xCF\xE0\xF0\xEE\xEB\xFC-\xA8\xE6 2024",
        "correct horse battery staple",
        std::string(MaxPasswordLength, '\xFF'),
        longest,
    };
    std::printf("# password  folded-state  bytes[0..32)  bytes[100000..100016)\n");
    for (const auto& password : passwords) {
        FoldPassword(password);
        PrintHex(password);
        std::printf(" %016llx ", static_cast<unsigned long long>(std::bit_cast<std::uint64_t>(KeyState)));
        PrintBytes(32);
        std::printf(" ");
        for (int i = 32; i < 100000; ++i)
            NextKeyByte();
        PrintBytes(16);
        std::printf("\n");
    }
}
