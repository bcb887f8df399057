#include "platform/core/Stream.h"

#include "platform/core/Exceptions.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace clipmint {

void TStream::ReadBuffer(void* buffer, int64_t count) {
    if (count < 0)
        throw EReadError();
    if (count > 0 && Read(buffer, count) != count)
        RaiseShortRead();
}

void TStream::WriteBuffer(const void* buffer, int64_t count) {
    if (count < 0)
        throw EWriteError();
    if (count > 0 && Write(buffer, count) != count)
        throw EWriteError();
}

int64_t TStream::CopyFrom(TStream& source, int64_t count) {
    if (count == 0) {
        source.SetPosition(0);
        count = source.Size();
    }
    std::vector<uint8_t> buf(static_cast<size_t>(std::min<int64_t>(count, 1 << 16)));
    int64_t left = count;
    while (left > 0) {
        const int64_t n = std::min<int64_t>(left, static_cast<int64_t>(buf.size()));
        source.ReadBuffer(buf.data(), n);
        WriteBuffer(buf.data(), n);
        left -= n;
    }
    return count;
}

namespace {

// "Stream read error" / "Stream write error" with the file's name and the system's reason.
std::string ErrorText(const char* what, const std::string& fileName, const std::string& reason) {
    return std::string(what) + " in file \"" + fileName + "\". " + reason;
}

// The position a seek asks for; a position before 0 (or beyond what 64 bits hold) is refused.
int64_t SeekTarget(const TStream& stream, int64_t current, int64_t offset, TSeekOrigin origin) {
    int64_t base = 0;
    switch (origin) {
    case TSeekOrigin::soBeginning:
        base = 0;
        break;
    case TSeekOrigin::soCurrent:
        base = current;
        break;
    case TSeekOrigin::soEnd:
        base = stream.Size();
        break;
    }
    if ((offset < 0 && base + offset < 0) || (offset > 0 && base > INT64_MAX - offset))
        throw EStreamError("Invalid stream position");
    return base + offset;
}

} // namespace

// ---- memory stream ----

int64_t TMemoryStream::Read(void* buffer, int64_t count) {
    if (count <= 0 || pos_ >= Size())
        return 0;
    const int64_t n = std::min(count, Size() - pos_);
    std::memcpy(buffer, data_.data() + pos_, static_cast<size_t>(n));
    pos_ += n;
    return n;
}

int64_t TMemoryStream::Write(const void* buffer, int64_t count) {
    if (count <= 0)
        return 0;
    const int64_t end = pos_ + count;
    if (end > Size())
        data_.resize(static_cast<size_t>(end));
    std::memcpy(data_.data() + pos_, buffer, static_cast<size_t>(count));
    pos_ = end;
    return count;
}

int64_t TMemoryStream::Seek(int64_t offset, TSeekOrigin origin) {
    pos_ = SeekTarget(*this, pos_, offset, origin);
    return pos_;
}

void TMemoryStream::SetSize(int64_t newSize) {
    if (newSize < 0)
        throw EStreamError("Invalid stream size");
    data_.resize(static_cast<size_t>(newSize));
    if (pos_ > newSize)
        pos_ = newSize;
}

void TMemoryStream::Clear() {
    data_.clear();
    data_.shrink_to_fit();
    pos_ = 0;
}

void TMemoryStream::LoadFromFile(const std::string& fileName) {
    TFileStream f(fileName, TFileMode::fmOpenRead);
    const int64_t n = f.Size();
    std::vector<uint8_t> d(static_cast<size_t>(n));
    f.ReadBuffer(d.data(), n);
    data_ = std::move(d);
    pos_ = 0;
}

void TMemoryStream::SaveToStream(TStream& target) const {
    target.WriteBuffer(data_.data(), Size());
}

void TMemoryStream::SaveToFile(const std::string& fileName) const {
    TSafeFileWriter w(fileName);
    SaveToStream(w.Stream());
    w.Commit();
}

// ---- file stream ----

void TStream::RaiseShortRead() const {
    throw EReadError();
}

TFileStream::TFileStream(const std::string& fileName, TFileMode mode)
    : fileName_(fileName), shownName_(fileName) {
    int flags = O_CLOEXEC;
    switch (mode) {
    case TFileMode::fmCreate:
        flags |= O_RDWR | O_CREAT | O_TRUNC;
        break;
    case TFileMode::fmOpenRead:
        flags |= O_RDONLY;
        break;
    case TFileMode::fmOpenReadWrite:
        flags |= O_RDWR;
        break;
    }
    writable_ = mode != TFileMode::fmOpenRead;
    fd_ = ::open(fileName.c_str(), flags, 0644);
    if (fd_ < 0) {
        const char* what = mode == TFileMode::fmCreate ? "Cannot create file" : "Cannot open file";
        throw EFOpenError(std::string(what) + " \"" + fileName + "\". " + std::strerror(errno));
    }
    struct stat st {};
    if (::fstat(fd_, &st) == 0 && S_ISDIR(st.st_mode)) {
        ::close(fd_);
        fd_ = -1;
        throw EFOpenError("Cannot open file \"" + fileName + "\". " + std::strerror(EISDIR));
    }
}

TFileStream::TFileStream(int fd, const std::string& fileName, const std::string& shownName)
    : fileName_(fileName), shownName_(shownName), fd_(fd), writable_(true) {}

TFileStream::~TFileStream() {
    try {
        WriteOut();
    } catch (...) {
        // Unreported by design: callers whose data matters call Flush or Close first.
    }
    if (fd_ >= 0)
        ::close(fd_);
}

void TFileStream::RaiseSystemError(bool writing, int error) const {
    if (writing)
        throw EWriteError(ErrorText("Stream write error", shownName_, std::strerror(error)));
    throw EReadError(ErrorText("Stream read error", shownName_, std::strerror(error)));
}

void TFileStream::RaiseShortRead() const {
    throw EReadError(ErrorText("Stream read error", shownName_, "The file ends early"));
}

int64_t TFileStream::ReadAt(uint8_t* p, int64_t count, int64_t offset) {
    int64_t done = 0;
    while (done < count) {
        const ssize_t n =
            ::pread(fd_, p + done, static_cast<size_t>(count - done), static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            RaiseSystemError(false, errno);
        if (n == 0)
            break;
        done += n;
    }
    return done;
}

void TFileStream::WriteAt(const uint8_t* p, int64_t count, int64_t offset) {
    int64_t done = 0;
    while (done < count) {
        const ssize_t n =
            ::pwrite(fd_, p + done, static_cast<size_t>(count - done), static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            RaiseSystemError(true, n < 0 ? errno : ENOSPC);
        done += n;
    }
}

// Writes pending bytes out. On failure they are dropped (the error reports their loss), so that a
// later flush or the destructor does not try again.
void TFileStream::WriteOut() {
    if (!dirty_)
        return;
    dirty_ = false;
    const int64_t len = bufLen_;
    bufLen_ = 0;
    bufStart_ = pos_;
    WriteAt(buf_.data(), len, pos_ - len);
}

int64_t TFileStream::Read(void* buffer, int64_t count) {
    if (count <= 0 || fd_ < 0)
        return 0;
    WriteOut();
    auto* p = static_cast<uint8_t*>(buffer);
    int64_t done = 0;
    while (done < count) {
        if (pos_ >= bufStart_ && pos_ < bufStart_ + bufLen_) {
            const int64_t n = std::min(count - done, bufStart_ + bufLen_ - pos_);
            std::memcpy(p + done, buf_.data() + (pos_ - bufStart_), static_cast<size_t>(n));
            pos_ += n;
            done += n;
            continue;
        }
        if (count - done >= kBufferBytes) { // large reads go straight into the caller's memory
            const int64_t n = ReadAt(p + done, count - done, pos_);
            pos_ += n;
            done += n;
            break;
        }
        buf_.resize(static_cast<size_t>(kBufferBytes));
        bufStart_ = pos_;
        bufLen_ = ReadAt(buf_.data(), kBufferBytes, pos_);
        if (bufLen_ == 0)
            break;
    }
    return done;
}

int64_t TFileStream::Write(const void* buffer, int64_t count) {
    if (count <= 0 || fd_ < 0)
        return 0;
    if (!writable_)
        throw EWriteError(ErrorText("Stream write error", shownName_, "The file is open for reading only"));
    const auto* p = static_cast<const uint8_t*>(buffer);
    if (!dirty_) { // read-ahead bytes may be about to change: forget them
        bufStart_ = pos_;
        bufLen_ = 0;
    }
    if (bufLen_ + count > kBufferBytes)
        WriteOut();
    if (count >= kBufferBytes) {
        WriteAt(p, count, pos_);
        pos_ += count;
        bufStart_ = pos_;
        return count;
    }
    buf_.resize(static_cast<size_t>(kBufferBytes));
    std::memcpy(buf_.data() + bufLen_, p, static_cast<size_t>(count));
    bufLen_ += count;
    pos_ += count;
    dirty_ = true;
    return count;
}

int64_t TFileStream::Seek(int64_t offset, TSeekOrigin origin) {
    if (fd_ < 0)
        throw EStreamError("Invalid stream position");
    const int64_t p = SeekTarget(*this, pos_, offset, origin);
    if (dirty_ && p != pos_)
        WriteOut();
    pos_ = p;
    return pos_;
}

int64_t TFileStream::Size() const {
    struct stat st {};
    if (fd_ < 0 || ::fstat(fd_, &st) != 0)
        return 0;
    return dirty_ ? std::max<int64_t>(st.st_size, pos_) : st.st_size;
}

void TFileStream::SetSize(int64_t newSize) {
    if (newSize < 0 || fd_ < 0)
        throw EWriteError();
    WriteOut();
    bufLen_ = 0;
    if (::ftruncate(fd_, static_cast<off_t>(newSize)) != 0)
        RaiseSystemError(true, errno);
    if (pos_ > newSize)
        pos_ = newSize;
}

void TFileStream::Flush() {
    if (fd_ < 0)
        return;
    WriteOut();
    if (::fsync(fd_) != 0 && errno != EINVAL && errno != EROFS)
        RaiseSystemError(true, errno);
}

void TFileStream::Close() {
    if (fd_ < 0)
        return;
    try {
        WriteOut();
    } catch (...) {
        ::close(fd_);
        fd_ = -1;
        throw;
    }
    const int r = ::close(fd_);
    fd_ = -1;
    if (r != 0)
        RaiseSystemError(true, errno);
}

// ---- safe file writer ----

namespace {

constexpr const char* kPartialMarker = ".clipmint-partial-";
constexpr size_t kPartialRandomChars = 6; // mkstemp's XXXXXX
// A temporary file this old is left over from a save that never finished.
constexpr time_t kStalePartialSeconds = 24 * 60 * 60;
// Longest part of the target's name kept in the temporary file's name (a folder entry holds 255 bytes).
constexpr size_t kMaxNameInPartial = 200;

// True for ".<anything>.clipmint-partial-XXXXXX".
bool IsPartialName(const std::string& name) {
    const size_t marker = std::strlen(kPartialMarker);
    if (name.size() < 1 + marker + kPartialRandomChars || name[0] != '.')
        return false;
    const size_t at = name.size() - kPartialRandomChars - marker;
    if (name.compare(at, marker, kPartialMarker) != 0)
        return false;
    return std::all_of(name.end() - static_cast<std::ptrdiff_t>(kPartialRandomChars), name.end(),
                       [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; });
}

// Removes the temporary files of saves into this folder that ended with their process; best effort.
void RemoveStalePartials(const std::string& dir) {
    std::unique_ptr<DIR, int (*)(DIR*)> d(::opendir(dir.c_str()), ::closedir);
    if (!d)
        return;
    const time_t now = ::time(nullptr);
    while (const dirent* e = ::readdir(d.get())) {
        const std::string name = e->d_name;
        if (!IsPartialName(name))
            continue;
        struct stat st {};
        if (::fstatat(::dirfd(d.get()), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        if (S_ISREG(st.st_mode) && st.st_uid == ::geteuid() && st.st_mtime < now - kStalePartialSeconds)
            ::unlinkat(::dirfd(d.get()), name.c_str(), 0);
    }
}

// The process's file-creation mask, read without changing it (umask() can only set it, and setting
// it for a moment races with other threads creating files).
mode_t CurrentUmask() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("Umask:", 0) != 0)
            continue;
        char* end = nullptr;
        const unsigned long mask = std::strtoul(line.c_str() + 6, &end, 8);
        if (end != line.c_str() + 6 && mask <= 0777)
            return static_cast<mode_t>(mask);
    }
    return 022; // the usual mask, where the kernel does not say
}

// Links followed from a target before giving up (the kernel's own limit).
constexpr int kMaxLinkHops = 40;
// Room a target's disk must have before a long job whose end is a save: one block.
constexpr off_t kProbeBytes = 4096;

[[noreturn]] void RaiseCannotCreate(const std::string& shownName, const std::string& reason) {
    throw EFOpenError("Cannot create file \"" + shownName + "\". " + reason);
}

// The kernel's rule for links in a shared folder (sticky and writable by all, such as /tmp): a link there
// is followed only when it belongs to whoever follows it or to the folder's owner, so another user's
// planted link cannot redirect a save into files of ours.
bool MayFollowLink(const std::string& link, const struct stat& linkStat) {
    const auto slash = link.find_last_of('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : link.substr(0, slash);
    struct stat dir {};
    if (::stat(folder.c_str(), &dir) != 0)
        return false;
    const bool shared = (dir.st_mode & S_ISVTX) != 0 && (dir.st_mode & S_IWOTH) != 0;
    return !shared || linkStat.st_uid == ::geteuid() || linkStat.st_uid == dir.st_uid;
}

// The file a save to name replaces: name itself, or the file at the end of its chain of symbolic
// links (which need not exist yet). A relative link is read from the folder of the link.
std::string FinalTarget(const std::string& name) {
    std::string path = name;
    for (int hops = 0;; ++hops) {
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            return path;
        if (hops == kMaxLinkHops)
            RaiseCannotCreate(name, std::strerror(ELOOP));
        if (!MayFollowLink(path, st))
            RaiseCannotCreate(name, std::strerror(EACCES));
        std::string link(static_cast<size_t>(st.st_size > 0 ? st.st_size : PATH_MAX) + 1, '\0');
        const ssize_t n = ::readlink(path.c_str(), link.data(), link.size());
        if (n <= 0 || static_cast<size_t>(n) >= link.size())
            RaiseCannotCreate(name, std::strerror(n < 0 ? errno : ENOENT));
        link.resize(static_cast<size_t>(n));
        const auto slash = path.find_last_of('/');
        if (link[0] != '/' && slash != std::string::npos)
            link = path.substr(0, slash + 1) + link;
        path = link;
    }
}

// Refuses a target that exists and cannot be replaced by a file: a folder, or a file that may not be
// written (the system says so, or no write bit is set at all, which also holds for a process that may
// write anywhere). Where the file's permissions are not the reason (a read-only file system, say), the
// system's reason is given.
void CheckReplaceable(const std::string& path, const std::string& shownName) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return;
    if (S_ISDIR(st.st_mode))
        RaiseCannotCreate(shownName, std::strerror(EISDIR));
    if (!S_ISREG(st.st_mode))
        return;
    if ((st.st_mode & 0222) == 0)
        RaiseCannotCreate(shownName, "The file is read-only.");
    if (::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0)
        RaiseCannotCreate(shownName, errno == EACCES ? "The file is read-only." : std::strerror(errno));
}

} // namespace

TSafeFileWriter::TSafeFileWriter(const std::string& targetName)
    : target_(FinalTarget(targetName)), shownName_(targetName) {
    CheckReplaceable(target_, targetName);
    const auto slash = target_.find_last_of('/');
    const std::string dir = slash == std::string::npos ? std::string(".") : target_.substr(0, slash + 1);
    const std::string base = slash == std::string::npos ? target_ : target_.substr(slash + 1);
    RemoveStalePartials(dir);
    std::string tmpl = (slash == std::string::npos ? std::string() : dir) + "." +
                       base.substr(0, kMaxNameInPartial) + kPartialMarker +
                       std::string(kPartialRandomChars, 'X');
    const int fd = ::mkostemp(tmpl.data(), O_CLOEXEC);
    if (fd < 0)
        RaiseCannotCreate(targetName, std::strerror(errno));
    tempName_ = tmpl;
    try {
        stream_.reset(new TFileStream(fd, tempName_, targetName));
    } catch (...) {
        ::close(fd);
        ::unlink(tempName_.c_str());
        throw;
    }
}

TSafeFileWriter::~TSafeFileWriter() {
    stream_.reset();
    if (!committed_)
        ::unlink(tempName_.c_str());
}

TStream& TSafeFileWriter::Stream() {
    return *stream_;
}

void TSafeFileWriter::Commit() {
    stream_->Flush();
    // Keep the permissions of the file being replaced; a new file gets the usual ones.
    struct stat st {};
    const mode_t mode = ::stat(target_.c_str(), &st) == 0 ? (st.st_mode & 07777) : (0666 & ~CurrentUmask());
    ::fchmod(stream_->fd_, mode); // best effort
    stream_->Close();
    stream_.reset();
    if (::rename(tempName_.c_str(), target_.c_str()) != 0)
        throw EWriteError("Cannot create file \"" + shownName_ + "\". " + std::strerror(errno));
    committed_ = true;
}

void TSafeFileWriter::CheckCanWrite(const std::string& targetName) {
    TSafeFileWriter probe(targetName);
    const int r = ::posix_fallocate(probe.stream_->fd_, 0, kProbeBytes);
    if (r != 0 && r != EOPNOTSUPP && r != EINVAL)
        throw EWriteError(ErrorText("Stream write error", targetName, std::strerror(r)));
}

void CreateFolderFor(const std::string& fileName) {
    const auto slash = fileName.find_last_of('/');
    if (slash == std::string::npos || slash == 0)
        return;
    const std::string dir = fileName.substr(0, slash);
    std::error_code error;
    std::filesystem::create_directories(dir, error);
    if (error || !DirectoryExists(dir))
        throw EFOpenError("Cannot create folder \"" + dir + "\". " +
                          (error ? error.message() : std::string(std::strerror(ENOTDIR))));
}

void ReportFileSizeLimitAsError() {
    std::signal(SIGXFSZ, SIG_IGN);
}

bool FileExists(const std::string& fileName) {
    struct stat st {};
    return ::stat(fileName.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool DirectoryExists(const std::string& dirName) {
    struct stat st {};
    return ::stat(dirName.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool DeleteFile(const std::string& fileName) {
    return ::unlink(fileName.c_str()) == 0;
}

} // namespace clipmint
