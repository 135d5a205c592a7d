// The files opened in some folders of a rig's assets while the watch lives,
// seen by the kernel as they are opened (inotify), by their names below the
// asset folder. The game tests compare them with the lists beside them.
#pragma once

#include <sys/inotify.h>
#include <unistd.h>

#include <fstream>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace game_test {

class OpenWatch {
public:
    OpenWatch(const std::string& root, const std::vector<std::string>& folders) : m_fd(inotify_init1(IN_NONBLOCK))
    {
        for (const std::string& folder : folders)
            m_folders.push_back({inotify_add_watch(m_fd, (root + "/" + folder).c_str(), IN_OPEN), folder});
    }
    ~OpenWatch() { close(m_fd); }
    OpenWatch(const OpenWatch&) = delete;
    OpenWatch& operator=(const OpenWatch&) = delete;

    std::set<std::string> Opened()
    {
        std::set<std::string> names;
        alignas(inotify_event) char buffer[16384];
        for (ssize_t length; (length = read(m_fd, buffer, sizeof(buffer))) > 0;) {
            for (char* at = buffer; at < buffer + length;) {
                const auto* event = reinterpret_cast<const inotify_event*>(at);
                if ((event->mask & IN_ISDIR) == 0 && event->len > 0) {
                    for (const auto& folder : m_folders) {
                        if (folder.first == event->wd)
                            names.insert(folder.second + "/" + event->name);
                    }
                }
                at += sizeof(inotify_event) + event->len;
            }
        }
        return names;
    }

private:
    int m_fd;
    std::vector<std::pair<int, std::string>> m_folders;
};

// The names of a list file (one a line; blank lines and lines from "#" are
// left out).
inline std::vector<std::string> ListedNames(const std::string& file)
{
    std::ifstream in(file);
    std::vector<std::string> names;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line[0] != '#')
            names.push_back(line);
    }
    return names;
}

}  // namespace game_test
