// The whole update run against a local real FTP server (pyftpdlib), beside the tools a technician would
// use to mirror the same folder: wget -m, lftp mirror (as it comes, and with ftp:sync-mode off) and,
// for a single file, curl. The update form runs in this process on Qt's offscreen platform (no display
// needed); the run is timed from the click on "&Vadoverur agora" to its return, which covers login,
// listing, one SIZE per line, every download and the close.
//
//   update_run [FILES] [KIB] [RUNS] [--no-warm-up] [--rtt-ms MS --rate-mbit MBIT]
//
// Defaults: 1000 files of 10 KiB, 5 runs, one warm-up run first. Each run, alternating the tools: a run
// where every file changed (the shop's copies are removed first), then a run with nothing to fetch;
// our FTP client alone doing what each of the two does on the wire; each other tool into an empty
// folder, then again with nothing to fetch. Prints each run, the medians, the ratios, the cost per
// file and the machine's load. With --rtt-ms and --rate-mbit (bench/wan, on an emulated link) it
// prints the limits the link sets beside them.
#include <QApplication>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <sys/resource.h>
#include <utility>
#include <vector>

#include "../tests/update/ShopFixture.h"
#include "core/DateTime.h"
#include "ftp/IdFTP.h"
#include "platform/Files.h"
#include "support/FtpServer.h"
#include "update/UpdateRules.h"

using namespace vadoveru;
namespace fs = std::filesystem;

namespace {

double Elapsed(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// CPU time in seconds, user time alone or with the system's time spent on the process's behalf (in
// the kernel: sockets, the file system): of this process so far (our own work; the server runs in
// another process), or of the child processes that ended so far (the peers, run to their end).
double CpuSeconds(int who, bool withSystem = true) {
    rusage usage{};
    ::getrusage(who, &usage);
    double seconds =
        static_cast<double>(usage.ru_utime.tv_sec) + static_cast<double>(usage.ru_utime.tv_usec) / 1e6;
    if (withSystem)
        seconds +=
            static_cast<double>(usage.ru_stime.tv_sec) + static_cast<double>(usage.ru_stime.tv_usec) / 1e6;
    return seconds;
}

double ProcessCpu(bool withSystem = true) {
    return CpuSeconds(RUSAGE_SELF, withSystem);
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

std::string LoadAverage() {
    std::ifstream in("/proc/loadavg");
    std::string one, five, fifteen;
    in >> one >> five >> fifteen;
    return one + " " + five + " " + fifteen;
}

// Runs a shell command to its end; its wall time in seconds.
double Timed(const std::string& command) {
    const auto start = std::chrono::steady_clock::now();
    if (std::system(command.c_str()) != 0)
        throw std::runtime_error("failed: " + command);
    return Elapsed(start);
}

// LIST and one SIZE per line: the wire work of a run with nothing to fetch, without the window; with
// fetchInto, also every file's RETR into that folder, as the run with every file changed does it.
double ClientAlone(int port, const std::string& fetchInto = "") {
    const auto start = std::chrono::steady_clock::now();
    ftp::TIdFTP client;
    client.Host = "127.0.0.1";
    client.Port = port;
    client.Username = "lumbrano";
    client.Password = test::Shop::kFtpPassword;
    client.Passive = true;
    client.OpenSession(true, -1);
    client.EnterFolder("Lumbrano");
    std::vector<std::string> lines;
    client.FetchListing(&lines, "", true);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::optional<update::ListedFile> file = update::ListedFileOf(client.ParsedListing(), i);
        if (!file)
            continue;
        const std::string& name = file->name;
        client.QuerySize(name);
        if (!fetchInto.empty())
            client.Download(name, fetchInto + "/" + name, true, false);
    }
    client.CloseSession();
    return Elapsed(start);
}

// The times of each tool and case, in the order first measured.
class Figures {
public:
    void Add(const std::string& what, double seconds) {
        for (auto& [name, times] : series_)
            if (name == what) {
                times.push_back(seconds);
                return;
            }
        series_.push_back({what, {seconds}});
    }
    double MedianOf(const std::string& what) const {
        for (const auto& [name, times] : series_)
            if (name == what)
                return Median(times);
        return 0;
    }
    void PrintMedians() const {
        for (const auto& [name, times] : series_)
            std::printf("  %-48s %8.3f s  (%zu runs)\n", name.c_str(), Median(times), times.size());
    }

private:
    std::vector<std::pair<std::string, std::vector<double>>> series_;
};

struct Options {
    int files = 1000;
    int kib = 10;
    int runs = 5;
    bool warmUp = true;
    double rttMs = 0;    // > 0: an emulated link; its limits are printed
    double rateMbit = 0; // the link's rate
};

Options ParseOptions(int argc, char** argv) {
    Options o;
    int* const counts[] = {&o.files, &o.kib, &o.runs}; // the positional arguments, in order
    int positional = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--no-warm-up")
            o.warmUp = false;
        else if (a == "--rtt-ms" && i + 1 < argc)
            o.rttMs = std::atof(argv[++i]);
        else if (a == "--rate-mbit" && i + 1 < argc)
            o.rateMbit = std::atof(argv[++i]);
        else if (positional < 3)
            *counts[positional++] = std::atoi(a.c_str());
        else
            throw std::runtime_error("unknown argument: " + a);
    }
    if (o.files < 1 || o.kib < 1 || o.runs < 1 || (o.rttMs > 0) != (o.rateMbit > 0))
        throw std::runtime_error(
            "usage: update_run [FILES] [KIB] [RUNS] [--no-warm-up] [--rtt-ms MS --rate-mbit MBIT]");
    return o;
}

// What the link allows, r the round trip, n files of w bytes, B the rate of TCP payload (a 1500-byte
// packet carries 1448 bytes). Sequential: login, CWD, PASV, LIST and its data connection, QUIT
// (7 round trips), then per file the data connection and RETR (2) and its bytes. Overlapped: the
// same with every file's commands sent without waiting, only the bytes in sequence.
void PrintLimits(const Options& o, const Figures& figures) {
    const double r = o.rttMs / 1000, n = o.files, w = o.kib * 1024.0;
    const double payloadRate = o.rateMbit * 1e6 / 8 * 1448 / 1500;
    const double sequential = 7 * r + n * (2 * r + w / payloadRate);
    const double overlapped = 9 * r + n * w / payloadRate;
    std::printf(
        "limits at RTT %.0f ms, %.0f Mbit/s: every file changed %.3f s sequential (7r + n(2r + w/B)), "
        "%.3f s overlapped (9r + n w/B); nothing to fetch %.3f s (7r)\n",
        o.rttMs, o.rateMbit, sequential, overlapped, 7 * r);
    std::printf("ratio every file changed, ours / sequential limit: %.2f\n",
                figures.MedianOf("ours, every file changed") / sequential);
    std::printf("ratio nothing to fetch, ours / limit: %.2f\n",
                figures.MedianOf("ours, nothing to fetch") / (7 * r));
}

} // namespace

int main(int argc, char** argv) {
    const Options o = ParseOptions(argc, argv);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    int qtArgc = 1;
    QApplication app(qtArgc, argv);
    const std::string loadBefore = LoadAverage();

    test::Shop shop;
    std::vector<std::string> names;
    const std::string content(static_cast<std::size_t>(o.kib) * 1024, 'd');
    const TDateTime stamp = std::floor(Now()) - 3 + 10.0 / 24;
    for (int i = 0; i < o.files; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "arquivo%05d.dat", i);
        names.push_back(name);
        std::ofstream(shop.Remote(name), std::ios::binary) << content;
        platform::SetFileModified(shop.Remote(name), stamp);
    }
    test::FtpServer server(shop.ftpRoot, "lumbrano", test::Shop::kFtpPassword);
    shop.UseFtp(server.Port(), true);
    auto form = shop.ShowForm();
    if (!shop.messages.empty())
        throw std::runtime_error("a pre-check refused: " + shop.messages.front().toStdString());

    const std::string mirrors = shop.root + "/mirrors";
    const std::string login = "lumbrano:" + std::string(test::Shop::kFtpPassword);
    const std::string url = "ftp://" + login + "@127.0.0.1:" + std::to_string(server.Port()) + "/Lumbrano/";
    const auto lftp = [&](const std::string& settings, const std::string& into) {
        return "lftp -u lumbrano," + std::string(test::Shop::kFtpPassword) + " -p " +
               std::to_string(server.Port()) + " -e 'set ftp:passive-mode on; " + settings +
               "mirror --parallel=1 Lumbrano " + mirrors + "/" + into + "; quit' 127.0.0.1 >/dev/null";
    };
    const std::vector<std::pair<std::string, std::string>> peers = {
        {"wget -m", "cd " + mirrors + " && wget -m -q -nH --passive-ftp " + url},
        {"lftp mirror", lftp("", "lftp")},
        {"lftp mirror, sync-mode off", lftp("set ftp:sync-mode off; ", "lftp-async")},
    };
    const std::string curl =
        "curl -s -S -o " + mirrors + "/curl-" + names.front() + " " + url + names.front();

    Figures figures;
    std::printf("%d files of %d KiB, %d runs%s; load average before: %s\n", o.files, o.kib, o.runs,
                o.warmUp ? " (one warm-up run of each first)" : "", loadBefore.c_str());
    for (int run = o.warmUp ? 0 : 1; run <= o.runs; ++run) {
        for (const std::string& name : names)
            fs::remove(shop.Local(name));
        fs::remove_all(mirrors);
        fs::create_directories(mirrors + "/client");

        std::vector<std::pair<std::string, double>> times;
        auto start = std::chrono::steady_clock::now();
        const double cpuBefore = ProcessCpu(), userBefore = ProcessCpu(false);
        form->Button1->click();
        times.push_back({"ours, every file changed", Elapsed(start)});
        times.push_back({"ours, every file changed: our CPU", ProcessCpu() - cpuBefore});
        times.push_back({"ours, every file changed: our user CPU", ProcessCpu(false) - userBefore});
        start = std::chrono::steady_clock::now();
        form->Button1->click();
        times.push_back({"ours, nothing to fetch", Elapsed(start)});
        if (!shop.informations.empty() ||
            form->lblstatus->text() != QString::fromUtf8("Vadoverução finalizada com sucesso."))
            throw std::runtime_error("the run did not end cleanly");
        const double clientCpuBefore = ProcessCpu(), clientUserBefore = ProcessCpu(false);
        times.push_back(
            {"client alone, every file changed", ClientAlone(server.Port(), mirrors + "/client")});
        times.push_back({"client alone, every file changed: its CPU", ProcessCpu() - clientCpuBefore});
        times.push_back(
            {"client alone, every file changed: its user CPU", ProcessCpu(false) - clientUserBefore});
        times.push_back({"client alone, nothing to fetch", ClientAlone(server.Port())});
        for (const auto& [peer, command] : peers) {
            const double peerCpuBefore = CpuSeconds(RUSAGE_CHILDREN);
            times.push_back({peer + ", every file changed", Timed(command)});
            times.push_back(
                {peer + ", every file changed: its CPU", CpuSeconds(RUSAGE_CHILDREN) - peerCpuBefore});
            times.push_back({peer + ", nothing to fetch", Timed(command)});
        }
        if (o.files == 1)
            times.push_back({"curl, the file", Timed(curl)});

        std::printf("run %d%s:", run, run == 0 ? " (warm-up)" : "");
        for (const auto& [what, seconds] : times) {
            std::printf(" %s %.3f s;", what.c_str(), seconds);
            if (run > 0)
                figures.Add(what, seconds);
        }
        std::printf("\n");
        std::fflush(stdout);
    }

    std::printf("medians:\n");
    figures.PrintMedians();
    const double ours = figures.MedianOf("ours, every file changed");
    const double oursUnchanged = figures.MedianOf("ours, nothing to fetch");
    std::printf("ratio every file changed, ours / wget -m: %.2f; ours / lftp mirror: %.2f; ours / client "
                "alone: %.2f\n",
                ours / figures.MedianOf("wget -m, every file changed"),
                ours / figures.MedianOf("lftp mirror, every file changed"),
                ours / figures.MedianOf("client alone, every file changed"));
    std::printf("ratio nothing to fetch, ours / wget -m: %.2f; ours / client alone: %.2f\n",
                oursUnchanged / figures.MedianOf("wget -m, nothing to fetch"),
                oursUnchanged / figures.MedianOf("client alone, nothing to fetch"));
    if (o.files == 1)
        std::printf("ratio the file, ours / curl: %.2f\n", ours / figures.MedianOf("curl, the file"));
    const auto perFile = [&](const char* what) { return figures.MedianOf(what) * 1000 / o.files; };
    std::printf("cost per file, every file changed: ours %.3f ms (our CPU %.3f ms, of it user %.3f ms; "
                "client alone's "
                "CPU %.3f ms, of it user %.3f ms), wget -m %.3f ms (its CPU %.3f ms)\n",
                ours * 1000 / o.files, perFile("ours, every file changed: our CPU"),
                perFile("ours, every file changed: our user CPU"),
                perFile("client alone, every file changed: its CPU"),
                perFile("client alone, every file changed: its user CPU"),
                perFile("wget -m, every file changed"), perFile("wget -m, every file changed: its CPU"));
    std::printf("ratio CPU every file changed, ours / wget -m: %.2f\n",
                perFile("ours, every file changed: our CPU") /
                    perFile("wget -m, every file changed: its CPU"));
    if (o.rttMs > 0)
        PrintLimits(o, figures);
    std::printf("load average after: %s\n", LoadAverage().c_str());
    form.reset();
    return 0;
}
