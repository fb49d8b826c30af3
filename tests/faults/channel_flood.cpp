// Floods a local channel's socket with connections for the fault cases:
//   channel_flood PATH COUNT HOLD_MS MODE
// opens COUNT connections to the socket at PATH at once and holds them for
// HOLD_MS milliseconds before closing them. MODE says what each one writes:
// "idle" nothing, "partial" the start of a frame, "garbage" a frame whose
// length is out of bounds. Prints the number of connections made.
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: channel_flood PATH COUNT HOLD_MS idle|partial|garbage\n");
        return 2;
    }
    const std::string path = argv[1];
    const int count = std::atoi(argv[2]);
    const int holdMs = std::atoi(argv[3]);
    const std::string mode = argv[4];
    // A 32-bit big-endian length: 8 of a name that never comes, or far beyond 64 KiB.
    const std::string partial("\0\0\0\x08sho", 7);
    const std::string garbage("\x7f\xff\xff\xff", 4);

    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    std::vector<int> sockets;
    for (int i = 0; i < count; ++i) {
        const int s = socket(AF_UNIX, SOCK_STREAM, 0);
        if (s < 0)
            break;
        if (connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            close(s);
            continue;
        }
        const std::string& bytes = mode == "partial" ? partial : garbage;
        if (mode != "idle") [[maybe_unused]]
            ssize_t n = write(s, bytes.data(), bytes.size());
        sockets.push_back(s);
    }
    std::printf("%zu\n", sockets.size());
    std::fflush(stdout);
    usleep(useconds_t(holdMs) * 1000);
    for (int s : sockets)
        close(s);
    return 0;
}
