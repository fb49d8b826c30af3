// key_to_pixels: from a key press through the X server (XTEST) to the
// window's pixels showing its effect, for any X11 terminal.
//
// usage: key_to_pixels WINDOW type COUNT
//        key_to_pixels WINDOW interrupt COUNT
//        key_to_pixels WINDOW phone COUNT
//   type       presses a letter, then BackSpace, COUNT times in all, into a
//              terminal whose child echoes (cat, or a shell at its prompt);
//              each press is timed until the window's image differs from the
//              one taken before it
//   interrupt  COUNT times: types "yes" and Return, lets it run, presses
//              Ctrl-C and times it until a green pixel shows (the shell's
//              prompt has colour 46 of 256, 00ff00, as its background; the
//              output has none)
//   phone      COUNT times: taps keypad 2 (pressed and released at once: a
//              phone's key acts at its release) into a terminal with the
//              phone's keys, timed from the press until the proposed letter
//              shows; then Right accepts it and BackSpace erases it, untimed
// Prints "median p99 count" in microseconds; every figure on stderr with -v.
//
// The server reports each drawing on the screen (XDamage on the root
// window, every rectangle); after each report inside the window the window's rectangle is read back
// from the root window, so every visual and every way of drawing (core, XRender, GL) is seen the
// same. The figure is the moment the report came whose image showed the change.
#define _POSIX_C_SOURCE 200809L
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>
#include <X11/keysym.h>

#include <poll.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

static Display* dpy;
static Window root;
static Damage damage;
static int damageEvent;
static int left, top, width, height;
static int verbose;

static long long nowUs(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1000000LL + t.tv_nsec / 1000;
}

static XImage* snapshot(void) {
    return XGetImage(dpy, root, left, top, (unsigned)width, (unsigned)height, AllPlanes, ZPixmap);
}

static int sameImage(XImage* a, XImage* b) {
    return memcmp(a->data, b->data, (size_t)a->bytes_per_line * (size_t)a->height) == 0;
}

// The screen is 24 bits deep, 32 bits a pixel (Xvfb -screen 0 WxHx24).
static int hasGreen(XImage* image) {
    for (int y = 0; y < image->height; ++y)
        for (int x = 0; x < image->width; ++x) {
            const unsigned p = ((const unsigned*)(image->data + y * image->bytes_per_line))[x];
            const int r = (int)(p >> 16 & 0xff), g = (int)(p >> 8 & 0xff), b = (int)(p & 0xff);
            if (g >= 200 && r < 60 && b < 60)
                return 1;
        }
    return 0;
}

// Waits for the next drawing report, at most timeoutMs; its time, or -1.
static long long nextDamage(int timeoutMs) {
    const long long deadline = nowUs() + timeoutMs * 1000LL;
    for (;;) {
        while (XPending(dpy)) {
            XEvent event;
            XNextEvent(dpy, &event);
            if (event.type != damageEvent + XDamageNotify)
                continue;
            // Drawings elsewhere on the screen (another terminal busy) do not count.
            const XRectangle r = ((XDamageNotifyEvent*)&event)->area;
            if (r.x < left + width && r.x + r.width > left && r.y < top + height &&
                r.y + r.height > top)
                return nowUs();
        }
        const long long remaining = deadline - nowUs();
        if (remaining <= 0)
            return -1;
        struct pollfd p = {ConnectionNumber(dpy), POLLIN, 0};
        poll(&p, 1, (int)(remaining / 1000) + 1);
    }
}

// Until nothing has been drawn for quietMs (at most 5 s).
static void waitQuiet(int quietMs) {
    const long long limit = nowUs() + 5000000LL;
    while (nextDamage(quietMs) >= 0 && nowUs() < limit) {
    }
}

static void key(KeySym sym, int down) {
    XTestFakeKeyEvent(dpy, XKeysymToKeycode(dpy, sym), down, CurrentTime);
    XFlush(dpy);
}

static void tap(KeySym sym) {
    key(sym, 1);
    key(sym, 0);
}

// The time from `since` until the image differs from `before` (or, with
// green, shows a green pixel); -1 after 5 s.
static long long untilShown(long long since, XImage* before, int green) {
    for (;;) {
        const long long at = nextDamage(5000);
        if (at < 0)
            return -1;
        XImage* image = snapshot();
        const int shown = green ? hasGreen(image) : !sameImage(image, before);
        XDestroyImage(image);
        if (shown)
            return at - since;
    }
}

static int compare(const void* a, const void* b) {
    const long long x = *(const long long*)a, y = *(const long long*)b;
    return (x > y) - (x < y);
}

int main(int argc, char** argv) {
    int argi = 1;
    if (argi < argc && strcmp(argv[argi], "-v") == 0) {
        verbose = 1;
        ++argi;
    }
    if (argc - argi != 3) {
        fprintf(stderr, "usage: key_to_pixels [-v] WINDOW type|interrupt|phone COUNT\n");
        return 2;
    }
    const Window window = (Window)strtoul(argv[argi], NULL, 0);
    const int interrupt = strcmp(argv[argi + 1], "interrupt") == 0;
    const int phone = strcmp(argv[argi + 1], "phone") == 0;
    const int count = atoi(argv[argi + 2]);
    dpy = XOpenDisplay(NULL);
    int base, error, major, minor;
    if (!dpy || !XTestQueryExtension(dpy, &base, &error, &major, &minor) ||
        !XDamageQueryExtension(dpy, &damageEvent, &error)) {
        fprintf(stderr, "key_to_pixels: no display with XTEST and DAMAGE\n");
        return 1;
    }
    root = DefaultRootWindow(dpy);
    XWindowAttributes attributes;
    Window child;
    if (!XGetWindowAttributes(dpy, window, &attributes) ||
        !XTranslateCoordinates(dpy, window, root, 0, 0, &left, &top, &child)) {
        fprintf(stderr, "key_to_pixels: no window %s\n", argv[argi]);
        return 1;
    }
    width = attributes.width;
    height = attributes.height;
    XRaiseWindow(dpy, window);
    XSetInputFocus(dpy, window, RevertToParent, CurrentTime);
    damage = XDamageCreate(dpy, root, XDamageReportRawRectangles);
    XSync(dpy, False);
    waitQuiet(200);

    long long* samples = calloc((size_t)count, sizeof *samples);
    int taken = 0;
    for (int i = 0; i < count; ++i) {
        if (interrupt) {
            tap(XK_y);
            tap(XK_e);
            tap(XK_s);
            tap(XK_Return);
            // Long enough for the output to fill the window and push the prompt out.
            const long long start = nowUs();
            XImage* image = NULL;
            do {
                if (image)
                    XDestroyImage(image);
                nextDamage(100);
                image = snapshot();
            } while (hasGreen(image) || nowUs() - start < 300000);
            XDestroyImage(image);
            const long long t0 = nowUs();
            key(XK_Control_L, 1);
            tap(XK_c);
            key(XK_Control_L, 0);
            const long long took = untilShown(t0, NULL, 1);
            if (took >= 0)
                samples[taken++] = took;
            waitQuiet(100);
        } else if (phone) {
            waitQuiet(30);
            XImage* before = snapshot();
            const long long t0 = nowUs();
            tap(XK_2);
            const long long took = untilShown(t0, before, 0);
            XDestroyImage(before);
            if (took >= 0)
                samples[taken++] = took;
            waitQuiet(30);
            tap(XK_Right);
            waitQuiet(30);
            tap(XK_BackSpace);
        } else {
            waitQuiet(30);
            XImage* before = snapshot();
            const KeySym sym = i % 2 == 0 ? XK_a + (KeySym)(i / 2 % 26) : XK_BackSpace;
            const long long t0 = nowUs();
            key(sym, 1);
            const long long took = untilShown(t0, before, 0);
            key(sym, 0);
            XDestroyImage(before);
            if (took >= 0)
                samples[taken++] = took;
        }
        if (verbose && taken > 0)
            fprintf(stderr, "%lld\n", samples[taken - 1]);
    }
    if (taken == 0) {
        fprintf(stderr, "key_to_pixels: nothing was shown\n");
        return 1;
    }
    qsort(samples, (size_t)taken, sizeof *samples, compare);
    const int p99 = (int)((taken - 1) * 99 / 100);
    printf("%lld %lld %d\n", samples[taken / 2], samples[p99], taken);
    XCloseDisplay(dpy);
    free(samples);
    return taken == count ? 0 : 1;
}
