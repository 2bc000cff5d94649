#include "registry_document.h"

#include <QByteArrayView>
#include <QStringDecoder>
#include <QStringList>

#include <algorithm>
#include <utility>

namespace {

// First line of every registry file; a file without it is not ours.
constexpr QStringView FileHeader = u"Ulmavex Registry Version 1.00";
constexpr QByteArrayView Utf8Bom = "\xEF\xBB\xBF";

// Keys nest at most this deep (the Windows registry allows 512 levels); the
// limit also bounds the recursions over the tree.
constexpr qsizetype MaxKeyDepth = 512;

bool SameName(QStringView a, QStringView b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Key or const Key, so that lookups serve both readers and writers.
template <typename K>
K* FindSubkey(K& key, QStringView name)
{
    for (K& subkey : key.subkeys) {
        if (SameName(subkey.name, name))
            return &subkey;
    }
    return nullptr;
}

template <typename K>
K* FindKeyIn(K& root, const QList<QStringView>& names)
{
    K* key = &root;
    for (QStringView name : names) {
        key = FindSubkey(*key, name);
        if (!key)
            return nullptr;
    }
    return key;
}

template <typename V>
auto FindValueIn(V& values, QStringView name) -> decltype(&values.front())
{
    for (auto& value : values) {
        if (SameName(value.name, name))
            return &value;
    }
    return nullptr;
}

// ---- Text form ----

QStringView WithoutTrailingSpace(QStringView text)
{
    qsizetype end = text.size();
    while (end > 0 && (text[end - 1] == u' ' || text[end - 1] == u'\t'))
        --end;
    return text.first(end);
}

QByteArrayView WithoutCarriageReturn(QByteArrayView line)
{
    return line.endsWith('\r') ? line.chopped(1) : line;
}

// The text of a line; nothing when it is not UTF-8.
std::optional<QString> LineText(QByteArrayView line)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
    QString text = decoder.decode(WithoutCarriageReturn(line));
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

// Whether a value of another type goes on on the next line, as a long hex
// value in a .reg export does after a trailing backslash.
bool ContinuesOnNextLine(QByteArrayView line)
{
    line = WithoutCarriageReturn(line);
    while (line.endsWith(' ') || line.endsWith('\t'))
        line.chop(1);
    return line.endsWith('\\');
}

void AppendQuoted(QString& out, QStringView text)
{
    out += u'"';
    for (QChar c : text) {
        switch (c.unicode()) {
        case u'\\': out += u"\\\\"; break;
        case u'"': out += u"\\\""; break;
        case u'\r': out += u"\\r"; break;
        case u'\n': out += u"\\n"; break;
        default: out += c; break;
        }
    }
    out += u'"';
}

// Reads a quoted text starting at line[pos], which must be the opening quote,
// and leaves pos just past the closing quote. Nothing when the quote is not
// closed or an escape is not one of \\ \" \r \n.
std::optional<QString> ParseQuoted(QStringView line, qsizetype& pos)
{
    if (pos >= line.size() || line[pos] != u'"')
        return std::nullopt;
    ++pos;
    QString text;
    while (pos < line.size()) {
        const QChar c = line[pos++];
        if (c == u'"')
            return text;
        if (c != u'\\') {
            text += c;
            continue;
        }
        if (pos >= line.size())
            return std::nullopt;
        switch (line[pos++].unicode()) {
        case u'\\': text += u'\\'; break;
        case u'"': text += u'"'; break;
        case u'r': text += u'\r'; break;
        case u'n': text += u'\n'; break;
        default: return std::nullopt;
        }
    }
    return std::nullopt;
}

struct ParsedValue {
    QString name;
    bool isString = true;
    QString data;
};

// Reads `"name"="text"`, `@="text"` or `"name"=type:data`; nothing for a line
// of any other form.
std::optional<ParsedValue> ParseValue(QStringView line)
{
    ParsedValue value;
    qsizetype pos = 0;
    if (line.startsWith(u'@')) {
        pos = 1;
    } else {
        auto name = ParseQuoted(line, pos);
        if (!name)
            return std::nullopt;
        value.name = std::move(*name);
    }
    if (pos >= line.size() || line[pos] != u'=')
        return std::nullopt;
    ++pos;

    if (pos < line.size() && line[pos] == u'"') {
        auto data = ParseQuoted(line, pos);
        if (!data || !WithoutTrailingSpace(line.sliced(pos)).isEmpty())
            return std::nullopt;
        value.data = std::move(*data);
        return value;
    }
    if (line.sliced(pos).indexOf(u':') <= 0)
        return std::nullopt;
    value.isString = false;
    return value;
}

QString ValueLine(QStringView name, QStringView text)
{
    QString line;
    if (name.isEmpty())
        line += u'@';
    else
        AppendQuoted(line, name);
    line += u'=';
    AppendQuoted(line, text);
    return line;
}

QString SectionLine(const QString& path)
{
    return u'[' + path + u']';
}

} // namespace

std::optional<QList<QStringView>> RegistryDocument::SplitKeyPath(QStringView path)
{
    if (path.isEmpty())
        return std::nullopt;
    QList<QStringView> names = path.split(u'\\');
    if (names.size() > MaxKeyDepth)
        return std::nullopt;
    for (QStringView name : names) {
        if (name.isEmpty())
            return std::nullopt;
        for (QChar c : name) {
            if (c.unicode() < 0x20 || c.unicode() == 0x7f)
                return std::nullopt;
        }
    }
    return names;
}

RegistryDocument::RegistryDocument() : lines_{FileHeader.toUtf8(), QByteArray()}
{
}

std::optional<RegistryDocument> RegistryDocument::FromBytes(const QByteArray& bytes)
{
    RegistryDocument document;
    document.lines_ = bytes.split('\n');
    QByteArrayView header = document.lines_.front();
    if (header.startsWith(Utf8Bom))
        header = header.sliced(Utf8Bom.size());
    const std::optional<QString> text = LineText(header);
    if (!text || WithoutTrailingSpace(*text) != FileHeader)
        return std::nullopt;
    document.crlf_ = header.endsWith('\r');
    document.Index();
    return document;
}

QByteArray RegistryDocument::ToBytes() const
{
    return lines_.join('\n');
}

// As when a .reg file is imported, a section for a key whose parents have no
// section of their own creates them, and a repeated section or value name
// adds to or replaces what came before: the last value of a name is the one
// that counts, and the one a change rewrites.
void RegistryDocument::Index()
{
    root_ = Key{};
    // The key whose section the line is in; none before the first section
    // and in a section that does not name a valid key.
    Key* current = nullptr;
    for (qsizetype i = 1; i < lines_.size(); ++i) {
        const std::optional<QString> text = LineText(lines_[i]);
        if (!text) {
            if (current)
                current->contentEnd = i + 1;
            continue;
        }
        // Comments, "#" ones included, and blank lines at the end of a
        // section are taken to introduce what follows: new lines for the
        // section go before them.
        const QStringView line = *text;
        if (WithoutTrailingSpace(line).isEmpty() || line.startsWith(u';') || line.startsWith(u'#'))
            continue;

        if (line.startsWith(u'[')) {
            current = nullptr;
            const QStringView section = WithoutTrailingSpace(line);
            const auto names =
                section.endsWith(u']') ? SplitKeyPath(section.sliced(1, section.size() - 2)) : std::nullopt;
            if (!names)
                continue;
            current = &root_;
            for (QStringView name : *names) {
                Key* subkey = FindSubkey(*current, name);
                if (!subkey) {
                    current->subkeys.push_back(Key{name.toString(), {}, {}});
                    subkey = &current->subkeys.back();
                }
                current = subkey;
            }
            if (current->firstHeader < 0)
                current->firstHeader = i;
            current->contentEnd = i + 1;
            continue;
        }

        if (!current)
            continue;
        current->contentEnd = i + 1;
        std::optional<ParsedValue> parsed = ParseValue(line);
        if (!parsed)
            continue;
        Value value{std::move(parsed->name), parsed->isString, std::move(parsed->data), i, 1};
        if (!value.isString) {
            while (ContinuesOnNextLine(lines_[i]) && i + 1 < lines_.size())
                ++i;
            value.lineCount = i + 1 - value.line;
        }
        current->contentEnd = i + 1;
        if (Value* existing = FindValueIn(current->values, value.name))
            *existing = std::move(value);
        else
            current->values.push_back(std::move(value));
    }
}

const RegistryDocument::Key* RegistryDocument::FindKey(const QList<QStringView>& names) const
{
    return FindKeyIn(root_, names);
}

QString RegistryDocument::SpelledPath(const QList<QStringView>& names) const
{
    QStringList spelled;
    const Key* key = &root_;
    for (QStringView name : names) {
        key = key ? FindSubkey(*key, name) : nullptr;
        spelled.append(key ? key->name : name.toString());
    }
    return spelled.join(u'\\');
}

qsizetype RegistryDocument::EndOfText() const
{
    return lines_.back().isEmpty() ? lines_.size() - 1 : lines_.size();
}

QByteArray RegistryDocument::Encoded(const QString& text) const
{
    QByteArray line = text.toUtf8();
    if (crlf_)
        line += '\r';
    return line;
}

void RegistryDocument::InsertLines(qsizetype at, const QList<QString>& texts)
{
    for (qsizetype i = 0; i < texts.size(); ++i)
        lines_.insert(at + i, Encoded(texts[i]));
}

bool RegistryDocument::KeyExists(const QList<QStringView>& names) const
{
    return FindKey(names) != nullptr;
}

std::optional<QString> RegistryDocument::ReadString(const QList<QStringView>& names, QStringView name) const
{
    const Key* key = FindKey(names);
    if (!key)
        return std::nullopt;
    const Value* value = FindValueIn(key->values, name);
    if (!value || !value->isString)
        return std::nullopt;
    return value->data;
}

namespace {

// Where the sections of a key and of all its subkeys end, or -1 when none of
// them has a section.
template <typename K>
qsizetype SubtreeEnd(const K& key)
{
    qsizetype end = key.contentEnd;
    for (const K& subkey : key.subkeys)
        end = std::max(end, SubtreeEnd(subkey));
    return end;
}

// The first section header of a key or of any of its subkeys, or -1.
template <typename K>
qsizetype SubtreeFirstHeader(const K& key)
{
    qsizetype first = key.firstHeader;
    for (const K& subkey : key.subkeys) {
        const qsizetype header = SubtreeFirstHeader(subkey);
        if (header >= 0 && (first < 0 || header < first))
            first = header;
    }
    return first;
}

} // namespace

bool RegistryDocument::CreateKey(const QList<QStringView>& names)
{
    bool created = false;
    for (qsizetype depth = 1; depth <= names.size(); ++depth) {
        const QList<QStringView> path = names.first(depth);
        if (FindKey(path))
            continue;
        // Parents come before their children: a new key's section follows
        // the sections of its parent and of the parent's other subkeys.
        const Key* parent = FindKey(names.first(depth - 1));
        qsizetype at = SubtreeEnd(*parent);
        if (at < 0)
            at = EndOfText();
        InsertLines(at, {QString(), SectionLine(SpelledPath(path))});
        Index();
        created = true;
    }
    return created;
}

std::optional<bool> RegistryDocument::WriteString(
    const QList<QStringView>& names, QStringView name, const QString& value)
{
    const Key* key = FindKey(names);
    if (!key)
        return std::nullopt;
    if (const Value* existing = FindValueIn(key->values, name)) {
        if (existing->isString && existing->data == value)
            return false;
        lines_.remove(existing->line, existing->lineCount);
        lines_.insert(existing->line, Encoded(ValueLine(existing->name, value)));
    } else if (key->contentEnd >= 0) {
        InsertLines(key->contentEnd, {ValueLine(name, value)});
    } else {
        // The key exists only through its subkeys' sections: it gets a
        // section of its own just before the first of them.
        InsertLines(SubtreeFirstHeader(*key), {SectionLine(SpelledPath(names)), ValueLine(name, value), QString()});
    }
    Index();
    return true;
}
