#include "registry.h"

#include "registry_document.h"
#include "registry_file.h"

#include <QByteArray>
#include <QDir>

#include <chrono>
#include <pwd.h>
#include <unistd.h>
#include <vector>
#include <utility>

namespace {

// How long an operation waits for another copy of the program to finish its
// own read-modify-write. The lock is normally held for a few milliseconds, so
// the wait only runs out when the holder hangs.
constexpr std::chrono::milliseconds LockTimeout(2000);

// The document in the file; nothing when the file is there but is not a
// registry file, which is then never written.
std::optional<RegistryDocument> DocumentOf(const RegistryFileContents& file)
{
    switch (file.state) {
    case RegistryFileContents::State::Missing: return RegistryDocument();
    case RegistryFileContents::State::Read: return RegistryDocument::FromBytes(file.bytes);
    case RegistryFileContents::State::Unusable: break;
    }
    return std::nullopt;
}

std::optional<RegistryDocument> Load(const QString& path)
{
    return DocumentOf(ReadRegistryFile(path));
}

// Applies change to the document in the file and writes the file when the
// document changed. change returns nothing when it cannot be made (the
// operation then fails), otherwise whether it altered the document.
template <typename Change>
bool Update(const QString& path, Change change)
{
    RegistryFileContents file;
    std::optional<RegistryDocument> document;
    // Reads the file and applies the change: false when it cannot be made,
    // true when the file needs no writing, nothing when it must be written.
    auto attempt = [&]() -> std::optional<bool> {
        file = ReadRegistryFile(path);
        document = DocumentOf(file);
        if (!document)
            return false;
        const std::optional<bool> changed = change(*document);
        if (!changed)
            return false;
        if (!*changed)
            return true;
        return std::nullopt;
    };

    // Usually the key or the value is there already: find that out without
    // creating the folder, taking the lock or writing.
    if (auto settled = attempt())
        return *settled;

    if (file.state == RegistryFileContents::State::Missing && !MakeRegistryFolder(path))
        return false;

    // If the lock cannot be had, go on without it: the write below is atomic
    // all the same, so the file stays whole; only a change that another copy
    // makes at the same moment may be lost.
    const RegistryLock lock(path + QStringLiteral(".lock"), LockTimeout);

    if (auto settled = attempt())
        return *settled;
    const QByteArray bytes = document->ToBytes();
    if (file.state == RegistryFileContents::State::Missing)
        return CreateRegistryFile(path, bytes);
    return ReplaceRegistryFile(path, file.identity, bytes);
}

} // namespace

Registry::Registry() : filePath_(DefaultFilePath())
{
}

Registry::Registry(QString filePath) : filePath_(std::move(filePath))
{
}

namespace {
// The user's home folder: HOME when it is an absolute path, else the one the
// user database gives; nothing when neither is an absolute path (Qt would
// take the root folder, or a folder relative to wherever the program was
// started).
QString HomeFolder()
{
    const QString home = qEnvironmentVariable("HOME");
    if (!home.isEmpty() && QDir::isAbsolutePath(home))
        return home;
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir) {
        const QString fromDatabase = QString::fromLocal8Bit(found->pw_dir);
        if (QDir::isAbsolutePath(fromDatabase))
            return fromDatabase;
    }
    return {};
}
} // namespace

QString Registry::DefaultFilePath()
{
    QString configHome = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (configHome.isEmpty() || QDir::isRelativePath(configHome)) {
        const QString home = HomeFolder();
        // With no home there is nowhere to keep settings: an empty path,
        // which reads as no settings and writes nothing.
        if (home.isEmpty())
            return {};
        configHome = home + QStringLiteral("/.config");
    }
    return QDir::cleanPath(configHome + QStringLiteral("/ulmavex/registry.reg"));
}

bool Registry::OpenOrCreateKey(QStringView keyPath)
{
    const auto names = RegistryDocument::SplitKeyPath(keyPath);
    if (!names)
        return false;
    return Update(
        filePath_, [&](RegistryDocument& document) -> std::optional<bool> { return document.CreateKey(*names); });
}

bool Registry::KeyExists(QStringView keyPath) const
{
    const auto names = RegistryDocument::SplitKeyPath(keyPath);
    if (!names)
        return false;
    const std::optional<RegistryDocument> document = Load(filePath_);
    return document && document->KeyExists(*names);
}

std::optional<QString> Registry::ReadString(QStringView keyPath, QStringView name) const
{
    const auto names = RegistryDocument::SplitKeyPath(keyPath);
    if (!names)
        return std::nullopt;
    const std::optional<RegistryDocument> document = Load(filePath_);
    if (!document)
        return std::nullopt;
    return document->ReadString(*names, name);
}

bool Registry::WriteString(QStringView keyPath, QStringView name, const QString& value)
{
    const auto names = RegistryDocument::SplitKeyPath(keyPath);
    if (!names)
        return false;
    return Update(filePath_, [&](RegistryDocument& document) { return document.WriteString(*names, name, value); });
}
