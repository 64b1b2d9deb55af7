// Downloads one 512 MiB file from a local real FTP server (pyftpdlib) with our client and with curl,
// alternating the two, and copies the file with cp as the machine's limit. Prints per-run figures and
// the medians of wall and CPU time, with the ratios ours/curl.
//
//   ftp_download [RUNS]        (default 5; one warm-up run of each is not counted)
//
// The file and the downloads live in temporary folders on the same disk, removed at the end.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "core/DateTime.h"
#include "core/Format.h"
#include "core/MulDiv.h"
#include "ftp/IdFTP.h"
#include "support/FtpServer.h"
#include "support/TempDir.h"

extern char** environ;

using namespace vadoveru;

namespace {

constexpr std::int64_t kFileSize = 512LL * 1024 * 1024;

struct Sample {
    double wall = 0; // seconds
    double cpu = 0;  // user + system seconds
};

double Seconds(const timeval& t) {
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
}

double CpuSeconds(const rusage& r) {
    return Seconds(r.ru_utime) + Seconds(r.ru_stime);
}

double Elapsed(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// Runs a program to its end; its CPU time comes from the system's account of the child.
Sample RunProcess(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    if (::posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        throw std::runtime_error("cannot start " + args[0]);
    int status = 0;
    rusage usage{};
    ::wait4(pid, &status, 0, &usage);
    Sample s{Elapsed(start), CpuSeconds(usage)};
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error(args[0] + " failed");
    return s;
}

// The arithmetic of the update form's progress display, without drawing.
struct ProgressArithmetic {
    TDateTime start = 0;
    double rate = 0;
    std::string counter, status;
    std::uint32_t size = static_cast<std::uint32_t>(kFileSize);
    int gauge = 0;

    void Work(std::int64_t count) {
        const CalendarTime elapsed = DecodeDateTime(Now() - start);
        const unsigned secs =
            static_cast<std::uint16_t>(elapsed.hour * 3600 + elapsed.minute * 60 + elapsed.second);
        const double secsF = secs + elapsed.msec / 1000.0;
        counter =
            "Transferidos: " + FormatGrouped(count / 1024) + " Kb de " + FormatGrouped(size >> 10) + " Kb";
        const double percent = (100.0 / size) * static_cast<double>(count);
        std::string time;
        if (secsF > 0) {
            rate = (static_cast<double>(count) / 1024) / secsF;
            time = "Tempo de download " + FormatClock(secs / 3600, secs / 60 % 60, secs % 60);
        }
        status = "Taxa de Transferencia: " + FormatTwoDecimals(rate) + " KB/s; " + time;
        gauge = static_cast<int>(percent);
    }
};

Sample RunOurs(int port, const std::string& target) {
    rusage before{}, after{};
    ::getrusage(RUSAGE_SELF, &before);
    const auto start = std::chrono::steady_clock::now();
    ftp::TIdFTP client;
    client.Host = "127.0.0.1";
    client.Port = port;
    client.Username = "bench";
    client.Password = "bench";
    client.Passive = true;
    ProgressArithmetic progress;
    client.OnWorkBegin = [&](ftp::TIdComponent*, ftp::TWorkMode, std::int64_t) {
        progress.start = Now();
        progress.rate = 0;
    };
    client.OnWork = [&](ftp::TIdComponent*, ftp::TWorkMode, std::int64_t count) { progress.Work(count); };
    client.OnWorkEnd = [&](ftp::TIdComponent*, ftp::TWorkMode) { progress.status = "Download!!"; };
    client.OpenSession(true, -1);
    client.Download("big.bin", target, true, false);
    client.CloseSession();
    const Sample s{Elapsed(start), 0};
    ::getrusage(RUSAGE_SELF, &after);
    if (client.LastTransferBytes() != kFileSize || client.LastTransferAborted())
        throw std::runtime_error("our download is incomplete");
    return {s.wall, CpuSeconds(after) - CpuSeconds(before)};
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

void WriteBigFile(const std::string& path) {
    std::vector<char> block(1 << 20);
    std::mt19937 random(512);
    std::ofstream out(path, std::ios::binary);
    for (std::int64_t written = 0; written < kFileSize; written += static_cast<std::int64_t>(block.size())) {
        for (std::size_t i = 0; i < block.size(); i += 64)
            block[i] = static_cast<char>(random());
        out.write(block.data(), static_cast<std::streamsize>(block.size()));
    }
}

} // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    try {
        test::TempDir root, downloads;
        WriteBigFile(root.File("big.bin"));
        test::FtpServer server(root.Path(), "bench", "bench");
        const std::string url = "ftp://bench:bench@127.0.0.1:" + std::to_string(server.Port()) + "/big.bin";
        const std::string ours = downloads.File("ours.bin");
        const std::string theirs = downloads.File("curl.bin");
        const std::string copy = downloads.File("copy.bin");
        auto oursOnce = [&] {
            const Sample s = RunOurs(server.Port(), ours);
            std::filesystem::remove(ours);
            return s;
        };
        auto curlOnce = [&] {
            const Sample s = RunProcess({"/usr/bin/curl", "-s", "-S", "-o", theirs, url});
            if (std::filesystem::file_size(theirs) != static_cast<std::uintmax_t>(kFileSize))
                throw std::runtime_error("curl's download is incomplete");
            std::filesystem::remove(theirs);
            return s;
        };
        auto copyOnce = [&] {
            const Sample s = RunProcess({"/bin/cp", root.File("big.bin"), copy});
            std::filesystem::remove(copy);
            return s;
        };

        oursOnce();
        curlOnce();
        std::vector<double> oursWall, oursCpu, curlWall, curlCpu, copyWall;
        std::printf("run   ours wall  ours cpu  curl wall  curl cpu   (seconds, 512 MiB)\n");
        for (int i = 0; i < runs; ++i) {
            const Sample a = oursOnce();
            const Sample b = curlOnce();
            oursWall.push_back(a.wall);
            oursCpu.push_back(a.cpu);
            curlWall.push_back(b.wall);
            curlCpu.push_back(b.cpu);
            std::printf("%3d   %9.3f  %8.3f  %9.3f  %8.3f\n", i + 1, a.wall, a.cpu, b.wall, b.cpu);
        }
        for (int i = 0; i < runs; ++i)
            copyWall.push_back(copyOnce().wall);

        std::printf("median ours: wall %.3f s, cpu %.3f s\n", Median(oursWall), Median(oursCpu));
        std::printf("median curl: wall %.3f s, cpu %.3f s\n", Median(curlWall), Median(curlCpu));
        std::printf("median cp:   wall %.3f s\n", Median(copyWall));
        std::printf("ratio ours/curl: wall %.2f, cpu %.2f\n", Median(oursWall) / Median(curlWall),
                    Median(oursCpu) / Median(curlCpu));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "ftp_download: %s\n", e.what());
        return 1;
    }
    return 0;
}
