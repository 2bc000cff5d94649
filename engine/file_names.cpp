#include "file_names.h"

#include "cp1251.h"

namespace {

// An extension longer than this is no real extension; a name that has to be
// shortened keeps it only up to this length.
constexpr std::size_t MaxKeptExtension = 64;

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

// Characters a name must not bring into the window: the C0 controls, DEL,
// the C1 controls, and the bidirectional controls, which would show the name
// in another order than it has ("\u202Etxt.exe" shows as "exe.txt").
bool IsHidden(char32_t c)
{
    switch (c) {
    case 0x061C: // arabic letter mark
    case 0x200E: // left-to-right mark
    case 0x200F: // right-to-left mark
        return true;
    default:
        return c < 0x20 || (c >= 0x7F && c <= 0x9F) || (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
    }
}

// The length of the piece of text at text[pos]: a whole UTF-8 character, or a
// single byte that is not part of one.
std::size_t PieceLength(std::string_view text, std::size_t pos)
{
    std::size_t end = pos;
    return NextUtf8Character(text, end) ? end - pos : 1;
}

} // namespace

// Each character is judged when its last byte comes in, at the end of what is
// kept so far: a dropped character can join the stray bytes before it with
// later ones ("\xE2\x80", a control, "\xAE" become U+202E), and such a new
// character is judged the same way.
std::string WithoutHiddenCharacters(std::string_view name)
{
    std::string result;
    for (char byte : name) {
        result += byte;
        // At most one ending of the kept text is a whole character, and no
        // hidden character is longer than three bytes.
        for (std::size_t length = 1; length <= 3 && length <= result.size(); ++length) {
            std::size_t start = result.size() - length;
            std::size_t end = start;
            auto c = NextUtf8Character(result, end);
            if (!c || end != result.size())
                continue;
            if (IsHidden(*c))
                result.resize(start);
            break;
        }
    }
    return result;
}

namespace {

// The longest start of the text within a length of `limit`, as the system
// counts it, that ends between two characters.
std::string_view PrefixWithin(std::string_view text, std::size_t limit, NameSystem system)
{
    std::size_t end = 0, length = 0;
    while (end < text.size()) {
        std::size_t next = end + PieceLength(text, end);
        length += NameLength(text.substr(end, next - end), system);
        if (length > limit)
            break;
        end = next;
    }
    return text.substr(0, end);
}

// A name longer than the file system takes, shortened before its extension.
std::string FittingName(std::string name, NameSystem system)
{
    if (NameLength(name, system) <= MaxNameLength)
        return name;
    std::string extension;
    auto dot = ExtensionStart(name);
    if (dot != std::string::npos && NameLength(std::string_view(name).substr(dot), system) <= MaxKeptExtension) {
        extension = name.substr(dot);
        name.erase(dot);
    }
    return std::string(PrefixWithin(name, MaxNameLength - NameLength(extension, system), system)) + extension;
}

} // namespace

std::string CodedFileNameFor(std::string_view path, NameSystem system)
{
    std::size_t nameStart = NameStart(path, system);
    auto dot = ExtensionStart(path.substr(nameStart));
    std::string result(dot == std::string_view::npos ? path : path.substr(0, nameStart + dot));
    return result + ".coded";
}

std::string PlainStoredName(std::string_view storedName, std::string_view containerPath, NameSystem system)
{
    auto separator = storedName.find_last_of("/\\");
    if (separator != std::string_view::npos)
        storedName.remove_prefix(separator + 1);

    std::string name = CreatableName(FittingName(WithoutHiddenCharacters(storedName), system), system);
    if (IsUsable(name))
        return name;

    // The container's own name can hold the same hidden characters.
    std::string container = WithoutHiddenCharacters(containerPath.substr(NameStart(containerPath, system)));
    auto dot = ExtensionStart(container);
    if (dot != std::string::npos)
        container.erase(dot);
    container = CreatableName(std::move(container), system);
    return IsUsable(container) ? container : "file";
}
