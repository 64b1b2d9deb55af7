/*
 * Walks a listing one line at a time, logging each line's size query and, for names in toFetch,
 * its download. Whenever the walk reaches a line not yet planned, it first plans the size queries
 * of every line up to and including the next one to fetch, so the client can send them together.
 * The fetch flag of each line is fixed during planning and read again when the walk reaches that
 * line.
 */
#include "ListingWalk.h"

#include <exception>

namespace vadoveru::test {
namespace {

// A name containing '/' is never sent: it is left out of every planned batch and logged as
// refused.
bool Asked(const std::string& name) {
    return name.find('/') == std::string::npos;
}

} // namespace

std::vector<std::string> WalkListing(ftp::TIdFTP& ftp, const std::vector<std::string>& names,
                                     const std::set<std::string>& toFetch, const std::string& folder) {
    std::vector<std::string> log;
    std::vector<bool> fetch(names.size(), false); // decided once per line, when it is planned
    std::size_t planned = 0;                      // the lines before it have been planned
    for (std::size_t i = 0; i < names.size(); ++i) {
        const std::string& name = names[i];
        if (i == planned) {
            std::vector<std::string> batch;
            bool fetchLast = false;
            bool lastAsked = false;
            // For example, names a, b, c with only b to fetch: the first batch is {a, b} with the
            // flag true, and c is planned alone when the walk reaches it.
            while (planned < names.size() && !fetchLast) {
                const std::string& next = names[planned];
                fetchLast = fetch[planned] = toFetch.count(next) > 0;
                ++planned;
                lastAsked = Asked(next);
                if (lastAsked)
                    batch.push_back(next);
            }
            // The second argument is true only when the batch ends on a file to fetch that is
            // itself sent to the server.
            ftp.PlanSizes(batch, fetchLast && lastAsked);
        }
        // A lost session ends the walk only when no size reply for this name has already arrived.
        if (!ftp.IsConnected() && !ftp.HasSizeReply(name)) {
            log.push_back("lost");
            break;
        }
        if (!Asked(name)) {
            log.push_back(name + " refused");
            continue;
        }
        int size = 0;
        try {
            size = ftp.QuerySize(name);
        } catch (const std::exception& e) {
            log.push_back(name + " error: " + e.what());
            continue;
        }
        std::string entry = name + " " + std::to_string(size);
        if (fetch[i]) {
            try {
                ftp.Download(name, folder + "/" + name, true, false);
                entry += " fetched " + std::to_string(ftp.LastTransferBytes());
            } catch (const std::exception& e) {
                entry += std::string(" error: ") + e.what();
            }
        }
        log.push_back(entry);
    }
    return log;
}

} // namespace vadoveru::test
