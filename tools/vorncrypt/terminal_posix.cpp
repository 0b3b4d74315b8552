#include <fcntl.h>
#include <sys/select.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>

#include "secrets.h"
#include "terminal.h"

namespace {

// A signal that comes while the echo is off ends the read; the terminal
// is put back before the signal is raised again with its own effect. The
// signals stay blocked but while the read waits (pselect unblocks them
// atomically), so that one that comes just before the wait ends it too,
// instead of being noted while the read blocks on.
volatile std::sig_atomic_t caught = 0;

void Catch(int signal) { caught = signal; }

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGTSTP, SIGTTIN, SIGTTOU};

struct SavedActions {
    struct sigaction action[sizeof kSignals / sizeof kSignals[0]];
};

// A signal the program was started ignoring (as a shell ignores SIGINT for
// a command in the background) stays ignored.
void CatchSignals(SavedActions& saved) {
    struct sigaction catching {};
    catching.sa_handler = Catch;
    sigemptyset(&catching.sa_mask);
    catching.sa_flags = 0;  // no SA_RESTART: the read returns
    caught = 0;
    for (size_t i = 0; i < sizeof kSignals / sizeof kSignals[0]; ++i) {
        sigaction(kSignals[i], nullptr, &saved.action[i]);
        if (saved.action[i].sa_handler != SIG_IGN) sigaction(kSignals[i], &catching, nullptr);
    }
}

sigset_t CaughtSignals() {
    sigset_t set;
    sigemptyset(&set);
    for (const int signal : kSignals) sigaddset(&set, signal);
    return set;
}

void RestoreSignals(const SavedActions& saved) {
    for (size_t i = 0; i < sizeof kSignals / sizeof kSignals[0]; ++i) {
        sigaction(kSignals[i], &saved.action[i], nullptr);
    }
}

void WriteAll(int fd, const std::string& text) {
    for (size_t done = 0; done < text.size();) {
        const ssize_t put = write(fd, text.data() + done, text.size() - done);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) return;
        done += static_cast<size_t>(put);
    }
}

// Byte by byte up to the line end, into passphrase; the rest of a line
// too long is read and dropped, so that it is not taken as a command.
std::string ReadLine(int fd, const sigset_t& unblocked, Passphrase& passphrase) {
    bool too_long = false;
    for (;;) {
        fd_set readable;
        FD_ZERO(&readable);
        FD_SET(fd, &readable);
        if (pselect(fd + 1, &readable, nullptr, nullptr, nullptr, &unblocked) < 0) {
            if (caught != 0) return "interrupted";
            if (errno == EINTR) continue;
            return std::strerror(errno);
        }
        char byte = 0;
        const ssize_t got = read(fd, &byte, 1);
        if (got < 0) return std::strerror(errno);
        if (got == 0 || byte == '\n') break;
        too_long = too_long || !passphrase.Append(std::string_view(&byte, 1));
        Wipe(&byte, 1);
    }
    if (too_long) {
        passphrase.Clear();
        return "it is longer than " + std::to_string(Passphrase::kLongest) + " bytes";
    }
    passphrase.DropLineEnd();
    return {};
}

}  // namespace

std::string AskOnTerminal(const std::string& prompt, Passphrase& passphrase) {
    passphrase.Clear();
    const int fd = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return "there is no terminal to ask it on";
    termios saved{};
    if (tcgetattr(fd, &saved) != 0) {
        close(fd);
        return "there is no terminal to ask it on";
    }
    termios quiet = saved;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    quiet.c_lflag |= ICANON;
    const sigset_t caught_signals = CaughtSignals();
    sigset_t unblocked;
    pthread_sigmask(SIG_BLOCK, &caught_signals, &unblocked);
    SavedActions actions;
    CatchSignals(actions);
    // The echo goes off before the prompt shows, so that nothing typed as
    // soon as it shows is seen.
    std::string problem;
    if (tcsetattr(fd, TCSAFLUSH, &quiet) != 0) {
        problem = std::strerror(errno);
    } else {
        WriteAll(fd, prompt);
        problem = ReadLine(fd, unblocked, passphrase);
        tcsetattr(fd, TCSAFLUSH, &saved);
    }
    WriteAll(fd, "\n");
    close(fd);
    RestoreSignals(actions);
    pthread_sigmask(SIG_SETMASK, &unblocked, nullptr);
    if (caught != 0) {
        passphrase.Clear();
        raise(caught);
    }
    if (!problem.empty()) passphrase.Clear();
    return problem;
}
