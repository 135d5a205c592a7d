/*
 * Walks the interface list from getifaddrs and looks only at link-layer (AF_PACKET) entries that
 * are not loopback. Among them it keeps the hardware address of the entry with the lowest
 * interface index whose address is not all zero. That address is copied out only after the scan
 * and after the list is freed.
 */
#include "platform/network_address.h"

#include <ifaddrs.h>
#include <linux/if_packet.h>
#include <net/if.h>
#include <sys/socket.h>

#include <algorithm>
#include <climits>
#include <cstring>

namespace platform {

bool FirstHardwareAddress(uint8_t address[8])
{
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) {
        return false;
    }

    // INT_MAX means nothing has been found yet. Each accepted entry must have a strictly lower
    // index, so a later entry with an equal index never replaces an earlier one.
    int bestIndex = INT_MAX;
    uint8_t best[8] = {};
    for (const ifaddrs* entry = list; entry != nullptr; entry = entry->ifa_next) {
        if (entry->ifa_addr == nullptr || entry->ifa_addr->sa_family != AF_PACKET ||
            (entry->ifa_flags & IFF_LOOPBACK) != 0) {
            continue;
        }
        sockaddr_ll link;
        std::memcpy(&link, entry->ifa_addr, sizeof(link));
        // sll_addr holds at most 8 bytes, so a longer sll_halen is cut to 8. A length of zero
        // marks an entry with no address.
        const int length = std::min<int>(link.sll_halen, 8);
        if (length <= 0 || link.sll_ifindex >= bestIndex) {
            continue;
        }
        uint8_t candidate[8] = {};
        std::memcpy(candidate, link.sll_addr, static_cast<size_t>(length));
        if (std::all_of(candidate, candidate + 8, [](uint8_t b) { return b == 0; })) {
            continue;
        }
        bestIndex = link.sll_ifindex;
        std::memcpy(best, candidate, sizeof(best));
    }
    freeifaddrs(list);

    if (bestIndex == INT_MAX) {
        return false;
    }
    std::memcpy(address, best, sizeof(best));
    return true;
}

}  // namespace platform
