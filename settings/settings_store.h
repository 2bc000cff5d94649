#pragma once

class Registry;

// Where the main window first stands, before the user has moved it.
inline constexpr int FirstLeft = 328;
inline constexpr int FirstTop = 132;

// The main window's position and its three options, as kept between runs in
// the user's registry under Software\Ulmavex\Options.
struct StoredSettings {
    int left = FirstLeft;         // "left": left edge of the main window
    int top = FirstTop;           // "top": top edge of the main window
    bool deleteOriginal = false;  // "deloriginal": «Удалить исходный файл»
    bool defaultName = false;     // "defname": «Оставить имя по умолчанию»
    bool noDeleteConfirm = false; // "delask": «Не подтверждать удаление»
    // "agetype": the type last chosen in the encryption's save dialog, "1"
    // for age files, "0" for the legacy container. A value of its own, so
    // that other programs reading the first five find them as they were.
    bool ageType = false;

    friend bool operator==(const StoredSettings&, const StoredSettings&) = default;
};

// Reads the settings. Creates Software\Ulmavex if it is missing (so the key
// is there from the first start on) but never Options. A missing key or
// value, a value that is not a string or a text that is not a number leaves
// the default; a flag is set when its number is not 0.
StoredSettings ReadStoredSettings(Registry& registry);

// Whether both edges of the main window are stored as numbers; when not (the
// first start, or an edge lost), the position read is the program's choice,
// not the user's.
bool PositionStored(const Registry& registry);

// Writes all six values, creating the keys as needed: the edges as decimal
// text, the flags as "1" or "0". False when the registry could not be
// written; it never throws.
bool WriteStoredSettings(Registry& registry, const StoredSettings& settings);
