// What the tests of child processes share: a scratch folder, a fake ffprobe
// to put first on PATH, and whether a process they started is still there.
#pragma once

#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>

#include <dirent.h>
#include <sys/stat.h>

namespace quorvel::test_support {

// A fresh folder under /tmp, named for its purpose, removed with all it holds.
class ScratchFolder {
public:
    explicit ScratchFolder(const std::string& purpose) {
        std::string pattern = "/tmp/quorvel-" + purpose + "-XXXXXX";
        if (mkdtemp(pattern.data()) != nullptr) m_path = pattern;
    }
    ~ScratchFolder() {
        std::error_code ignored;
        if (!m_path.empty()) std::filesystem::remove_all(m_path, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    const std::string& Path() const { return m_path; }

    std::set<std::string> Names() const {
        std::set<std::string> names;
        if (DIR* folder = opendir(m_path.c_str())) {
            while (const dirent* entry = readdir(folder)) {
                const std::string name = entry->d_name;
                if (name != "." && name != "..") names.insert(name);
            }
            closedir(folder);
        }
        return names;
    }

private:
    std::string m_path;
};

// A fresh folder holding a fake ffprobe (a shell script) and a file to probe,
// removed with them.
class FakeFfprobe {
public:
    explicit FakeFfprobe(const std::string& script) {
        char pattern[] = "/tmp/quorvel-fake-ffprobe-XXXXXX";
        if (mkdtemp(pattern) != nullptr) m_folder = pattern;
        std::ofstream(m_folder + "/ffprobe") << "#!/bin/sh\n" << script << "\n";
        chmod((m_folder + "/ffprobe").c_str(), 0755);
        std::ofstream(Clip()) << "not read by the fake";
    }
    ~FakeFfprobe() { std::filesystem::remove_all(m_folder); }
    FakeFfprobe(const FakeFfprobe&) = delete;
    FakeFfprobe& operator=(const FakeFfprobe&) = delete;

    const std::string& Folder() const { return m_folder; }
    std::string Clip() const { return m_folder + "/clip.mp4"; }

private:
    std::string m_folder;
};

// Alive and not a zombie waiting for a parent that does not reap it.
inline bool IsRunning(const std::string& pid) {
    std::ifstream stat("/proc/" + pid + "/stat");
    std::string line;
    if (!std::getline(stat, line)) return false;
    const std::size_t state = line.rfind(") ");
    return state != std::string::npos && state + 2 < line.size() && line[state + 2] != 'Z' &&
           line[state + 2] != 'X';
}

// A grandchild is not ours to reap: once SIGKILL is sent to its group, it
// ends a moment later.
inline bool EndsSoon(const std::string& pid) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (IsRunning(pid)) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

}  // namespace quorvel::test_support
