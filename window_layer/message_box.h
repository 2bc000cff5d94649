#pragma once

#include <QRect>
#include <QString>

#include <functional>
#include <optional>

// The answers a message box can give. Error and plain boxes only ever answer
// Ok; a warning question answers Yes or No, and the four-button form also
// NoToAll or YesToAll.
enum class MessageAnswer { Ok, Yes, No, NoToAll, YesToAll };

// The program's modal message boxes. Texts use "\r" to break lines and are
// shown as plain text.
class MessageBoxes {
public:
    virtual ~MessageBoxes() = default;

    // Error icon, caption "Error", one button "OK".
    virtual void ShowError(const QString& text) = 0;
    // Warning icon, caption "Warning", buttons "&Yes" and "&No". Yes is the
    // default button; Escape or closing the box answers No.
    virtual MessageAnswer AskYesNo(const QString& text) = 0;
    // As AskYesNo, but No is the default button and has the focus, so that
    // Enter answers No: for a question whose Yes loses data. Replacements that
    // need not tell the two apart may leave it: it asks AskYesNo.
    virtual MessageAnswer AskYesNoDefaultNo(const QString& text) { return AskYesNo(text); }
    // As AskYesNo, with the buttons "&Yes", "&No", "N&o to All" and
    // "Yes to &All" from left to right.
    virtual MessageAnswer AskYesNoAll(const QString& text) = 0;
    // No icon, the application title as caption, one button "OK".
    virtual void ShowPlain(const QString& text) = 0;
};

// The boxes over Qt Widgets: each call shows a modal box sized to its text,
// with its frame centred on the available area of the screen the main window
// is on, and returns when the user has answered. A box too tall for that
// area scrolls its text, and its buttons stay in view.
class WidgetMessageBoxes final : public MessageBoxes {
public:
    WidgetMessageBoxes() = default;
    // Lays the boxes out for `area`, in screen coordinates, instead of the
    // screen's available area.
    explicit WidgetMessageBoxes(const QRect& area) : area_(area) {}

    void ShowError(const QString& text) override;
    MessageAnswer AskYesNo(const QString& text) override;
    MessageAnswer AskYesNoDefaultNo(const QString& text) override;
    MessageAnswer AskYesNoAll(const QString& text) override;
    void ShowPlain(const QString& text) override;

private:
    std::optional<QRect> area_;
};

// The program's name and version (the project's version, which the build
// passes as ULMAVEX_VERSION): the main window's title, the caption of plain
// boxes and what --version prints.
inline constexpr const char* ApplicationTitle = "Ulmavex " ULMAVEX_VERSION;

// The boxes the program shows: the widget boxes unless a replacement has been
// installed with SetMessageBoxes.
MessageBoxes& Messages();

// Installs a replacement for the boxes (the caller keeps ownership and keeps
// it alive while installed); nullptr restores the widget boxes. Returns the
// replacement installed before, or nullptr.
MessageBoxes* SetMessageBoxes(MessageBoxes* replacement);

// Runs one of the program's commands. An exception escaping it ends only the
// command: it is reported in an error box, "Ошибка!\rОперация прервана: " and
// the reason (or without a reason when the exception gives none), and the
// program goes on.
void RunReportingExceptions(const std::function<void()>& command);
