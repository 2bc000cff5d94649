#include "qt_settings_kept.h"

// Here Qt's settings are files, kept off disk for the whole program
// (FileDialogWidget): there is nothing to put back.
struct QtSettingsKept::Saved {};

QtSettingsKept::QtSettingsKept() = default;
QtSettingsKept::~QtSettingsKept() = default;
