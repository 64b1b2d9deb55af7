#include "platform/FolderNames.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <dirent.h>
#include <mutex>
#include <sys/inotify.h>
#include <unistd.h>
#include <unordered_map>
#include <vector>

namespace vadoveru::platform {
namespace {

std::string Folded(std::string_view name) {
    std::string key(name);
    for (char& c : key)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return key;
}

// Calls each(name) for every entry of folder, in the order the system lists them; false when the
// folder cannot be read.
template <typename Each> bool ReadFolder(const std::string& folder, Each each) {
    DIR* d = ::opendir(folder.empty() ? "." : folder.c_str());
    if (!d)
        return false;
    while (dirent* e = ::readdir(d))
        if (!each(std::string_view(e->d_name)))
            break;
    ::closedir(d);
    return true;
}

// One folder's names, by their case-folded form; several names can fold alike ("a.txt", "A.txt").
struct Folder {
    std::unordered_map<std::string, std::vector<std::string>> names;
    std::uint64_t lastUse = 0;

    void Add(std::string_view name) {
        std::vector<std::string>& alike = names[Folded(name)];
        if (std::find(alike.begin(), alike.end(), name) == alike.end())
            alike.emplace_back(name);
    }
    void Remove(std::string_view name) {
        const auto it = names.find(Folded(name));
        if (it == names.end())
            return;
        std::erase(it->second, name);
        if (it->second.empty())
            names.erase(it);
    }
};

// The folders read so far, each under its inotify watch. A watch belongs to the folder itself, not
// to its path: the same folder under two paths is one watch, and a folder renamed keeps its watch,
// while a path that now names another folder gets another one.
class FolderCache {
public:
    FolderCache() = default;
    FolderCache(const FolderCache&) = delete;
    FolderCache& operator=(const FolderCache&) = delete;
    ~FolderCache() {
        if (notifications_ >= 0)
            ::close(notifications_);
    }

    std::string Find(const std::string& folder, std::string_view name) {
        std::lock_guard<std::mutex> guard(lock_);
        if (notifications_ == kNotStarted)
            notifications_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        const int watch =
            notifications_ < 0
                ? -1
                : ::inotify_add_watch(notifications_, folder.empty() ? "." : folder.c_str(), kEvents);
        if (watch < 0)
            return ReadAndFind(folder, name);
        ApplyChanges();
        auto it = folders_.find(watch);
        if (it == folders_.end()) {
            Folder read;
            if (!ReadFolder(folder, [&](std::string_view entry) {
                    read.Add(entry);
                    return true;
                })) {
                ::inotify_rm_watch(notifications_, watch);
                return {};
            }
            // Changes made while the folder was read are applied too: adding a name twice or
            // removing one that is not there changes nothing.
            it = folders_.emplace(watch, std::move(read)).first;
            ApplyChanges();
            it = folders_.find(watch);
            if (it == folders_.end())
                return ReadAndFind(folder, name);
            it->second.lastUse = ++uses_;
            ForgetLeastUsedBeyond(kMostFolders);
        }
        it->second.lastUse = ++uses_;
        const auto found = it->second.names.find(Folded(name));
        return found == it->second.names.end() ? std::string() : found->second.front();
    }

private:
    static constexpr int kNotStarted = -2;
    static constexpr std::uint32_t kEvents = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_ONLYDIR;
    static constexpr std::size_t kMostFolders = 64;

    // The folder read for this one lookup, as when nothing is kept.
    static std::string ReadAndFind(const std::string& folder, std::string_view name) {
        std::string found;
        const std::string key = Folded(name);
        ReadFolder(folder, [&](std::string_view entry) {
            if (entry.size() == key.size() && Folded(entry) == key)
                found = entry;
            return found.empty();
        });
        return found;
    }

    // Brings the folders up to date with every change the system has reported since the last call.
    void ApplyChanges() {
        alignas(inotify_event) char buffer[16384];
        for (;;) {
            const ssize_t n = ::read(notifications_, buffer, sizeof buffer);
            if (n <= 0)
                return; // nothing more waiting (EAGAIN)
            for (ssize_t at = 0; at < n;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
                if (event->mask & IN_Q_OVERFLOW) {
                    folders_.clear(); // changes were lost: every folder is read again when next used
                    continue;
                }
                const auto it = folders_.find(event->wd);
                if (it == folders_.end())
                    continue;
                if (event->mask & IN_IGNORED) { // the folder is gone, or its watch was removed
                    folders_.erase(it);
                    continue;
                }
                const std::string_view entry(event->name);
                if (event->mask & (IN_CREATE | IN_MOVED_TO))
                    it->second.Add(entry);
                else if (event->mask & (IN_DELETE | IN_MOVED_FROM))
                    it->second.Remove(entry);
            }
        }
    }

    void ForgetLeastUsedBeyond(std::size_t most) {
        while (folders_.size() > most) {
            const auto oldest =
                std::min_element(folders_.begin(), folders_.end(), [](const auto& a, const auto& b) {
                    return a.second.lastUse < b.second.lastUse;
                });
            ::inotify_rm_watch(notifications_, oldest->first);
            folders_.erase(oldest);
        }
    }

    std::mutex lock_;
    int notifications_ = kNotStarted;         // the inotify descriptor; < 0 (not kNotStarted): none to be had
    std::unordered_map<int, Folder> folders_; // by watch
    std::uint64_t uses_ = 0;
};

} // namespace

std::string FindNameIgnoringCase(const std::string& folder, std::string_view name) {
    static FolderCache cache;
    return cache.Find(folder, name);
}

} // namespace vadoveru::platform
