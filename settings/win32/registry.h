#pragma once

#include <QString>
#include <QStringView>

#include <optional>

// The per-user registry of Ulmavex on Windows: the user's own registry under
// HKEY_CURRENT_USER, where Windows programs keep their settings and where
// regedit shows them. Keys are addressed by backslash-separated paths such as
// "Software\Ulmavex\Options"; key and value names compare case-insensitively
// and keep the spelling they were created with, as the registry does.
//
// A path that is empty or holds an empty name (a leading, trailing or doubled
// backslash) is refused, as the file registry on other systems refuses it.
// Each operation opens the key it needs and closes it before it returns; no
// handle stays open between operations. Failures are reported as return
// values; nothing here throws.
class Registry {
public:
    // Opens the key, creating it and any missing parent keys. True when the
    // key exists afterwards; false for an invalid path or when the registry
    // refuses (no right to create or write the key).
    bool OpenOrCreateKey(QStringView keyPath);

    // True when the key exists and can be read.
    bool KeyExists(QStringView keyPath) const;

    // The text of a string value (REG_SZ, or REG_EXPAND_SZ as stored, with no
    // variables expanded); nothing when the key or the value is missing or the
    // value is of another type. An empty name reads the unnamed value.
    std::optional<QString> ReadString(QStringView keyPath, QStringView name) const;

    // Sets a string value (REG_SZ) in an existing key, replacing a value of
    // the same name of any type. False when the key does not exist, the path
    // is invalid or the registry refuses the write.
    bool WriteString(QStringView keyPath, QStringView name, const QString& value);
};
