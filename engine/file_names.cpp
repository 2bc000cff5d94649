#include "file_names.h"

#include "texts.h"

namespace {

// Where the extension of a plain name starts, or npos.
std::size_t ExtensionStart(std::string_view name)
{
    auto dot = name.find_last_of('.');
    return dot == 0 ? std::string_view::npos : dot;
}

bool IsUsable(std::string_view name)
{
    return !name.empty() && name != "." && name != "..";
}

} // namespace

std::string CodedFileNameFor(std::string_view path)
{
    auto slash = path.find_last_of('/');
    std::size_t nameStart = slash == std::string_view::npos ? 0 : slash + 1;
    auto dot = ExtensionStart(path.substr(nameStart));
    std::string result(dot == std::string_view::npos ? path : path.substr(0, nameStart + dot));
    return result + ".coded";
}

std::string PlainStoredName(std::string_view storedName, std::string_view containerPath)
{
    auto separator = storedName.find_last_of("/\\");
    if (separator != std::string_view::npos)
        storedName.remove_prefix(separator + 1);

    std::string name;
    // The name is UTF-8 here; C0 controls, DEL and the C1 controls
    // (U+0080..U+009F, encoded as C2 80..C2 9F) are dropped.
    for (std::size_t i = 0; i < storedName.size(); ++i) {
        auto c = static_cast<unsigned char>(storedName[i]);
        if (c < 0x20 || c == 0x7F)
            continue;
        if (c == 0xC2 && i + 1 < storedName.size()) {
            auto next = static_cast<unsigned char>(storedName[i + 1]);
            if (next >= 0x80 && next <= 0x9F) {
                ++i;
                continue;
            }
        }
        name += static_cast<char>(c);
    }
    if (IsUsable(name))
        return name;

    std::string container = Texts::FileNameOf(containerPath);
    auto dot = ExtensionStart(container);
    if (dot != std::string::npos)
        container.erase(dot);
    return IsUsable(container) ? container : "file";
}
