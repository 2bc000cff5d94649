// The built program, started as a user would start it: from its first moment
// its memory is kept out of core dumps and away from other programs, and a
// file size limit cannot kill it.
#include "test_files.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QThread>

#include <csignal>
#include <fstream>
#include <grp.h>
#include <sstream>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The user the program runs as here: the tester, or "nobody" for a root
// tester, since files in /proc/PID of a process that is not dumpable belong to
// root and that is how the test tells.
constexpr uid_t Nobody = 65534;

uid_t ProgramUser()
{
    return ::geteuid() == 0 ? Nobody : ::geteuid();
}

// The soft and hard limits on core file size in /proc/PID/limits.
std::string CoreLimits(qint64 pid)
{
    std::ifstream limits("/proc/" + std::to_string(pid) + "/limits");
    for (std::string line; std::getline(limits, line);) {
        if (line.starts_with("Max core file size")) {
            std::istringstream fields(line.substr(std::string_view("Max core file size").size()));
            std::string soft, hard;
            fields >> soft >> hard;
            return soft + " " + hard;
        }
    }
    return "?";
}

// Whether the process ignores `signal`, from the SigIgn mask in
// /proc/PID/status.
bool Ignores(qint64 pid, int signal)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.starts_with("SigIgn:"))
            return (std::stoull(line.substr(7), nullptr, 16) >> (signal - 1)) & 1;
    return false;
}

// Who owns /proc/PID/status: the process's own user while it is dumpable,
// root once it is not.
uid_t ProcOwner(qint64 pid)
{
    struct stat status {};
    if (::stat(("/proc/" + std::to_string(pid) + "/status").c_str(), &status) != 0)
        return static_cast<uid_t>(-1);
    return status.st_uid;
}

TEST(ProgramStart, TheProcessIsNotDumpableAndWritesNoCoreFile)
{
    const TempDir config;
    QProcess program;
    program.setProgram(QStringLiteral(ULMAVEX_PROGRAM));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), QString::fromStdString(config.path().string()));
    program.setProcessEnvironment(environment);
    program.setStandardOutputFile(QProcess::nullDevice());
    program.setStandardErrorFile(QProcess::nullDevice());
    const uid_t user = ProgramUser();
    // The program starts with core files allowed, as far as the hard limit
    // lets them be, so that what it finds is what it changes.
    program.setChildProcessModifier([user] {
        rlimit core{};
        ::getrlimit(RLIMIT_CORE, &core);
        core.rlim_cur = core.rlim_max;
        ::setrlimit(RLIMIT_CORE, &core);
        if (::geteuid() != user && (::setgroups(0, nullptr) != 0 || ::setgid(user) != 0 || ::setuid(user) != 0))
            ::_exit(126);
    });
    program.start();
    if (!program.waitForStarted(10000))
        GTEST_SKIP() << "the program cannot be started as user " << user
                     << " here: " << program.errorString().toStdString();
    const qint64 pid = program.processId();

    // Waits for the program to reach the start of main.
    QDeadlineTimer deadline(10000);
    while (ProcOwner(pid) != 0 && program.state() == QProcess::Running && !deadline.hasExpired())
        QThread::msleep(10);
    EXPECT_EQ(program.state(), QProcess::Running) << "the program ended";
    EXPECT_EQ(ProcOwner(pid), 0u) << "its /proc files still belong to user " << user << ": the process is dumpable";
    rlimit tester{};
    ::getrlimit(RLIMIT_CORE, &tester);
    if (tester.rlim_max != 0) {
        EXPECT_EQ(CoreLimits(pid), "0 0");
    }
    // Set before the process stops being dumpable: a write past the file
    // size limit fails instead of killing the program mid-run.
    EXPECT_TRUE(Ignores(pid, SIGXFSZ));

    program.kill();
    program.waitForFinished();
}

} // namespace
