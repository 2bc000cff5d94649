#pragma once

// Drives Debian's age, the independent implementation our age files must
// agree with. It reads a passphrase only from a terminal, so it runs on a
// pseudo-terminal of its own and gets the passphrase typed at each prompt.

#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

struct AgeRun {
    int exitCode = -1;
    std::string terminal; // everything age wrote to its terminal
};

inline AgeRun RunAge(const std::vector<std::string>& arguments, const std::string& passphrase)
{
    AgeRun run;
    int terminal = -1;
    const pid_t child = forkpty(&terminal, nullptr, nullptr, nullptr);
    if (child < 0)
        return run;
    if (child == 0) {
        std::vector<char*> argv;
        for (const std::string& argument : arguments)
            argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        execv(ULMAVEX_AGE_PROGRAM, argv.data());
        _exit(127);
    }
    // Each prompt ("Enter passphrase", "Confirm passphrase") gets the
    // passphrase and Enter.
    std::size_t answered = 0;
    char piece[512];
    for (;;) {
        const ssize_t n = read(terminal, piece, sizeof piece);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break; // EIO once age has closed its side
        run.terminal.append(piece, static_cast<std::size_t>(n));
        std::size_t prompts = 0;
        for (std::size_t at = 0; (at = run.terminal.find("passphrase", at)) != std::string::npos; ++at)
            ++prompts;
        for (; answered < prompts; ++answered) {
            const std::string typed = passphrase + "\r";
            if (write(terminal, typed.data(), typed.size()) != static_cast<ssize_t>(typed.size()))
                break;
        }
    }
    close(terminal);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {}
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}
