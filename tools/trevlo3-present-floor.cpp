// The floor under the window's CPU figures: what any program pays on this machine, at
// this moment, to show a 640x480 picture in a 1024x768 window through the X server's
// shared memory some number of times a second, and to sleep in between, as the game's
// window does (the picture put, the X server's answer awaited, one wait on the X
// connection to the next deadline), with no game, no SDL and one pixel changed a
// picture. tools/measure.py runs it beside the game at the menu's and the game's rate,
// so the game's own share stands apart from what the machine's state makes of waking up.
//
//   trevlo3-present-floor PICTURES_A_SECOND SECONDS     (on $DISPLAY)
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <poll.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {

constexpr int WINDOW_WIDTH = 1024, WINDOW_HEIGHT = 768;
constexpr int PICTURE_WIDTH = 640, PICTURE_HEIGHT = 480;

std::int64_t now_us() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return std::int64_t{t.tv_sec} * 1000000 + t.tv_nsec / 1000;
}

// One wait that the X connection ends, as the game's host waits.
void wait_until(Display* display, std::int64_t deadline_us) {
    const std::int64_t left = deadline_us - now_us();
    if (left <= 0) return;
    pollfd connection{ConnectionNumber(display), POLLIN, 0};
    const timespec timeout{static_cast<time_t>(left / 1000000), (left % 1000000) * 1000};
    ppoll(&connection, 1, &timeout, nullptr);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: trevlo3-present-floor PICTURES_A_SECOND SECONDS\n");
        return 2;
    }
    const double rate = std::atof(argv[1]), seconds = std::atof(argv[2]);
    if (rate <= 0 || seconds <= 0) return 2;
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr || !XShmQueryExtension(display)) {
        std::fprintf(stderr, "trevlo3-present-floor: no display with shared memory\n");
        return 1;
    }
    const int screen = DefaultScreen(display);
    const Window window = XCreateSimpleWindow(display, RootWindow(display, screen), 0, 0,
                                              WINDOW_WIDTH, WINDOW_HEIGHT, 0, 0, 0);
    XSelectInput(display, window, ExposureMask | StructureNotifyMask | KeyPressMask);
    XMapWindow(display, window);

    XShmSegmentInfo segment{};
    XImage* image =
        XShmCreateImage(display, DefaultVisual(display, screen), DefaultDepth(display, screen),
                        ZPixmap, nullptr, &segment, WINDOW_WIDTH, WINDOW_HEIGHT);
    segment.shmid =
        shmget(IPC_PRIVATE, static_cast<std::size_t>(image->bytes_per_line) * image->height,
               IPC_CREAT | 0600);
    segment.shmaddr = image->data = static_cast<char*>(shmat(segment.shmid, nullptr, 0));
    segment.readOnly = False;
    XShmAttach(display, &segment);
    XSync(display, False);
    shmctl(segment.shmid, IPC_RMID, nullptr); // gone once both sides detach
    const GC gc = XCreateGC(display, window, 0, nullptr);

    const int left = (WINDOW_WIDTH - PICTURE_WIDTH) / 2, top = (WINDOW_HEIGHT - PICTURE_HEIGHT) / 2;
    const auto period_us = static_cast<std::int64_t>(1e6 / rate);
    std::int64_t deadline = now_us();
    const std::int64_t end = deadline + static_cast<std::int64_t>(seconds * 1e6);
    auto* pixel =
        reinterpret_cast<std::uint32_t*>(image->data + top * image->bytes_per_line) + left;
    while (deadline < end) {
        *pixel ^= 0xFFFFFFu;
        XShmPutImage(display, window, gc, image, left, top, left, top, PICTURE_WIDTH,
                     PICTURE_HEIGHT, False);
        XSync(display, False); // as SDL does before the picture may be written again
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
        }
        deadline += period_us;
        wait_until(display, deadline);
    }
    XShmDetach(display, &segment);
    XCloseDisplay(display);
    shmdt(segment.shmaddr);
    return 0;
}
