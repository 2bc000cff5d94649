#include "name_rules.h"

#include "cp1251.h"

#include <algorithm>
#include <array>

namespace {

// Characters no Windows file name holds, besides the controls, which the
// callers have removed already.
constexpr std::string_view WindowsForbidden = "<>:\"/\\|?*";

// The names Windows keeps for devices. The superscript digits count as
// digits here as well.
constexpr std::array<std::string_view, 4> PlainDevices = {"CON", "PRN", "AUX", "NUL"};
constexpr std::array<std::string_view, 2> NumberedDevices = {"COM", "LPT"};
constexpr std::array<std::string_view, 12> DeviceDigits = {
    "1", "2", "3", "4", "5", "6", "7", "8", "9", "\u00B9", "\u00B2", "\u00B3"};

bool SameLetters(std::string_view a, std::string_view b)
{
    auto upper = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; };
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) { return upper(x) == upper(y); });
}

// Whether Windows takes the name for a device: the part before the first dot,
// without the spaces at its end, is one of the device names.
bool IsDeviceName(std::string_view name)
{
    std::string_view base = name.substr(0, name.find('.'));
    while (!base.empty() && base.back() == ' ')
        base.remove_suffix(1);
    for (auto device : PlainDevices)
        if (SameLetters(base, device))
            return true;
    if (base.size() < 4)
        return false;
    for (auto device : NumberedDevices)
        if (SameLetters(base.substr(0, 3), device))
            for (auto digit : DeviceDigits)
                if (base.substr(3) == digit)
                    return true;
    return false;
}

std::string WindowsCreatable(std::string_view name)
{
    std::string result;
    for (std::size_t pos = 0; pos < name.size();) {
        const std::size_t start = pos;
        if (!NextUtf8Character(name, pos)) {
            result += '_';
            ++pos;
        } else if (pos - start == 1 && WindowsForbidden.find(name[start]) != std::string_view::npos) {
            result += '_';
        } else {
            result += name.substr(start, pos - start);
        }
    }
    while (!result.empty() && (result.back() == '.' || result.back() == ' '))
        result.pop_back();
    if (IsDeviceName(result))
        result = "_" + result;
    return result;
}

} // namespace

std::size_t NameStart(std::string_view path, NameSystem system)
{
    const auto separator = path.find_last_of(system == NameSystem::Windows ? "\\/:" : "/");
    return separator == std::string_view::npos ? 0 : separator + 1;
}

std::size_t NameLength(std::string_view name, NameSystem system)
{
    if (system == NameSystem::Posix)
        return name.size();
    std::size_t units = 0;
    for (std::size_t pos = 0; pos < name.size();) {
        if (auto c = NextUtf8Character(name, pos))
            units += *c >= 0x10000 ? 2 : 1;
        else {
            ++units;
            ++pos;
        }
    }
    return units;
}

std::string CreatableName(std::string name, NameSystem system)
{
    return system == NameSystem::Windows ? WindowsCreatable(name) : name;
}
