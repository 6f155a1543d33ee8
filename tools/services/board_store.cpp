// Which store a board is kept in, and the line every store answers with.
#include "board_store.h"

namespace services {

// Breaks the address down and then checks host and port together, so every malformed form ends in
// the same error. The error is written only on failure.
std::optional<RedisAddress> redisAddress(const std::string& url, std::string& error) {
    const std::string scheme = "redis://";
    // Another scheme leaves this empty, which the empty-host check below refuses.
    const std::string authority = url.starts_with(scheme) ? url.substr(scheme.size()) : "";
    const std::size_t colon = authority.rfind(':');
    RedisAddress address{.host = authority.substr(0, colon)};
    if (colon != std::string::npos) {
        const std::string digits = authority.substr(colon + 1);
        // At most five digits reach stoi, so it cannot overflow; "70000" passes here and fails the
        // range check, while "12a" becomes 0 and fails there too.
        address.port =
            digits.empty() || digits.size() > 5 || digits.find_first_not_of("0123456789") != std::string::npos
                ? 0
                : std::stoi(digits);
    }
    if (address.host.empty() || address.port < 1 || address.port > 65535) {
        error = "expected redis://HOST:PORT, got " + url;
        return std::nullopt;
    }
    return address;
}

std::unique_ptr<BoardStore> openBoardStore(const std::string& where, const std::string& readFrom,
                                           std::string& error) {
    if (!where.starts_with("redis://")) {
        if (!readFrom.empty()) {
            error = "a board read from a replica must be on Redis";
            return nullptr;
        }
        return openSqliteBoard(where, error);
    }
    const auto primary = redisAddress(where, error);
    // With no replica named, both addresses are the primary's.
    const auto replica = redisAddress(readFrom.empty() ? where : readFrom, error);
    if (!primary || !replica) return nullptr;
    return openRedisBoard(*primary, *replica, error);
}

std::string boardLine(const BoardEntry& entry, long long position) {
    return entry.name + "|" + std::to_string(entry.score) + "|" + std::to_string(entry.seconds) + "|" +
           entry.shortText + "|" + entry.date + "|" + std::to_string(position);
}

}  // namespace services
