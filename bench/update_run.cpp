// The whole update run against a local real FTP server (pyftpdlib), beside the tools a technician would
// use to mirror the same folder: wget -m and lftp mirror. The update form runs in this process on Qt's
// offscreen platform (no display needed); the run is timed from the click on "&Vadoverur agora" to its
// return, which covers login, listing, one SIZE per line, every download and the close.
//
//   update_run [FILES] [KIB] [RUNS]      (defaults: 1000 files of 10 KiB, 5 runs)
//
// Each run, alternating the three: a run where every file changed (the shop's copies are removed
// first), then a run with nothing to fetch; and our FTP client alone doing what the second run does on
// the wire (LIST and one SIZE per line). Prints medians and the ratios.
#include <QApplication>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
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

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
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

} // namespace

int main(int argc, char** argv) {
    const int files = argc > 1 ? std::atoi(argv[1]) : 1000;
    const int kib = argc > 2 ? std::atoi(argv[2]) : 10;
    const int runs = argc > 3 ? std::atoi(argv[3]) : 5;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    int qtArgc = 1;
    QApplication app(qtArgc, argv);

    test::Shop shop;
    std::vector<std::string> names;
    const std::string content(static_cast<std::size_t>(kib) * 1024, 'd');
    const TDateTime stamp = std::floor(Now()) - 3 + 10.0 / 24;
    for (int i = 0; i < files; ++i) {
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
    const std::string url = "ftp://lumbrano:" + std::string(test::Shop::kFtpPassword) +
                            "@127.0.0.1:" + std::to_string(server.Port()) + "/Lumbrano/";
    const std::string lftp = "lftp -u lumbrano," + std::string(test::Shop::kFtpPassword) + " -p " +
                             std::to_string(server.Port()) +
                             " -e 'set ftp:passive-mode on; mirror --parallel=1 Lumbrano " + mirrors +
                             "/lftp; quit' 127.0.0.1 >/dev/null";
    const std::string wget = "cd " + mirrors + " && wget -m -q -nH --passive-ftp " + url;

    std::vector<double> oursChanged, oursUnchanged, client, clientFetching, wgetChanged, wgetUnchanged,
        lftpChanged, lftpUnchanged;
    std::printf("%d files of %d KiB, %d runs (one warm-up run of each first)\n", files, kib, runs);
    for (int run = 0; run <= runs; ++run) {
        for (const std::string& name : names)
            fs::remove(shop.Local(name));
        fs::remove_all(mirrors);
        fs::create_directories(mirrors);

        auto start = std::chrono::steady_clock::now();
        form->Button1->click();
        const double changed = Elapsed(start);
        start = std::chrono::steady_clock::now();
        form->Button1->click();
        const double unchanged = Elapsed(start);
        if (!shop.informations.empty() ||
            form->lblstatus->text() != QString::fromUtf8("Vadoverução finalizada com sucesso."))
            throw std::runtime_error("the run did not end cleanly");
        const double alone = ClientAlone(server.Port());
        fs::create_directories(mirrors + "/client");
        const double aloneFetching = ClientAlone(server.Port(), mirrors + "/client");
        const double w1 = Timed(wget), w2 = Timed(wget);
        const double l1 = Timed(lftp), l2 = Timed(lftp);
        std::printf(
            "run %d: ours %.3f / %.3f s, client alone %.3f s, wget -m %.3f / %.3f s, lftp mirror %.3f / "
            "%.3f s\n",
            run, changed, unchanged, alone, w1, w2, l1, l2);
        if (run == 0)
            continue; // warm-up
        oursChanged.push_back(changed);
        oursUnchanged.push_back(unchanged);
        client.push_back(alone);
        clientFetching.push_back(aloneFetching);
        wgetChanged.push_back(w1);
        wgetUnchanged.push_back(w2);
        lftpChanged.push_back(l1);
        lftpUnchanged.push_back(l2);
    }
    std::printf(
        "median, every file changed: ours %.3f s, client alone %.3f s, wget -m %.3f s, lftp mirror %.3f s\n",
        Median(oursChanged), Median(clientFetching), Median(wgetChanged), Median(lftpChanged));
    std::printf(
        "median, nothing to fetch:   ours %.3f s, client alone %.3f s, wget -m %.3f s, lftp mirror %.3f s\n",
        Median(oursUnchanged), Median(client), Median(wgetUnchanged), Median(lftpUnchanged));
    std::printf("ratio every file changed, ours/wget -m: %.2f (target <= 1.5); ours/lftp mirror: %.2f\n",
                Median(oursChanged) / Median(wgetChanged), Median(oursChanged) / Median(lftpChanged));
    std::printf("ratio nothing to fetch, ours/client alone: %.2f (target <= 2)\n",
                Median(oursUnchanged) / Median(client));
    form.reset();
    return 0;
}
