// Each attempt's file, made beside OUTPUT so that the rename stays on one
// file system: hidden, named after OUTPUT and our pid (so that a later run
// can tell one left by a run that was killed), made exclusively so that no
// one else's file is ever written over, and kept open. ffmpeg and ffprobe
// reach it through /proc/PID/fd/N, never by its name: in a folder others can
// write, a link swapped in for the name would otherwise be written through.
// The folder, too, is opened once, so that a name near PATH_MAX needs no
// longer path. Every file not moved into place is removed.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <sys/types.h>

namespace quorvel::encode {

struct AttemptFile {
    std::string name;    // in OUTPUT's folder
    std::string path;    // OUTPUT's folder and the name: for messages
    std::string handle;  // "/proc/PID/fd/N": what ffmpeg and ffprobe are given
    int descriptor = -1;
};

class AttemptFiles {
public:
    explicit AttemptFiles(const std::string& output);
    ~AttemptFiles();
    AttemptFiles(const AttemptFiles&) = delete;
    AttemptFiles& operator=(const AttemptFiles&) = delete;

    // Returns 0 or the errno.
    int Make(AttemptFile& made);
    void Remove(const AttemptFile& file);
    // Flushed to the disk, given the mode (and, where we may, the owner) of the
    // file it replaces, and renamed over OUTPUT; without overwrite, a file
    // that took the name meanwhile is never replaced. Returns 0 or the errno:
    // EEXIST where OUTPUT appeared (or stopped being a regular file), ESTALE
    // where the attempt's name no longer holds our file.
    int MoveIntoPlace(const AttemptFile& file, bool overwrite);

private:
    std::string m_output;
    std::string m_folder;
    int m_folderDescriptor = -1;
    int m_folderError = 0;
    std::vector<AttemptFile> m_files;
};

// The pid in an attempt file's name, or none where the name is not one.
std::optional<pid_t> AttemptFileOwner(std::string_view name);

}  // namespace quorvel::encode
