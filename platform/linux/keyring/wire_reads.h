#pragma once
// The reading side of the keyring conversation (platform/keyring.h), shared by the program and
// the helper: whole payloads, header lines read a byte at a time so that nothing of the
// payload after a line is taken from the socket, and the sizes the lines give.
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <string>

namespace keyring_wire {

// A header line is a word and a size; anything longer is not ours.
constexpr std::size_t kMaxLine = 64;
// A store holds a few short texts; a larger payload is not ours.
constexpr std::size_t kMaxPayload = 1 << 20;

inline bool readExactly(int fd, std::string &out, std::size_t size)
{
    out.assign(size, '\0');
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = read(fd, out.data() + done, size - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += std::size_t(n);
    }
    return true;
}

// false at the end of the input or on a line too long to be a header.
inline bool readLine(int fd, std::string &line)
{
    line.clear();
    for (;;) {
        char c = 0;
        const ssize_t n = read(fd, &c, 1);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0 || line.size() > kMaxLine)
            return false;
        if (c == '\n')
            return true;
        line.push_back(c);
    }
}

// A payload's size as a header line gives it: decimal digits only, and within kMaxPayload.
inline bool parseSize(const std::string &text, std::size_t &size)
{
    if (text.empty() || text.size() > 9 || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    size = std::size_t(std::stoul(text));
    return size <= kMaxPayload;
}

} // namespace keyring_wire
