/*
 * Loads the named pictures once and hands them to an event filter on the window, which sets the
 * icons immediately and again on each palette change. The loaded originals are kept unaltered.
 * Every recolouring starts from them, so going back to a light palette brings the black pictures
 * back.
 */
#include "pictures.h"

#include "dark_palette.h"

#include <QAbstractButton>
#include <QAction>
#include <QEvent>
#include <QPointer>
#include <QWidget>

#include <utility>

namespace {

struct Shown {
    QIcon picture;
    // QPointer becomes null when its button or action is destroyed, so a later palette change
    // skips it.
    QPointer<QAbstractButton> button;
    QPointer<QAction> action;
};

class PicturesForPalette final : public QObject {
public:
    PicturesForPalette(QWidget& window, std::vector<Shown> shown)
        : QObject(&window), window_(window), shown_(std::move(shown))
    {
        window.installEventFilter(this);
        Show();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == &window_ && event->type() == QEvent::PaletteChange)
            Show();
        // False passes the event on, so the window still handles its own palette change.
        return false;
    }

private:
    void Show()
    {
        const QPalette& palette = window_.palette();
        const bool dark = IsDarkPalette(palette);
        for (const Shown& shown : shown_) {
            if (shown.button)
                shown.button->setIcon(
                    dark ? InColourIfBlack(shown.picture, palette.color(QPalette::ButtonText)) : shown.picture);
            if (shown.action)
                shown.action->setIcon(
                    dark ? InColourIfBlack(shown.picture, palette.color(QPalette::WindowText)) : shown.picture);
        }
    }

    QWidget& window_;
    std::vector<Shown> shown_;
};

} // namespace

QIcon Picture(const char* name)
{
    return QIcon(QStringLiteral(":/pictures/%1.png").arg(QLatin1String(name)));
}

void ShowPictures(QWidget& window, std::vector<PictureUse> uses)
{
    std::vector<Shown> shown;
    for (const PictureUse& use : uses)
        shown.push_back({Picture(use.name), use.button, use.action});
    // The window owns this object as its QObject parent and deletes it.
    new PicturesForPalette(window, std::move(shown));
}
