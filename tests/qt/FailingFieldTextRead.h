// The tests' stand-in for the dialog's field read: it reads a field as the
// real one does, but a field that shows kUnreadableText fails as if no memory
// for the copy could be had (std::bad_alloc).
#pragma once

inline constexpr char kUnreadableText[] = "bad_alloc";
