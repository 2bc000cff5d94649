/*
 * Works out where windows go and how large they may be, counting the frame around them, and
 * repeats a placement when the real frame turns up. FrameMargins supplies measured or estimated
 * margins, and the corner functions are plain arithmetic on the resulting sizes. KeepInsideScreen
 * moves a window at once, then hands the same step to PlaceAgainWhenFramed, whose event filter
 * runs it when FrameKnown holds after a showing. FitInAvailableArea sets sizes only and leaves the
 * position alone.
 */
#include "window_frame.h"

#include <QApplication>
#include <QEvent>
#include <QMainWindow>
#include <QScreen>
#include <QStyle>
#include <QWidget>

#include <algorithm>
#include <memory>
#include <utility>

namespace {

// Watches a window's showings and calls the placing function when the frame
// has come.
class PlacementWatch final : public QObject {
public:
    // The window is also the parent and deletes the watch, so a plain reference to it is enough.
    PlacementWatch(QWidget& window, std::function<void()> place)
        : QObject(&window), window_(window), place_(std::move(place))
    {
        window.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != &window_)
            return false;
        switch (event->type()) {
        case QEvent::Show: waiting_ = true; [[fallthrough]];
        case QEvent::Move:
        case QEvent::Resize:
            // The frame arrives with a move or resize once the window system
            // has put it around the window; some platforms know it already
            // when the window is shown.
            if (waiting_ && FrameKnown(window_)) {
                // Cleared before the call: `place_` may move the window, and that move can come
                // back through this filter while `place_` is still running.
                waiting_ = false;
                place_();
            }
            break;
        case QEvent::Hide: waiting_ = false; break;
        default: break;
        }
        return false;
    }

private:
    QWidget& window_;
    std::function<void()> place_;
    bool waiting_ = false;
};

} // namespace

QWidget* ProgramMainWindow()
{
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (qobject_cast<QMainWindow*>(window) && window->isVisible())
            return window;
    }
    return nullptr;
}

QScreen* ProgramScreen()
{
    for (QWidget* window : {ProgramMainWindow(), QApplication::activeWindow()}) {
        if (window && window->screen())
            return window->screen();
    }
    return QGuiApplication::primaryScreen();
}

bool FrameKnown(const QWidget& window)
{
    return window.isVisible() && window.frameGeometry() != window.geometry();
}

QMargins FrameMargins(const QWidget& window, const QWidget* reference)
{
    for (const QWidget* framed : {&window, reference}) {
        if (framed && FrameKnown(*framed)) {
            const QRect frame = framed->frameGeometry();
            const QRect client = framed->geometry();
            // QRect::right() is left + width - 1 in both rectangles, so the 1 cancels out: a frame
            // from 100, 816 wide, around a client from 108, 800 wide, gives 915 - 907 = 8.
            return QMargins(client.left() - frame.left(), client.top() - frame.top(), frame.right() - client.right(),
                frame.bottom() - client.bottom());
        }
    }
    const QStyle* style = window.style();
    const int border = style->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, &window);
    const int titleBar = style->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &window);
    return QMargins(border, titleBar + border, border, border);
}

QPoint CentredTopLeft(QSize frameSize, const QRect& area)
{
    const int left = area.left() + (area.width() - frameSize.width()) / 2;
    const int top = area.top() + (area.height() - frameSize.height()) / 2;
    return {std::max(left, area.left()), std::max(top, area.top())};
}

QPoint InsideArea(QPoint topLeft, QSize frameSize, const QRect& area)
{
    // The far edge is limited first and the near edge last, so the near edge wins: a 1200 wide
    // frame in an area from 0 to 1000 gives -200, then 0.
    const int left = std::min(topLeft.x(), area.left() + area.width() - frameSize.width());
    const int top = std::min(topLeft.y(), area.top() + area.height() - frameSize.height());
    return {std::max(left, area.left()), std::max(top, area.top())};
}

void KeepInsideScreen(QWidget& window)
{
    const auto keepInside = [&window] {
        const QScreen* screen = QGuiApplication::screenAt(window.pos());
        if (!screen)
            screen = QGuiApplication::primaryScreen();
        if (!screen)
            return;
        // size() is the client area alone, while pos() is the frame's corner, so the margins are
        // added before the two are used together.
        const QSize frameSize = window.size().grownBy(FrameMargins(window, nullptr));
        window.move(InsideArea(window.pos(), frameSize, screen->availableGeometry()));
    };
    keepInside();
    // Once, for the first frame: a window the user has moved since stays
    // where it is when it is shown again.
    auto firstFrame = std::make_shared<bool>(true);
    // The watch calls this after every showing; the shared flag outlives this function and turns
    // later calls into no-ops.
    PlaceAgainWhenFramed(window, [keepInside, firstFrame] {
        if (std::exchange(*firstFrame, false))
            keepInside();
    });
}

void FitInAvailableArea(QWidget& window)
{
    const QScreen* screen = ProgramScreen();
    if (!screen)
        return;
    const QSize room = screen->availableGeometry().size().shrunkBy(FrameMargins(window, ProgramMainWindow()));
    // The minimum is lowered first because resize() does not go below it.
    window.setMinimumSize(window.minimumSizeHint().boundedTo(room));
    window.resize(window.sizeHint().boundedTo(room));
}

void PlaceAgainWhenFramed(QWidget& window, std::function<void()> place)
{
    new PlacementWatch(window, std::move(place));
}
