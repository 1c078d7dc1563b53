// quorvane-keyring: the program's one door to the Secret Service (platform/keyring.h says the
// conversation). Started for one job and ended with it, so libsecret, GIO and libgcrypt are
// loaded here and never in the program. Its standard input and output are one socket from
// the program; it prints nothing else, and what it holds of a secret is wiped before release.
#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>

#include "wire_reads.h"

#define SECRET_API_SUBJECT_TO_CHANGE // the item-path calls
#include <libsecret/secret.h>

namespace {

constexpr const char *kStoreName = "quorvane";
constexpr const char *kItemLabel = "Quorvane secure store";

const SecretSchema *schema()
{
    static const SecretSchema s = {
        "app.quorvane.SecureStore",
        SECRET_SCHEMA_NONE,
        {
            {"store", SECRET_SCHEMA_ATTRIBUTE_STRING},
            {nullptr, SecretSchemaAttributeType(0)},
        },
        0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    };
    return &s;
}

void wipe(std::string &text)
{
    std::fill(text.begin(), text.end(), '\0');
    text.clear();
}

bool writeAll(const std::string &data)
{
    const char *at = data.data();
    std::size_t left = data.size();
    while (left > 0) {
        const ssize_t n = write(STDOUT_FILENO, at, left);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        at += n;
        left -= std::size_t(n);
    }
    return true;
}

bool answerError(GError *error)
{
    const std::string message = error ? error->message : "unknown error";
    if (error)
        g_error_free(error);
    return writeAll("error " + std::to_string(message.size()) + "\n" + message);
}

bool answerError(const std::string &message)
{
    return writeAll("error " + std::to_string(message.size()) + "\n" + message);
}

// Works on item paths: item objects (and secret_password_search_sync) leave GDBus
// subscription data behind.
bool load(SecretService *service)
{
    GError *gerror = nullptr;
    GHashTable *attributes = secret_attributes_build(schema(), "store", kStoreName, nullptr);
    gchar **unlocked = nullptr;
    gchar **locked = nullptr;
    secret_service_search_for_dbus_paths_sync(service, schema(), attributes, nullptr, &unlocked, &locked, &gerror);
    g_hash_table_unref(attributes);
    if (!gerror && (!unlocked || !unlocked[0]) && locked && locked[0]) {
        // Asks for the password; with no display the prompt fails and the item stays locked.
        g_strfreev(unlocked);
        unlocked = nullptr;
        secret_service_unlock_dbus_paths_sync(service, const_cast<const gchar **>(locked), nullptr, &unlocked, &gerror);
    }
    const bool anyItem = locked && locked[0];
    g_strfreev(locked);
    SecretValue *secret = nullptr;
    if (!gerror && unlocked && unlocked[0])
        secret = secret_service_get_secret_for_dbus_path_sync(service, unlocked[0], nullptr, &gerror);
    const bool reachable = unlocked && unlocked[0];
    g_strfreev(unlocked);
    if (gerror) {
        if (secret)
            secret_value_unref(secret);
        return answerError(gerror);
    }
    if (!reachable && !anyItem)
        return writeAll("absent\n");
    if (!secret) {
        // Unreachable is not absent: the program must not take the item for gone.
        return answerError(reachable ? "the secret could not be loaded" : "the keyring is locked");
    }
    gsize size = 0;
    const gchar *bytes = secret_value_get(secret, &size);
    std::string text(bytes ? bytes : "", bytes ? size : 0);
    secret_value_unref(secret);
    const bool sent = writeAll("found " + std::to_string(text.size()) + "\n") && writeAll(text);
    wipe(text);
    return sent;
}

bool store(std::string &text)
{
    GError *gerror = nullptr;
    secret_password_store_sync(schema(), SECRET_COLLECTION_DEFAULT, kItemLabel, text.c_str(), nullptr, &gerror,
                               "store", kStoreName, nullptr);
    wipe(text);
    return gerror ? answerError(gerror) : writeAll("done\n");
}

bool clear()
{
    GError *gerror = nullptr;
    secret_password_clear_sync(schema(), nullptr, &gerror, "store", kStoreName, nullptr);
    return gerror ? answerError(gerror) : writeAll("done\n");
}


} // namespace

int main()
{
    // It holds the program's secret: no core file, no ptrace by others of the same user.
    const rlimit none{0, 0};
    setrlimit(RLIMIT_CORE, &none);
    prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);

    // The connection and its encrypted session are opened once, for every request of the job;
    // a failure is each request's answer.
    GError *connectError = nullptr;
    SecretService *service = nullptr;
    bool connected = false;
    std::string connectMessage;

    std::string line;
    while (keyring_wire::readLine(STDIN_FILENO, line)) {
        if (!connected) {
            connected = true;
            service = secret_service_get_sync(SECRET_SERVICE_OPEN_SESSION, nullptr, &connectError);
            if (connectError) {
                connectMessage = connectError->message;
                g_error_free(connectError);
                if (service)
                    g_object_unref(service);
                service = nullptr;
            }
        }
        bool answered = false;
        std::size_t size = 0;
        if (line.rfind("store ", 0) == 0 && keyring_wire::parseSize(line.substr(6), size)) {
            std::string text;
            if (!keyring_wire::readExactly(STDIN_FILENO, text, size)) {
                wipe(text);
                break;
            }
            answered = service ? store(text) : answerError(connectMessage);
            wipe(text);
        } else if (line == "load") {
            answered = service ? load(service) : answerError(connectMessage);
        } else if (line == "clear") {
            answered = service ? clear() : answerError(connectMessage);
        } else {
            break;
        }
        if (!answered)
            break;
    }
    if (service)
        g_object_unref(service);
    return 0;
}
