// The plain main of every fuzz target: replays the files (or folders of files) named on its command
// line through LLVMFuzzerTestOneInput. Not built with libFuzzer, which brings its own main.
// A name that does not exist, a folder without files or a file that cannot be read fails the run, so
// that a corpus that went missing is noticed instead of replayed as nothing.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {
bool Replay(const std::filesystem::path& file) {
    std::ifstream f(file, std::ios::binary);
    if (!f) {
        std::fprintf(stderr, "cannot read %s\n", file.string().c_str());
        return false;
    }
    const std::string bytes{std::istreambuf_iterator<char>(f), {}};
    LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    return true;
}
} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s FILE_OR_FOLDER...\n", argv[0]);
        return 1;
    }
    bool ok = true;
    for (int i = 1; i < argc; ++i) {
        const std::filesystem::path p(argv[i]);
        std::error_code error;
        if (std::filesystem::is_directory(p, error)) {
            int replayed = 0;
            for (const auto& entry : std::filesystem::directory_iterator(p))
                if (entry.is_regular_file()) {
                    ok = Replay(entry.path()) && ok;
                    ++replayed;
                }
            if (replayed == 0) {
                std::fprintf(stderr, "no files in %s\n", argv[i]);
                ok = false;
            }
        } else if (std::filesystem::is_regular_file(p, error)) {
            ok = Replay(p) && ok;
        } else {
            std::fprintf(stderr, "no such file or folder: %s\n", argv[i]);
            ok = false;
        }
    }
    return ok ? 0 : 1;
}
