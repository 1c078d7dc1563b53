// Replays every kept input of every fuzz target through the target's own entry: the seed
// corpus and the regressions (inputs that once made it crash). A crash or sanitizer report
// ends the run right after the name of the file that caused it was printed.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#define QV_FUZZ_ENTRY(name) extern "C" int qvFuzz_##name(const std::uint8_t *data, std::size_t size);
#include "fuzz_entries.inc"
#undef QV_FUZZ_ENTRY

namespace {

struct Target {
    const char *name;
    int (*run)(const std::uint8_t *, std::size_t);
};

#define QV_FUZZ_ENTRY(name) {#name, qvFuzz_##name},
const Target kTargets[] = {
#include "fuzz_entries.inc"
};
#undef QV_FUZZ_ENTRY

std::vector<std::filesystem::path> filesIn(const std::filesystem::path &dir)
{
    std::vector<std::filesystem::path> out;
    if (!std::filesystem::is_directory(dir))
        return out;
    for (const auto &entry : std::filesystem::directory_iterator(dir)) {
        if (entry.is_regular_file() && entry.path().filename().string().front() != '.')
            out.push_back(entry.path());
    }
    std::sort(out.begin(), out.end());
    return out;
}

} // namespace

// Without arguments every target replays both folders; with target names, only those.
int main(int argc, char **argv)
{
    const std::filesystem::path root = QV_FUZZ_DIR;
    int failures = 0;
    for (const Target &target : kTargets) {
        if (argc > 1 && std::none_of(argv + 1, argv + argc, [&](const char *a) { return std::strcmp(a, target.name) == 0; }))
            continue;
        const auto seeds = filesIn(root / "corpus" / target.name);
        if (seeds.empty()) {
            // A target without seeds would replay nothing and still pass.
            std::fprintf(stderr, "FAIL %s: no seed corpus in %s\n", target.name, (root / "corpus" / target.name).c_str());
            ++failures;
        }
        auto inputs = seeds;
        const auto kept = filesIn(root / "regressions" / target.name);
        inputs.insert(inputs.end(), kept.begin(), kept.end());
        for (const auto &path : inputs) {
            std::fprintf(stderr, "%s: %s\n", target.name, path.c_str());
            std::fflush(stderr);
            std::ifstream in(path, std::ios::binary);
            const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            target.run(reinterpret_cast<const std::uint8_t *>(bytes.data()), bytes.size());
        }
    }
    return failures == 0 ? 0 : 1;
}
