// startup-wait PROGRAM [ARG...]
// Starts PROGRAM on $DISPLAY and waits until it maps its first top-level
// window; then ends it and prints "<milliseconds to the map> <peak RSS KiB>
// <CPU milliseconds it used>".
// With STARTUP_SMAPS=FILE set, the program is stopped at the map and its
// memory map (/proc/PID/smaps) copied to FILE before it is ended: what each
// library, file and the heap hold resident at that moment.
// Meant for a bare X server (Xvfb, no window manager), where top-level
// windows are children of the root.

#include <X11/Xlib.h>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <sys/resource.h>
#include <sys/select.h>
#include <sys/wait.h>
#include <unistd.h>

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: startup-wait PROGRAM [ARG...]\n");
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "startup-wait: no display\n");
        return 2;
    }
    XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
    XSync(display, False);

    const auto start = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child == 0) {
        execvp(argv[1], argv + 1);
        _exit(127);
    }
    if (child < 0)
        return 2;

    bool mapped = false;
    const int fd = ConnectionNumber(display);
    while (!mapped) {
        while (XPending(display)) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == MapNotify)
                mapped = true;
        }
        if (mapped)
            break;
        int status = 0;
        if (waitpid(child, &status, WNOHANG) == child) {
            std::fprintf(stderr, "startup-wait: %s ended before showing a window\n", argv[1]);
            return 1;
        }
        fd_set readable;
        FD_ZERO(&readable);
        FD_SET(fd, &readable);
        timeval tick{0, 2000};
        select(fd + 1, &readable, nullptr, nullptr, &tick);
    }
    const auto shown = std::chrono::steady_clock::now();
    if (const char* smaps = std::getenv("STARTUP_SMAPS")) {
        kill(child, SIGSTOP);
        std::ifstream from("/proc/" + std::to_string(child) + "/smaps");
        std::ofstream(smaps) << from.rdbuf();
    }
    kill(child, SIGKILL);
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    const double cpu = (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3
                       + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
    std::printf("%.1f %ld %.1f\n", std::chrono::duration<double, std::milli>(shown - start).count(),
                usage.ru_maxrss, cpu);
    XCloseDisplay(display);
    return 0;
}
