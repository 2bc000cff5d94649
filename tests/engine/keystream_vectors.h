#pragma once

// The recorded keystream vectors (keystream_vectors.txt), read for the tests
// of both keystream implementations.

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

inline std::string FromHex(const std::string& hex)
{
    std::string bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    return bytes;
}

// "Пароль-Ёж 2024" in windows-1251.
inline const std::string CyrillicPassword = "\xCF\xE0\xF0\xEE\xEB\xFC-\xA8\xE6 2024";

// One line of keystream_vectors.txt, or what the generator gives for its
// password: the folded state's bits, bytes 0..32 and bytes 100000..100016
// (as hex).
struct VectorLine {
    std::string password;
    std::uint64_t state = 0;
    std::string first, later;
};

inline std::vector<VectorLine> RecordedVectors()
{
    std::vector<VectorLine> vectors;
    std::ifstream file(KEYSTREAM_VECTORS);
    std::string line;
    while (std::getline(file, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream fields(line);
        std::string passwordHex, stateHex;
        VectorLine v;
        fields >> passwordHex >> stateHex >> v.first >> v.later;
        if (passwordHex == "-")
            passwordHex.clear();
        v.password = FromHex(passwordHex);
        v.state = std::stoull(stateHex, nullptr, 16);
        vectors.push_back(v);
    }
    return vectors;
}
