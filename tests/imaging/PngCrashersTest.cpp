// Damaged PNG files that once made the reader allocate gigabytes (a text or palette chunk whose length
// field says far more than the file holds) are refused, and refusing them costs next to no memory.
#include "platform/core/Stream.h"
#include "platform/imaging/ImageBitmap.h"
#include "platform/imaging/PngFile.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using namespace clipmint;

namespace {

long PeakMemoryKb() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Whether every file is refused, read from a file and from a stream, and the growth of the peak
// memory while doing so. Measured in a child process, whose peak starts at its present size.
struct TRefusal {
    bool allRefused = false;
    long peakGrowthKb = -1;
};

TRefusal RefuseInChild(const std::vector<std::string>& files) {
    int fds[2];
    if (::pipe(fds) != 0)
        return {};
    const pid_t child = ::fork();
    if (child < 0)
        return {};
    if (child == 0) {
        ::close(fds[0]);
        TRefusal r;
        const long before = PeakMemoryKb();
        r.allRefused = true;
        for (const auto& file : files) {
            TImageBitmap image;
            r.allRefused = r.allRefused && !image.LoadImageFile(file) && image.IsEmpty();
            const std::string bytes = testsupport::ReadFile(file);
            TMemoryStream stream;
            stream.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
            stream.SetPosition(0);
            r.allRefused = r.allRefused && !LoadPngFromStream(stream, image) && image.IsEmpty();
        }
        r.peakGrowthKb = PeakMemoryKb() - before;
        const bool sent = ::write(fds[1], &r, sizeof r) == static_cast<ssize_t>(sizeof r);
        ::_exit(sent ? 0 : 1);
    }
    ::close(fds[1]);
    TRefusal r;
    if (::read(fds[0], &r, sizeof r) != static_cast<ssize_t>(sizeof r))
        r = {};
    ::close(fds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    return r;
}

} // namespace

TEST(PngCrashers, RefusedWithinTheChunkLimit) {
    std::vector<std::string> files;
    for (const auto& e : std::filesystem::directory_iterator(CLIPMINT_CRASHERS_DIR "/png"))
        files.push_back(e.path().string());
    ASSERT_FALSE(files.empty());
    for (const auto& file : files) {
        SCOPED_TRACE(file);
        const TRefusal r = RefuseInChild({file});
        EXPECT_TRUE(r.allRefused);
        ASSERT_GE(r.peakGrowthKb, 0);
        // Nothing near the lengths the files claim (0.8 to 2 GB); well below the chunk limit too.
        EXPECT_LT(r.peakGrowthKb, static_cast<long>(kMaxPngChunkBytes / 1024));
    }
}
