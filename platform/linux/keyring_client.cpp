/*
 * Sends each request as a header line, with a payload behind it for a store, over one socket to a
 * helper process and turns the single answer into a reply. load, store and clear all go through
 * ask, which starts the helper at the first request and at most once per object. A broken exchange
 * ends the conversation for good, since the place where the next answer begins is then unknown;
 * later requests get the recorded reason. Requests on one object share the socket and must follow
 * one another.
 */
#include "platform/keyring.h"
#include "platform/linux/keyring/wire_reads.h"

#include <dlfcn.h>
#include <link.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <thread>

extern char **environ;

namespace platform {

namespace {

constexpr const char *kHelperName = "quorvane-keyring";

// "/opt/q/app" gives "/opt/q", a bare name gives ".", and "/app" gives an empty text, which still
// becomes a root path once defaultPath adds "/".
std::string folderOf(const std::string &file)
{
    const std::size_t slash = file.rfind('/');
    return slash == std::string::npos ? std::string(".") : file.substr(0, slash);
}

std::string programFile()
{
    char buffer[PATH_MAX];
    // readlink writes no terminating zero, so the text is built from the returned length. A
    // failure gives an empty text, which folderOf turns into ".".
    const ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    return n > 0 ? std::string(buffer, std::size_t(n)) : std::string();
}

bool sendAll(int fd, const char *data, std::size_t size)
{
    while (size > 0) {
        // Not a pipe: a helper gone away must give an error here, not SIGPIPE.
        const ssize_t n = send(fd, data, size, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        // A stream socket may take part of the data; the loop goes on from the first unsent byte.
        data += n;
        size -= std::size_t(n);
    }
    return true;
}


KeyringReply failure(std::string error)
{
    KeyringReply reply;
    reply.error = std::move(error);
    return reply;
}

} // namespace

void wipeText(std::string &text)
{
    std::fill(text.begin(), text.end(), '\0');
    text.clear();
}

std::string KeyringHelper::defaultPath()
{
    // The image this function is in: the program itself, or the suites' core library.
    Dl_info info{};
    link_map *map = nullptr;
    std::string image;
    if (dladdr1(reinterpret_cast<void *>(&KeyringHelper::defaultPath), &info, reinterpret_cast<void **>(&map),
                RTLD_DL_LINKMAP) != 0 &&
        map && map->l_name && map->l_name[0] == '/')
        image = map->l_name;
    else
        image = programFile(); // the program's own map has no name
    return folderOf(image) + "/" + kHelperName;
}

KeyringHelper::KeyringHelper(std::string path) : m_path(std::move(path)) {}

KeyringHelper::~KeyringHelper() { finish(); }

bool KeyringHelper::start(std::string &error)
{
    int fds[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0) {
        error = std::string("no socket for the keyring helper: ") + std::strerror(errno);
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // dup2 leaves the copies open across the exec; the originals close with it.
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    char *const argv[] = {const_cast<char *>(kHelperName), nullptr};
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, m_path.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent must drop its copy of the helper's end. While it stayed open, a helper that died
    // would not show as end of input, and readLine in ask would block.
    close(fds[1]);
    if (spawned != 0) {
        close(fds[0]);
        // posix_spawn returns its error number instead of setting errno, so the text comes from
        // spawned.
        error = "the keyring helper " + m_path + " could not be started: " + std::strerror(spawned);
        return false;
    }
    m_socket = fds[0];
    m_pid = pid;
    return true;
}

// Can be called repeatedly, as ask and the destructor both may: each handle is reset once given
// up. The socket closes before the wait, because its closing is what lets the helper end.
void KeyringHelper::finish()
{
    if (m_socket >= 0) {
        close(m_socket); // the helper ends at the end of its input
        m_socket = -1;
    }
    if (m_pid > 0) {
        // It still closes its connection to the keyring before it ends (most of a
        // millisecond): the answer, which a start waits for, does not wait for that.
        std::thread([pid = m_pid] {
            // The thread holds its own copy of the pid, as it may outlive this object. Without the
            // wait the ended helper would stay a zombie.
            int status = 0;
            while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
            }
        }).detach();
        m_pid = -1;
    }
}

KeyringReply KeyringHelper::ask(const std::string &request, const std::string &payload)
{
    if (!m_started) {
        // Set before the attempt, so a failed start is not tried again; its message answers every
        // later request.
        m_started = true;
        if (!start(m_startError))
            finish();
    }
    if (m_socket < 0)
        return failure(m_startError.empty() ? std::string("the keyring helper has ended") : m_startError);
    std::string line;
    if (!sendAll(m_socket, request.data(), request.size()) || !sendAll(m_socket, payload.data(), payload.size()) ||
        !keyring_wire::readLine(m_socket, line)) {
        finish();
        // Recorded after the socket is gone, so the next request stops at the m_socket check and
        // repeats this reason.
        m_startError = "the keyring helper ended without an answer";
        return failure(m_startError);
    }
    KeyringReply reply;
    std::size_t size = 0;
    if (line == "done") {
        reply.status = KeyringReply::Status::done;
    } else if (line == "absent") {
        // An empty keyring is a status of its own, apart from failed, so a caller can tell
        // "nothing stored" from "could not look".
        reply.status = KeyringReply::Status::absent;
    } else if (line.rfind("found ", 0) == 0 && keyring_wire::parseSize(line.substr(6), size) && keyring_wire::readExactly(m_socket, reply.text, size)) {
        reply.status = KeyringReply::Status::done;
    } else if (line.rfind("error ", 0) == 0 && keyring_wire::parseSize(line.substr(6), size) && keyring_wire::readExactly(m_socket, reply.error, size)) {
        reply.status = KeyringReply::Status::failed;
    } else {
        // A payload cut short may already have put part of the secret into reply.text.
        wipeText(reply.text);
        finish();
        m_startError = "the keyring helper's answer could not be read";
        return failure(m_startError);
    }
    return reply;
}

KeyringReply KeyringHelper::load() { return ask("load\n", std::string()); }

KeyringReply KeyringHelper::store(const std::string &secret)
{
    // The size counts bytes, not characters: a five-byte secret goes out as "store 5\n" and then
    // those bytes, with no terminator.
    return ask("store " + std::to_string(secret.size()) + "\n", secret);
}

KeyringReply KeyringHelper::clear() { return ask("clear\n", std::string()); }

} // namespace platform
