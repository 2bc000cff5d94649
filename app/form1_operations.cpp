#include "form1_operations.h"

#include "Unit1.h"
#include "accessible_widgets.h"
#include "age_file.h"
#include "file_names.h"
#include "message_box.h"

#include <QApplication>
#include <QCheckBox>
#include <QFileInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QProgressBar>
#include <QTextDocument>
#include <algorithm>

QString ToWindowText(const std::string& text)
{
    return QString::fromStdString(text);
}

namespace {
// Labels break lines at "\n"; the engine's texts separate them with "\r".
QString LabelText(const std::string& text)
{
    return ToWindowText(text).replace(QLatin1Char('\r'), QLatin1Char('\n'));
}
} // namespace

NormalCursor::NormalCursor() : pushed_(QApplication::overrideCursor() != nullptr)
{
    if (pushed_)
        QApplication::setOverrideCursor(Qt::ArrowCursor);
}

NormalCursor::~NormalCursor()
{
    if (pushed_)
        QApplication::restoreOverrideCursor();
}

void ShowFitted(QLabel& label, const QString& text)
{
    const QFontMetrics metrics(label.font());
    const int width = label.contentsRect().width();
    QStringList lines = text.split(QLatin1Char('\n'));
    QStringList shortened;
    for (QString& line : lines) {
        if (metrics.horizontalAdvance(line) <= width)
            continue;
        shortened.append(line);
        line = metrics.elidedText(line, Qt::ElideMiddle, width);
    }
    // A screen reader reads the whole of a shortened text (the status line's
    // accessible name; without one, its name is the text shown).
    label.setAccessibleName(shortened.isEmpty() ? QString() : text);
    label.setText(lines.join(QLatin1Char('\n')));
    // A tooltip would take markup in a name for rich text: it is given as
    // text, escaped, which also lets a very long name wrap.
    label.setToolTip(shortened.isEmpty() ? QString() : Qt::convertFromPlainText(shortened.join(QLatin1Char('\n'))));
}

void Form1Operations::SetStatusLine(const std::string& text)
{
    statusLine_ = text;
    ShowFitted(*form_.Label1, LabelText(text));
}

void Form1Operations::SetResultLine(const std::string& text)
{
    SetAnnouncedText(*form_.Label2, LabelText(text));
}

void Form1Operations::SetProgressMax(std::int64_t maximum)
{
    maximum_ = std::max<std::int64_t>(maximum, 0);
    position_ = std::clamp<std::int64_t>(position_, 0, maximum_);
    ShowProgress();
}

void Form1Operations::SetProgressPosition(std::int64_t position)
{
    position_ = std::clamp<std::int64_t>(position, 0, maximum_);
    ShowProgress();
}

void Form1Operations::ShowProgress()
{
    // The bar shows the count as a share: with more than a hundred blocks,
    // in whole percent, so that it repaints, and tells a screen reader of a
    // new value, at most once per visible step rather than for every block
    // (a long run would otherwise flood the reader until it dropped the
    // result). A maximum of 0 shows an empty bar rather than Qt's busy
    // indicator.
    constexpr std::int64_t Steps = 100;
    const std::int64_t shownMaximum = std::clamp<std::int64_t>(maximum_, 1, Steps);
    const std::int64_t shownPosition =
        maximum_ <= Steps ? position_ : static_cast<std::int64_t>(static_cast<double>(position_) / maximum_ * Steps);
    QProgressBar& bar = *form_.ProgressBar1;
    if (bar.maximum() != shownMaximum || bar.minimum() != 0)
        bar.setRange(0, static_cast<int>(shownMaximum));
    if (bar.value() != shownPosition)
        bar.setValue(static_cast<int>(shownPosition));
}

void Form1Operations::RepaintNow()
{
    form_.repaint();
}

bool Form1Operations::DeleteSourceChecked() const
{
    return form_.CheckBox3->isChecked();
}

bool Form1Operations::DefaultNameChecked() const
{
    return form_.CheckBox4->isChecked();
}

bool Form1Operations::NoDeleteConfirmChecked() const
{
    return form_.CheckBox5->isChecked();
}

std::string Form1Operations::EncryptSourceFileName() const
{
    return form_.OpenDialog1.FileName().Native();
}

FileDialog& Form1Operations::SaveDialog(SaveDialogId dialog)
{
    return dialog == SaveDialogId::SaveDialog1 ? form_.SaveDialog1 : form_.SaveDialog2;
}

void Form1Operations::SetSaveFileName(SaveDialogId dialog, const std::string& fileName)
{
    const std::string source = EncryptSourceFileName();
    if (dialog == SaveDialogId::SaveDialog1 &&
        (fileName == CodedFileNameFor(source) || fileName == AgeFileNameFor(source))) {
        OfferEncryptionNames(source);
        return;
    }
    SaveDialog(dialog).SetFileName(FilePath::FromNative(fileName));
    SaveDialog(dialog).SetNamesByFilter({});
}

void Form1Operations::OfferEncryptionNames(const std::string& source)
{
    const FilePath coded = FilePath::FromNative(CodedFileNameFor(source));
    const FilePath age = FilePath::FromNative(AgeFileNameFor(source));
    FileDialog& dialog = form_.SaveDialog1;
    dialog.SetFileName(AgeTypeChosen() ? age : coded);
    const QString codedName = QFileInfo(coded.Shown()).fileName();
    dialog.SetNamesByFilter({codedName, QFileInfo(age.Shown()).fileName(), codedName});
}

bool Form1Operations::AgeTypeChosen() const
{
    return form_.SaveDialog1.SelectedFilter() == TForm1::AgeFilterIndex;
}

std::optional<std::string> Form1Operations::RunSaveDialog(SaveDialogId dialog)
{
    NormalCursor arrow;
    FileDialog& saveDialog = SaveDialog(dialog);
    if (!saveDialog.Execute()) {
        ++saveDialogsCancelled_;
        return std::nullopt;
    }
    return saveDialog.FileName().Native();
}

void Form1Operations::ShowError(const std::string& text)
{
    NormalCursor arrow;
    Messages().ShowError(ToWindowText(text));
}

bool Form1Operations::AskYesNo(const std::string& text)
{
    NormalCursor arrow;
    return Messages().AskYesNo(ToWindowText(text)) == MessageAnswer::Yes;
}

void Form1Operations::YieldToWindowSystem()
{
    // Paints and serves the window system without waiting for anything; the
    // window's command input is blocked for the length of the run, except
    // for Escape and closing, which ask whether to stop it.
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

bool Form1Operations::StopRequested() const
{
    return form_.StopRequested();
}
