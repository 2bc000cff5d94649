#include "Unit1.h"

#include "Unit2.h"
#include "Unit3.h"
#include "age_file.h"
#include "accessible_widgets.h"
#include "coded_file.h"
#include "command_blocker.h"
#include "dark_palette.h"
#include "file_io.h"
#include "file_names.h"
#include "form1_operations.h"
#include "form_style.h"
#include "info_texts.h"
#include "keyboard_use.h"
#include "keystream.h"
#include "message_box.h"
#include "pictures.h"
#include "registry.h"
#include "run_steps.h"
#include "settings_store.h"
#include "termination_signals.h"
#include "shared_state.h"
#include "texts.h"
#include "window_frame.h"
#include "wipe.h"
#include "wipe_reach.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDialog>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QMimeData>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QUrl>

#include <optional>
#include <utility>

TForm1* Form1 = nullptr;

namespace {

const QString AllFiles = QStringLiteral("Все файлы (*)");
const QString CodedFiles = QStringLiteral("Закод. файлы (*.coded)");
const QString AgeFiles = QStringLiteral("age (*.age)");
const QString StopQuestion = QStringLiteral("Остановить выполняемую операцию?");

// How much of a window's top must be on some screen for its title bar to be
// within reach of the mouse.
constexpr int TitleBarAllowance = 20;

QCheckBox* MakeCheckBox(QWidget* parent, const char* name, const QString& text, QRect geometry)
{
    auto* box = new QCheckBox(text, parent);
    box->setObjectName(name);
    box->setGeometry(geometry);
    KeepIndicatorVisible(*box);
    return box;
}

QPushButton* MakeBitBtn(QWidget* parent, const char* name, const QString& text, const char* picture, int left)
{
    auto* button = new QPushButton(Picture(picture), text, parent);
    button->setObjectName(name);
    button->setGeometry(left, 200, 113, 25);
    button->setIconSize(QSize(16, 16));
    return button;
}

// Whether a window whose frame starts at `topLeft` shows any part of its
// title bar on one of the screens.
bool TitleBarOnSomeScreen(QPoint topLeft, int width)
{
    const QRect titleBar(topLeft, QSize(width, TitleBarAllowance));
    for (const QScreen* screen : QGuiApplication::screens()) {
        if (screen->geometry().intersects(titleBar))
            return true;
    }
    return false;
}

// The local files among the dragged items, in their order; folders, which
// cannot be encrypted, are left out.
QList<FilePath> DraggedFiles(const QMimeData* data)
{
    QList<FilePath> files;
    if (!data || !data->hasUrls())
        return files;
    for (const QUrl& url : data->urls()) {
        if (!url.isLocalFile())
            continue;
        const FilePath path = LocalPathOf(url);
        if (!path.IsEmpty() && !IsFolder(path))
            files.append(path);
    }
    return files;
}

// The size of a file handed in from outside, when it opens for reading; nothing
// for a file that is missing, unreadable or no regular file (a folder). The
// run opens the file again anyway and reports what it finds then: this look
// only names such a file before any password is asked for it.
std::optional<std::int64_t> ReadableSize(const FilePath& path, int* failure = nullptr)
{
    int error = 0;
    const std::optional<File> file = File::OpenForReading(path.Native(), error);
    const std::optional<FileStatus> status = file ? file->Status() : std::nullopt;
    if (failure)
        *failure = error;
    if (!status)
        return std::nullopt;
    return status->size;
}

// Names the file that did not open, and why where the system says.
void ReportUnreadable(const FilePath& path)
{
    int error = 0;
    ReadableSize(path, &error);
    Messages().ShowError(ToWindowText(OpenFailure(path.Native(), error)));
}

// Asked when the user has turned down a file handed in from outside with
// `remaining` more still to come. Yes skips them all; No, as Escape, goes on
// with the next. Yes, the default button, loses nothing: every file is left
// as it is and can be handed in again.
bool SkipRemaining(const FilePath& turnedDown, int remaining)
{
    return Messages().AskYesNo(ToWindowText(Texts::SkipRemainingFiles(turnedDown.Native(), remaining))) ==
           MessageAnswer::Yes;
}

// Dropped files are opened, never moved: a drag offered only as a move
// (after which some file managers delete the original) is refused.
bool OffersCopy(const QDropEvent* event)
{
    return (event->possibleActions() & Qt::CopyAction) != 0;
}

} // namespace

TForm1::TForm1()
    : OpenDialog1(FileDialogKind::Open, "OpenDialog1", QStringLiteral("Зашифровать файл"), {AllFiles}),
      SaveDialog1(FileDialogKind::Save, "SaveDialog1", {}, {CodedFiles, AgeFiles, AllFiles}, QStringLiteral("coded")),
      OpenDialog2(
          FileDialogKind::Open, "OpenDialog2", QStringLiteral("Расшифровать файл"), {CodedFiles, AgeFiles, AllFiles}),
      SaveDialog2(FileDialogKind::Save, "SaveDialog2", {}),
      OpenDialog3(FileDialogKind::OpenSeveral, "OpenDialog3", QStringLiteral("Удалить файлы"), {AllFiles}),
      operations_(std::make_unique<Form1Operations>(*this))
{
    setObjectName("Form1");
    setWindowTitle(QString::fromLatin1(ApplicationTitle));
    SaveDialog1.SetFilterSuffixes({QStringLiteral("coded"), QStringLiteral("age"), QStringLiteral("coded")});
    SaveDialog1.SetFilterDescriptions({QStringLiteral("Прежний формат Ulmavex: скрывает файл только от случайного "
                                                      "взгляда, его пароль подбирается за секунды"),
        QStringLiteral("Надежное шифрование age (scrypt и ChaCha20-Poly1305): такие файлы открывает программа age "
                       "на любой системе"),
        QString()});
    ApplyFormStyle(this);
    BuildMenu();
    BuildClientArea();
    ShowPictures(*this, {{"padlock", BitBtn1, N3}, {"key", BitBtn2, N4}, {"cross", BitBtn3, N8},
                            {"question", nullptr, N11}, {"info", nullptr, N2}});
    setFixedSize(385, MainMenu1->sizeHint().height() + 233);
    setAcceptDrops(true);
    FormCreate();
    // The window opens with the focus on the first command.
    BitBtn1->setFocus();
    terminationSignals_ = std::make_unique<TerminationSignals>([this] { EndOnRequest(); });
}

TForm1::~TForm1() = default;

void TForm1::BuildMenu()
{
    MainMenu1 = menuBar();
    MainMenu1->setObjectName("MainMenu1");

    N1 = MainMenu1->addMenu(QStringLiteral("&Файл"));
    N1->setObjectName("N1");
    N3 = N1->addAction(Picture("padlock"), QStringLiteral("Зашифровать"), this, &TForm1::N3Click);
    N4 = N1->addAction(Picture("key"), QStringLiteral("Расшифровать"), this, &TForm1::N4Click);
    N7 = N1->addSeparator();
    N8 = N1->addAction(Picture("cross"), QStringLiteral("Удалить"), this, &TForm1::N8Click);
    N5 = N1->addSeparator();
    N6 = N1->addAction(QStringLiteral("Выход"), this, &TForm1::N6Click);

    N9 = MainMenu1->addMenu(QStringLiteral("&Справка"));
    N9->setObjectName("N9");
    N11 = N9->addAction(Picture("question"), QStringLiteral("Помощь"), this, &TForm1::N11Click);
    N2 = N9->addAction(Picture("info"), QStringLiteral("О надежности..."), this, &TForm1::N2Click);
    N10 = N9->addAction(QStringLiteral("О программе"), this, &TForm1::N10Click);

    const std::pair<QAction*, const char*> names[] = {
        {N3, "N3"}, {N4, "N4"}, {N7, "N7"}, {N8, "N8"}, {N5, "N5"}, {N6, "N6"}, {N11, "N11"}, {N2, "N2"}, {N10, "N10"}};
    for (auto [action, name] : names)
        action->setObjectName(name);
}

void TForm1::BuildClientArea()
{
    ClientArea = new QWidget(this);
    ClientArea->setObjectName("ClientArea");
    ClientArea->setFixedSize(385, 233);
    setCentralWidget(ClientArea);

    CheckBox1 = MakeCheckBox(ClientArea, "CheckBox1", QStringLiteral("CheckBox1"), {256, 32, 73, 17});
    CheckBox2 = MakeCheckBox(ClientArea, "CheckBox2", QStringLiteral("CheckBox2"), {256, 56, 73, 17});
    CheckBox1->hide();
    CheckBox2->hide();
    HideFromScreenReaders(*CheckBox1);
    HideFromScreenReaders(*CheckBox2);
    connect(CheckBox1, &QCheckBox::clicked, this, &TForm1::CheckBox1Click);
    connect(CheckBox2, &QCheckBox::clicked, this, &TForm1::CheckBox2Click);

    GroupBox1 = new QGroupBox(QStringLiteral("Процесс"), ClientArea);
    GroupBox1->setObjectName("GroupBox1");
    GroupBox1->setGeometry(8, 0, 369, 97);
    Label1 = new QLabel(GroupBox1);
    Label1->setObjectName("Label1");
    Label1->setGeometry(8, 24, 353, 33);
    Label1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Both lines show file names, which are text and never markup.
    Label1->setTextFormat(Qt::PlainText);
    Label2 = new QLabel(GroupBox1);
    Label2->setObjectName("Label2");
    Label2->setGeometry(8, 56, 85, 13);
    Label2->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Label2->setTextFormat(Qt::PlainText);
    ExposeAsStatusLine(*Label1);
    ExposeAsAnnouncingStatusLine(*Label2);
    ProgressBar1 = new QProgressBar(GroupBox1);
    ProgressBar1->setObjectName("ProgressBar1");
    ProgressBar1->setGeometry(2, 78, 365, 17);
    ProgressBar1->setTextVisible(false);
    ProgressBar1->setRange(0, 1);
    ProgressBar1->setValue(0);

    GroupBox2 = new QGroupBox(QStringLiteral("Параметры шифрования"), ClientArea);
    GroupBox2->setObjectName("GroupBox2");
    GroupBox2->setGeometry(8, 104, 369, 89);
    CheckBox3 = MakeCheckBox(GroupBox2, "CheckBox3", QStringLiteral("Удалить исходный файл"), {16, 24, 145, 17});
    CheckBox4 = MakeCheckBox(GroupBox2, "CheckBox4", QStringLiteral("Оставить имя по умолчанию"), {16, 56, 169, 17});
    CheckBox5 = MakeCheckBox(GroupBox2, "CheckBox5", QStringLiteral("Не подтверждать удаление"), {192, 24, 161, 17});

    BitBtn1 = MakeBitBtn(ClientArea, "BitBtn1", QStringLiteral("Зашифровать"), "padlock", 8);
    BitBtn2 = MakeBitBtn(ClientArea, "BitBtn2", QStringLiteral("Расшифровать"), "key", 136);
    BitBtn3 = MakeBitBtn(ClientArea, "BitBtn3", QStringLiteral("Удалить"), "cross", 264);
    connect(BitBtn1, &QPushButton::clicked, this, &TForm1::N3Click);
    connect(BitBtn2, &QPushButton::clicked, this, &TForm1::N4Click);
    connect(BitBtn3, &QPushButton::clicked, this, &TForm1::N8Click);

    setTabOrder(CheckBox3, CheckBox4);
    setTabOrder(CheckBox4, CheckBox5);
    setTabOrder(CheckBox5, BitBtn1);
    setTabOrder(BitBtn1, BitBtn2);
    setTabOrder(BitBtn2, BitBtn3);
    PressButtonsWithEnter(*this);
}

void TForm1::FormCreate()
{
    LoadSettings();
}

void TForm1::FormClose()
{
    SaveSettings();
}

void TForm1::closeEvent(QCloseEvent* event)
{
    // During a run the blocker takes the request to close and asks whether
    // to stop; on Yes the window closes once the run is over.
    if (busy_) {
        event->ignore();
        return;
    }
    closeAfterRun_ = false;
    // Settings that cannot be saved must not keep the program from ending.
    RunReportingExceptions([this] { FormClose(); });
    event->accept();
}

void TForm1::keyPressEvent(QKeyEvent* event)
{
    // F10 opens the first menu, as in other desktop programs; from there the
    // arrows, Enter and Escape reach every command. (Alt alone and Alt with
    // a title's underlined letter are the menu bar's own.)
    if (event->key() == Qt::Key_F10 && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        MainMenu1->setActiveAction(N1->menuAction());
        event->accept();
        return;
    }
    QMainWindow::keyPressEvent(event);
}

void TForm1::LoadSettings()
{
    Registry registry;
    const StoredSettings settings = ReadStoredSettings(registry);
    QPoint position(settings.left, settings.top);
    bool chosenByUser = PositionStored(registry);
    // A position that shows no part of the title bar on any screen (a monitor
    // since unplugged) would leave the window out of the user's reach.
    if (!TitleBarOnSomeScreen(position, width())) {
        position = QPoint(FirstLeft, FirstTop);
        chosenByUser = false;
    }
    move(position);
    // The program's own choice of place does not put the window partly off a
    // small screen (or one with a large scale); the user's is kept as it is.
    if (!chosenByUser)
        KeepInsideScreen(*this);
    CheckBox3->setChecked(settings.deleteOriginal);
    CheckBox4->setChecked(settings.defaultName);
    CheckBox5->setChecked(settings.noDeleteConfirm);
    SaveDialog1.SetSelectedFilter(settings.ageType ? AgeFilterIndex : 0);
}

void TForm1::SaveSettings()
{
    Registry registry;
    StoredSettings settings;
    settings.left = x();
    settings.top = y();
    settings.deleteOriginal = CheckBox3->isChecked();
    settings.defaultName = CheckBox4->isChecked();
    settings.noDeleteConfirm = CheckBox5->isChecked();
    settings.ageType = SaveDialog1.SelectedFilter() == AgeFilterIndex;
    WriteStoredSettings(registry, settings); // a failure must not keep the program from ending
}

// The window's state for the length of one run: busy, closed to commands
// except for the stop question, with its commands greyed out and the busy
// cursor up. Every way out of the run puts all of it back; a request to
// close that the user confirmed during the run is carried out afterwards,
// from the event loop.
class TForm1::RunScope {
public:
    explicit RunScope(TForm1& form)
        : form_(form), focus_(form.focusWidget()), blocker_(&form, [&form](bool closing) { form.AskToStop(closing); })
    {
        form_.busy_ = true;
        form_.stopRequested_ = false;
        form_.closeAfterRun_ = false;
        form_.SetCommandsEnabled(false);
        QApplication::setOverrideCursor(Qt::BusyCursor);
    }

    ~RunScope()
    {
        QApplication::restoreOverrideCursor();
        form_.SetCommandsEnabled(true);
        if (focus_)
            focus_->setFocus();
        form_.busy_ = false;
        if (form_.closeAfterRun_)
            QTimer::singleShot(0, &form_, [form = &form_] { form->close(); });
    }

    RunScope(const RunScope&) = delete;
    RunScope& operator=(const RunScope&) = delete;

private:
    TForm1& form_;
    QPointer<QWidget> focus_; // greying out a widget takes its focus away
    CommandBlocker blocker_;
};

void TForm1::SetCommandsEnabled(bool enabled)
{
    for (QWidget* widget : std::initializer_list<QWidget*>{BitBtn1, BitBtn2, BitBtn3, CheckBox3, CheckBox4, CheckBox5})
        widget->setEnabled(enabled);
    for (QAction* action : {N1->menuAction(), N3, N4, N8, N6, N9->menuAction(), N11, N2, N10})
        action->setEnabled(enabled);
}

void TForm1::AskToStop(bool closing)
{
    // A stop already asked for needs no second answer: closing now only
    // adds closing the window once the run is over.
    if (stopRequested_) {
        closeAfterRun_ = closeAfterRun_ || closing;
        return;
    }
    // One question at a time, and none over a question or dialog of the run
    // itself: it comes when the run has only the window system to serve.
    if (askingToStop_ || QApplication::activeModalWidget())
        return;
    askingToStop_ = true;
    bool stop = false;
    RunReportingExceptions([&stop] {
        NormalCursor arrow;
        stop = Messages().AskYesNo(StopQuestion) == MessageAnswer::Yes;
    });
    askingToStop_ = false;
    if (!stop)
        return;
    // The engine asks after the block it is on and ends the run.
    stopRequested_ = true;
    closeAfterRun_ = closing;
}

void TForm1::EndOnRequest()
{
    endRequested_ = true;
    // The engine ends the run after the block it is on, as on Stop.
    if (busy_) {
        stopRequested_ = true;
        closeAfterRun_ = true;
    }
    // A password dialog, a file dialog or a question up is cancelled, as if
    // the user had pressed «Отменить» or No: nothing is wiped or written on
    // an answer nobody gave.
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* dialog = qobject_cast<QDialog*>(widget); dialog && dialog->isVisible() && dialog->isModal())
            QTimer::singleShot(0, dialog, [dialog] { dialog->reject(); });
    }
    // Outside a run the window closes once the dialogs are gone; a run closes
    // it when it is over.
    if (!busy_)
        QTimer::singleShot(0, this, [this] {
            if (!busy_)
                close();
        });
}

template <typename Operation>
void TForm1::RunOperation(Operation operation)
{
    RunScope run(*this);
    try {
        operation(*operations_);
    } catch (...) {
        // A run cut short by an exception ends as a failed run does; the
        // command reports the exception once the window takes commands again.
        operations_->SetResultLine(std::string(Texts::Error));
        throw;
    }
}

// Every command runs through RunReportingExceptions: an exception ends the
// command with an error box, never the program, and the window's state is put
// back on the way out (RunScope's blocker, cursor and busy flag).

void TForm1::N3Click()
{
    RunReportingExceptions([this] {
        if (busy_ || OpeningFiles() || endRequested_ || !OpenDialog1.Execute())
            return;
        Form2->exec();
    });
}

void TForm1::N4Click()
{
    RunReportingExceptions([this] {
        if (busy_ || OpeningFiles() || endRequested_ || !OpenDialog2.Execute())
            return;
        Form3->ForAgeFile(AgeKindOfPath(OpenDialog2.FileName().Native()) != AgeKind::NotAge);
        Form3->exec();
    });
}

void TForm1::CheckBox1Click()
{
    RunReportingExceptions([this] { HandOff(false, OpenDialog1); });
}

void TForm1::CheckBox2Click()
{
    RunReportingExceptions([this] { HandOff(true, OpenDialog2); });
}

void TForm1::HandOff(bool decrypt, const FileDialog& source)
{
    if (!PasswordAccepted)
        return;
    FoldPassword(Password);
    DecryptMode = decrypt;
    RunOperation([&](MainWindowOps& window) { ProcessFile(window, source.FileName().Native()); });
}

void TForm1::N8Click()
{
    RunReportingExceptions([this] { DeleteFiles(); });
}

void TForm1::DeleteFiles()
{
    if (busy_ || OpeningFiles() || endRequested_ || !OpenDialog3.Execute())
        return;
    const QList<FilePath> files = OpenDialog3.Files();
    RunOperation([&](MainWindowOps& window) {
        bool ask = true;
        for (const FilePath& file : files) {
            // A stopped wipe stops the whole command, and so does a request
            // to end the program.
            if (stopRequested_ || endRequested_)
                return;
            const std::string path = file.Native();
            bool told = false;
            if (ask && !CheckBox5->isChecked()) {
                NormalCursor arrow;
                // The question says so where the file system keeps copies of
                // the data that overwriting does not reach.
                const bool copiesKept = ReachOfOverwrite(path) == OverwriteReach::CopiesKept;
                told = copiesKept;
                switch (Messages().AskYesNoAll(
                    ToWindowText(copiesKept ? Texts::ConfirmWipeCopiesKept(path) : Texts::ConfirmWipe(path)))) {
                case MessageAnswer::Yes: break;
                case MessageAnswer::YesToAll: ask = false; break;
                case MessageAnswer::NoToAll: return;
                default: continue;
                }
            }
            WipeFile(window, path, told);
        }
    });
}

void TForm1::OpenFiles(const QList<FilePath>& paths)
{
    if (paths.isEmpty())
        return;
    const bool scheduled = OpeningFiles();
    pendingFiles_ += paths;
    // A batch already under way takes the new files on; otherwise they wait
    // for the event loop, so that the code handing them in (a drop, the
    // start of the program) is over before the first question.
    if (!scheduled)
        QTimer::singleShot(0, this, &TForm1::OpenPendingFiles);
}

void TForm1::OpenPendingFiles()
{
    if (openingFiles_)
        return;
    // The files wait until the window is free: no run going, no dialog up.
    if (busy_ || QApplication::activeModalWidget()) {
        QTimer::singleShot(100, this, &TForm1::OpenPendingFiles);
        return;
    }
    openingFiles_ = true;
    stopRequested_ = false;
    // Each file has its own password dialog and run, in the order handed in.
    QList<FilePath> queue;
    int number = 0; // of the file whose dialogs come next
    while (!stopRequested_ && !closeAfterRun_ && !endRequested_) {
        // Files handed in meanwhile join the queue; those that cannot be
        // read are named at once, before any password is asked.
        RunReportingExceptions([this, &queue] {
            for (const FilePath& path : std::exchange(pendingFiles_, {})) {
                if (ReadableSize(path))
                    queue.append(path);
                else
                    ReportUnreadable(path);
            }
        });
        if (queue.isEmpty())
            break;
        const FilePath path = queue.takeFirst();
        ++number;
        RunReportingExceptions([&] {
            const int remaining = static_cast<int>(queue.size());
            // A file the user turned down is skipped; with files still to
            // come, the user may skip them too rather than turn each down.
            if (OpenQueuedFile(path, number, number + remaining) && remaining > 0 && SkipRemaining(path, remaining))
                queue.clear();
        });
    }
    pendingFiles_.clear();
    openingFiles_ = false;
}

bool TForm1::OpenQueuedFile(const FilePath& path, int number, int count)
{
    // Looked at again: the file may have gone since the batch came in.
    const std::optional<std::int64_t> size = ReadableSize(path);
    if (!size) {
        ReportUnreadable(path);
        return false;
    }
    if (count == 1)
        return OpenFile(path);
    // With several files the status line tells which one the password and
    // save dialogs are for, until a run puts its own status there.
    const std::string before = operations_->StatusLine();
    const std::string status = Texts::QueuedFileStatus(path.Native(), number, count, *size);
    operations_->SetStatusLine(status);
    const bool turnedDown = OpenFile(path);
    // Without a run the status line shows the last run's again.
    if (operations_->StatusLine() == status)
        operations_->SetStatusLine(before);
    return turnedDown;
}

bool TForm1::OpenFile(const FilePath& path)
{
    // As N3Click and N4Click with the open dialog's choice already made:
    // the hand-offs take the file from the dialog, which keeps it as its
    // last choice. The save dialogs then open in the file's folder, as they
    // would after the open dialog, not wherever the program was started.
    RememberFolder(path.Folder());
    const int saveCancels = operations_->SaveDialogsCancelled();
    const QByteArray name = path.Bytes().toLower();
    const bool age = AgeKindOfPath(path.Native()) != AgeKind::NotAge;
    if (name.endsWith(".coded") || name.endsWith(".age") || age) {
        OpenDialog2.SetFileName(path);
        Form3->ForAgeFile(age);
        Form3->exec();
    } else {
        OpenDialog1.SetFileName(path);
        // The encryption's save dialog offers this file's own container
        // beside it, never the name the last encryption was saved under,
        // which belongs to another file and maybe another folder.
        operations_->OfferEncryptionNames(path.Native());
        Form2->exec();
    }
    // "Продолжить" sets PasswordAccepted; cancelling leaves it clear.
    return !PasswordAccepted || operations_->SaveDialogsCancelled() != saveCancels;
}

bool TForm1::TakesDroppedFiles() const
{
    return !busy_ && !closeAfterRun_ && !OpeningFiles() && !QApplication::activeModalWidget();
}

void TForm1::dragEnterEvent(QDragEnterEvent* event)
{
    if (TakesDroppedFiles() && OffersCopy(event) && !DraggedFiles(event->mimeData()).isEmpty()) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void TForm1::dragMoveEvent(QDragMoveEvent* event)
{
    // A run may have started since the drag came in.
    if (TakesDroppedFiles() && OffersCopy(event)) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void TForm1::dropEvent(QDropEvent* event)
{
    const QList<FilePath> files = DraggedFiles(event->mimeData());
    if (!TakesDroppedFiles() || !OffersCopy(event) || files.isEmpty()) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
    OpenFiles(files);
}

void TForm1::N6Click()
{
    RunReportingExceptions([this] { close(); });
}

void TForm1::N11Click()
{
    RunReportingExceptions([] { Messages().ShowPlain(HelpText()); });
}

void TForm1::N2Click()
{
    RunReportingExceptions([] { Messages().ShowPlain(ReliabilityText()); });
}

void TForm1::N10Click()
{
    RunReportingExceptions([] { Messages().ShowPlain(AboutText()); });
}
