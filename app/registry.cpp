#include "registry.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QLockFile>
#include <QSaveFile>
#include <QStringDecoder>

#include <chrono>
#include <thread>
#include <utility>
#include <vector>

namespace {

// First line of every registry file; a file without it is not ours.
constexpr QStringView FileHeader = u"Ulmavex Registry Version 1.00";

// A registry file is a few hundred bytes; anything past this size is not a
// registry file and reads as damaged rather than being loaded into memory.
constexpr qint64 MaxFileSize = 16 * 1024 * 1024;

// Keys nest at most this deep (the Windows registry allows 512 levels); the
// limit also bounds the recursion that writes the tree out.
constexpr qsizetype MaxKeyDepth = 512;

// How long an operation waits for another copy of the program to finish its
// own read-modify-write, and how often it looks. The lock is normally held
// for a few milliseconds, so the wait only runs out when the holder hangs.
constexpr int LockTimeoutMs = 2000;
constexpr auto LockRetryInterval = std::chrono::milliseconds(5);

struct Value {
    QString name;
    // A string value holds its text in data; any other value holds the text
    // after "=" exactly as it stood in the file (continuation lines joined by
    // line feeds), so that it is written back unchanged.
    bool isString = true;
    QString data;
};

struct Key {
    QString name;
    std::vector<Value> values;
    std::vector<Key> subkeys;
};

bool SameName(QStringView a, QStringView b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Splits "Software\Ulmavex" into its key names. Nothing for an empty path, an
// empty name (a leading, trailing or doubled backslash), a name holding a
// control character (it could not stay on its section line) or a path nested
// deeper than MaxKeyDepth.
std::optional<QList<QStringView>> SplitKeyPath(QStringView path)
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
K* FindKey(K& root, const QList<QStringView>& names)
{
    K* key = &root;
    for (QStringView name : names) {
        key = FindSubkey(*key, name);
        if (!key)
            return nullptr;
    }
    return key;
}

// Walks down the path, creating the keys that are missing. Sets created when
// at least one key was added.
Key& OpenKeyPath(Key& root, const QList<QStringView>& names, bool& created)
{
    Key* key = &root;
    for (QStringView name : names) {
        Key* subkey = FindSubkey(*key, name);
        if (!subkey) {
            key->subkeys.push_back(Key{name.toString(), {}, {}});
            subkey = &key->subkeys.back();
            created = true;
        }
        key = subkey;
    }
    return *key;
}

Value* FindValue(Key& key, QStringView name)
{
    for (Value& value : key.values) {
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

void AppendKey(QString& out, const Key& key, const QString& path)
{
    out += u"\n[";
    out += path;
    out += u"]\n";
    for (const Value& value : key.values) {
        if (value.name.isEmpty())
            out += u'@';
        else
            AppendQuoted(out, value.name);
        out += u'=';
        if (value.isString)
            AppendQuoted(out, value.data);
        else
            out += value.data;
        out += u'\n';
    }
    for (const Key& subkey : key.subkeys)
        AppendKey(out, subkey, path + u'\\' + subkey.name);
}

QByteArray Serialize(const Key& root)
{
    QString out = FileHeader.toString();
    out += u'\n';
    for (const Key& key : root.subkeys)
        AppendKey(out, key, key.name);
    return out.toUtf8();
}

// Builds the tree from the file's text; nothing when any line is malformed.
// As when a .reg file is imported, a section for a key whose parents have no
// section of their own creates them, and a repeated section or value name
// adds to or replaces what came before.
std::optional<Key> Parse(QStringView text)
{
    QList<QStringView> lines = text.split(u'\n');
    for (QStringView& line : lines) {
        if (line.endsWith(u'\r'))
            line.chop(1);
    }
    if (lines.isEmpty() || WithoutTrailingSpace(lines.front()) != FileHeader)
        return std::nullopt;

    Key root;
    Key* current = nullptr;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QStringView line = lines[i];
        if (WithoutTrailingSpace(line).isEmpty() || line.startsWith(u';'))
            continue;

        if (line.startsWith(u'[')) {
            const QStringView section = WithoutTrailingSpace(line);
            if (!section.endsWith(u']'))
                return std::nullopt;
            const auto names = SplitKeyPath(section.sliced(1, section.size() - 2));
            if (!names)
                return std::nullopt;
            bool created = false;
            current = &OpenKeyPath(root, *names, created);
            continue;
        }

        if (!current)
            return std::nullopt;
        Value value;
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
        } else {
            // Another type, "type:data"; a trailing backslash continues the
            // data on the next line, as in a .reg export of a long hex value.
            const QStringView raw = line.sliced(pos);
            if (raw.indexOf(u':') <= 0)
                return std::nullopt;
            value.isString = false;
            value.data = raw.toString();
            QStringView last = raw;
            while (WithoutTrailingSpace(last).endsWith(u'\\') && i + 1 < lines.size()) {
                last = lines[++i];
                value.data += u'\n';
                value.data += last;
            }
        }

        if (Value* existing = FindValue(*current, value.name))
            *existing = std::move(value);
        else
            current->values.push_back(std::move(value));
    }
    return root;
}

// ---- The file ----

enum class FileState {
    Parsed,     // read and understood
    Missing,    // no file yet
    Damaged,    // read, but not a registry file: counts as empty, is replaced
    Unreadable, // could not be read: counts as empty, is left alone
};

struct Snapshot {
    FileState state = FileState::Missing;
    Key root;
};

Snapshot Load(const QString& path)
{
    // Open first and ask about existence only when that fails: QFile::exists()
    // on the object can briefly answer false while another copy renames a new
    // file into place, which would make a whole file look missing.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {QFileInfo::exists(path) ? FileState::Unreadable : FileState::Missing, {}};
    const QByteArray bytes = file.read(MaxFileSize + 1);
    if (file.error() != QFileDevice::NoError)
        return {FileState::Unreadable, {}};
    if (bytes.size() > MaxFileSize)
        return {FileState::Damaged, {}};

    // A leading byte order mark is skipped by the decoder.
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return {FileState::Damaged, {}};
    std::optional<Key> root = Parse(text);
    if (!root)
        return {FileState::Damaged, {}};
    return {FileState::Parsed, std::move(*root)};
}

// Replaces the file with the tree. The text goes to a temporary file beside
// it, is flushed to disk, and only then takes the file's name, so whatever
// happens the file is either the old one or the new one, never a mix.
bool Save(const QString& path, const Key& root)
{
    const QByteArray bytes = Serialize(root);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

// Takes the lock file beside the registry, waiting up to LockTimeoutMs while
// another copy holds it; gives up at once when the lock cannot be created.
// QLockFile's own waiting starts at 100 ms and doubles, which a copy saving in
// a loop could starve; short even steps give both copies a fair turn.
void TakeLock(QLockFile& lock)
{
    const QDeadlineTimer deadline(LockTimeoutMs);
    // tryLock also clears away a lock left behind by a copy that has died.
    while (!lock.tryLock(0)) {
        if (lock.error() != QLockFile::LockFailedError || deadline.hasExpired())
            return;
        std::this_thread::sleep_for(LockRetryInterval);
    }
}

// Applies change to the tree in the file and writes the tree back when it
// changed. change returns nothing when it cannot be made (the operation then
// fails), otherwise whether it altered the tree.
template <typename Change>
bool Update(const QString& path, Change change)
{
    // Loads the file and applies the change: false when it cannot be made,
    // true when the file needs no writing, nothing when it must be written.
    auto attempt = [&](Snapshot& snapshot) -> std::optional<bool> {
        snapshot = Load(path);
        if (snapshot.state == FileState::Unreadable)
            return false;
        const std::optional<bool> changed = change(snapshot.root);
        if (!changed)
            return false;
        if (!*changed && snapshot.state == FileState::Parsed)
            return true;
        return std::nullopt;
    };

    // Usually the key or the value is there already: find that out without
    // creating the folder, taking the lock or writing.
    Snapshot snapshot;
    if (auto settled = attempt(snapshot))
        return *settled;

    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;

    // If the lock cannot be had, go on without it: the write below is atomic
    // all the same, so the file stays whole; only a change that another copy
    // makes at the same moment may be lost.
    QLockFile lock(path + QStringLiteral(".lock"));
    TakeLock(lock);

    if (auto settled = attempt(snapshot))
        return *settled;
    return Save(path, snapshot.root);
}

} // namespace

Registry::Registry() : filePath_(DefaultFilePath())
{
}

Registry::Registry(QString filePath) : filePath_(std::move(filePath))
{
}

QString Registry::DefaultFilePath()
{
    QString configHome = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (configHome.isEmpty() || QDir::isRelativePath(configHome))
        configHome = QDir::homePath() + QStringLiteral("/.config");
    return QDir::cleanPath(configHome + QStringLiteral("/ulmavex/registry.reg"));
}

bool Registry::OpenOrCreateKey(QStringView keyPath)
{
    const auto names = SplitKeyPath(keyPath);
    if (!names)
        return false;
    return Update(filePath_, [&](Key& root) -> std::optional<bool> {
        bool created = false;
        OpenKeyPath(root, *names, created);
        return created;
    });
}

bool Registry::KeyExists(QStringView keyPath) const
{
    const auto names = SplitKeyPath(keyPath);
    if (!names)
        return false;
    const Snapshot snapshot = Load(filePath_);
    return FindKey(snapshot.root, *names) != nullptr;
}

std::optional<QString> Registry::ReadString(QStringView keyPath, QStringView name) const
{
    const auto names = SplitKeyPath(keyPath);
    if (!names)
        return std::nullopt;
    Snapshot snapshot = Load(filePath_);
    Key* key = FindKey(snapshot.root, *names);
    if (!key)
        return std::nullopt;
    Value* value = FindValue(*key, name);
    if (!value || !value->isString)
        return std::nullopt;
    return std::move(value->data);
}

bool Registry::WriteString(QStringView keyPath, QStringView name, const QString& value)
{
    const auto names = SplitKeyPath(keyPath);
    if (!names)
        return false;
    return Update(filePath_, [&](Key& root) -> std::optional<bool> {
        Key* key = FindKey(root, *names);
        if (!key)
            return std::nullopt;
        if (Value* existing = FindValue(*key, name)) {
            if (existing->isString && existing->data == value)
                return false;
            existing->isString = true;
            existing->data = value;
            return true;
        }
        key->values.push_back(Value{name.toString(), true, value});
        return true;
    });
}
