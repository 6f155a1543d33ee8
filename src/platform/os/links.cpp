/*
 * Takes the place of a browser: an address that passes isWebAddress is logged and, given a data
 * folder, appended to a list there; others are refused with a warning.
 */
#include "platform/os/links.h"

#include <fstream>

#include "platform/core/log.h"
#include "platform/net/http.h"

namespace platform {
namespace {

class RecordedLinks final : public LinkOpener {
public:
    explicit RecordedLinks(std::string dataDir) : dataDir_(std::move(dataDir)) {}

    bool open(const std::string& url) override {
        if (!isWebAddress(url)) {
            log::warning("link: not a web address, not opened: " + url);
            return false;
        }
        log::line("link: " + url + " (recorded; no browser in this run)");
        // Without a folder the log line is the whole record, and that counts as opened.
        if (dataDir_.empty()) return true;
        std::ofstream out(dataDir_ + "/opened-links.txt", std::ios::app);
        out << url << '\n';
        // A list that cannot be written is only warned about; the caller still gets true.
        if (!out) log::warning("link: cannot write " + dataDir_ + "/opened-links.txt");
        return true;
    }

private:
    std::string dataDir_;
};

}  // namespace

std::unique_ptr<LinkOpener> makeRecordedLinks(const std::string& dataDir) {
    return std::make_unique<RecordedLinks>(dataDir);
}

}  // namespace platform
