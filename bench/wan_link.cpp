// The emulated slow link of bench/wan. It creates a tun device, reads every packet the kernel routes
// into it (bench/wan redirects all of the loopback interface's traffic there), and writes each one
// back after the time the link would take: first the packet's serialisation at the given rate, in
// order behind the packets before it in the same direction (FIFO), then a fixed one-way delay.
// The two directions of each TCP connection are two queues, as on a real link: a download's data
// does not hold up the acknowledgements going the other way. The side that sent the first SYN of a
// connection is the client; its packets go "up", the server's "down".
//
//   wan_link DEVICE DELAY_MS RATE_MBIT [QUEUE_PACKETS]
//
// Runs until it is stopped (SIGTERM, SIGINT), then says how many packets a full queue dropped. Needs
// CAP_NET_ADMIN (bench/wan runs it as root in a private network namespace). QUEUE_PACKETS bounds each
// direction's queue (default 10000); a packet that finds its queue full is dropped, as a router's full buffer
// does.
#include <linux/if_tun.h>
#include <net/if.h>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <poll.h>
#include <set>
#include <string>
#include <sys/ioctl.h>
#include <time.h>
#include <unistd.h>
#include <vector>

namespace {

using Nanoseconds = std::int64_t;

Nanoseconds Now() {
    timespec t{};
    ::clock_gettime(CLOCK_MONOTONIC, &t);
    return Nanoseconds{t.tv_sec} * 1'000'000'000 + t.tv_nsec;
}

struct Packet {
    std::vector<char> bytes;
    Nanoseconds due;
};

// One direction of the link: its queue, and when its line is free to start the next packet.
struct Direction {
    std::deque<Packet> queue;
    Nanoseconds lineFreeAt = 0;
    std::uint64_t dropped = 0;
};

// Tells the directions apart by TCP ports: a connection is (client port, server port), learnt from
// its first SYN. Anything else (no TCP, or a connection whose SYN was not seen) goes up.
class Directions {
public:
    bool IsDown(const char* packet, std::size_t size) {
        const auto* p = reinterpret_cast<const unsigned char*>(packet);
        if (size < 20 || (p[0] >> 4) != 4 || p[9] != 6)
            return false;
        const std::size_t tcp = (p[0] & 0x0f) * 4u;
        if (size < tcp + 14)
            return false;
        const unsigned source = p[tcp] << 8 | p[tcp + 1];
        const unsigned target = p[tcp + 2] << 8 | p[tcp + 3];
        const unsigned flags = p[tcp + 13];
        const bool syn = flags & 0x02, ack = flags & 0x10;
        if (syn && !ack) {
            clients_.erase(target << 16 | source); // the ports are in use again the other way round
            clients_.insert(source << 16 | target);
            return false;
        }
        return clients_.count(target << 16 | source) != 0;
    }

private:
    std::set<unsigned> clients_; // client port << 16 | server port
};

volatile std::sig_atomic_t stopRequested = 0;

void RequestStop(int) {
    stopRequested = 1;
}

int OpenTun(const char* name) {
    const int fd = ::open("/dev/net/tun", O_RDWR | O_CLOEXEC);
    if (fd < 0)
        return -1;
    ifreq request{};
    request.ifr_flags = IFF_TUN | IFF_NO_PI;
    std::strncpy(request.ifr_name, name, IFNAMSIZ - 1);
    if (::ioctl(fd, TUNSETIFF, &request) != 0 || ::fcntl(fd, F_SETFL, O_NONBLOCK) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: wan_link DEVICE DELAY_MS RATE_MBIT [QUEUE_PACKETS]\n");
        return 2;
    }
    const Nanoseconds delay = static_cast<Nanoseconds>(std::atof(argv[2]) * 1e6);
    const double bitsPerSecond = std::atof(argv[3]) * 1e6;
    const std::size_t queueLimit = argc > 4 ? std::strtoul(argv[4], nullptr, 10) : 10000;
    if (delay < 0 || bitsPerSecond <= 0 || queueLimit == 0) {
        std::fprintf(stderr, "wan_link: the delay must be >= 0, the rate and the queue > 0\n");
        return 2;
    }
    const int tun = OpenTun(argv[1]);
    if (tun < 0) {
        std::fprintf(stderr, "wan_link: cannot create the tun device %s: %s\n", argv[1],
                     std::strerror(errno));
        return 1;
    }
    std::printf("wan_link: %s, %.1f ms each way, %.1f Mbit/s\n", argv[1], static_cast<double>(delay) / 1e6,
                bitsPerSecond / 1e6);
    std::fflush(stdout);

    Direction up, down;
    Directions directions;
    std::vector<char> buffer(65536);
    struct sigaction stop {};
    stop.sa_handler = RequestStop;
    ::sigaction(SIGTERM, &stop, nullptr);
    ::sigaction(SIGINT, &stop, nullptr);
    while (!stopRequested) {
        Nanoseconds now = Now();
        for (Direction* d : {&up, &down})
            while (!d->queue.empty() && d->queue.front().due <= now) {
                const Packet& packet = d->queue.front();
                // A write the device refuses (it went down) loses the packet, as a broken link would.
                [[maybe_unused]] const ssize_t written =
                    ::write(tun, packet.bytes.data(), packet.bytes.size());
                d->queue.pop_front();
            }
        Nanoseconds next = -1;
        for (Direction* d : {&up, &down})
            if (!d->queue.empty() && (next < 0 || d->queue.front().due < next))
                next = d->queue.front().due;
        timespec wait{};
        if (next >= 0) {
            const Nanoseconds left = next > now ? next - now : 0;
            wait = {static_cast<time_t>(left / 1'000'000'000), static_cast<long>(left % 1'000'000'000)};
        }
        pollfd p{tun, POLLIN, 0};
        if (::ppoll(&p, 1, next >= 0 ? &wait : nullptr, nullptr) < 0 && errno != EINTR) {
            std::perror("wan_link: ppoll");
            return 1;
        }
        if (!(p.revents & POLLIN))
            continue;
        for (;;) {
            const ssize_t n = ::read(tun, buffer.data(), buffer.size());
            if (n <= 0)
                break;
            now = Now();
            Direction& d = directions.IsDown(buffer.data(), static_cast<std::size_t>(n)) ? down : up;
            if (d.queue.size() >= queueLimit) {
                ++d.dropped;
                continue;
            }
            const auto sending = static_cast<Nanoseconds>(static_cast<double>(n) * 8 * 1e9 / bitsPerSecond);
            d.lineFreeAt = (d.lineFreeAt > now ? d.lineFreeAt : now) + sending;
            d.queue.push_back({std::vector<char>(buffer.data(), buffer.data() + n), d.lineFreeAt + delay});
        }
    }
    if (up.dropped + down.dropped > 0)
        std::printf("wan_link: %llu packets dropped at a full queue\n",
                    static_cast<unsigned long long>(up.dropped + down.dropped));
    return 0;
}
