// Where the encode's file goes: whether OUTPUT may be written at all, asked
// before anything runs, so that a refusal costs no probe and no pass.
#pragma once

#include <string>

namespace quorvel::encode {

enum class OutputRefusal {
    NONE,
    EXISTS,         // without overwrite
    SAME_FILE,      // INPUT and OUTPUT one file, by device and inode, whatever the names
    FOLDER,         // OUTPUT a folder
    NOT_A_FILE,     // OUTPUT a device, FIFO or socket: never replaced, even with overwrite
    NO_FOLDER,      // OUTPUT's folder missing
    FOLDER_LOCKED,  // OUTPUT's folder not ours to write (or on a read-only file system)
};

// An existing OUTPUT must be a regular file or a symbolic link; a link is
// replaced as a name, never written through, so that what it points to is
// left as it is. A dangling link counts as present.
OutputRefusal RefuseOutput(const std::string& input, const std::string& output, bool overwrite);

// The folder OUTPUT's name is in ("." for a bare name) and the name in it.
std::string OutputFolder(const std::string& output);
std::string OutputBaseName(const std::string& output);

}  // namespace quorvel::encode
