// The tests' stand-in for the dialog's field read: it reads a field as the
// real one does, but a field that shows kUnreadableText fails as if no memory
// for the copy could be had (std::bad_alloc), and so does every read while an
// EveryFieldReadFails lives, which reaches the reads the dialog makes before
// anyone can type.
#pragma once

inline constexpr char kUnreadableText[] = "bad_alloc";

class EveryFieldReadFails {
public:
    EveryFieldReadFails();
    ~EveryFieldReadFails();
    EveryFieldReadFails(const EveryFieldReadFails&) = delete;
    EveryFieldReadFails& operator=(const EveryFieldReadFails&) = delete;
};
