#include "platform/core/Stream.h"

#include "platform/core/Exceptions.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace clipmint {

void TStream::ReadBuffer(void* buffer, int64_t count) {
    if (count < 0)
        throw EReadError();
    if (count > 0 && Read(buffer, count) != count)
        throw EReadError();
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
    int64_t base = 0;
    switch (origin) {
    case TSeekOrigin::soBeginning:
        base = 0;
        break;
    case TSeekOrigin::soCurrent:
        base = pos_;
        break;
    case TSeekOrigin::soEnd:
        base = Size();
        break;
    }
    const int64_t p = base + offset;
    if (p < 0)
        throw EStreamError("Invalid stream position");
    pos_ = p;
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

TFileStream::TFileStream(const std::string& fileName, TFileMode mode) : fileName_(fileName) {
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

TFileStream::~TFileStream() {
    if (fd_ >= 0)
        ::close(fd_);
}

int64_t TFileStream::Read(void* buffer, int64_t count) {
    if (count <= 0 || fd_ < 0)
        return 0;
    int64_t done = 0;
    auto* p = static_cast<uint8_t*>(buffer);
    while (done < count) {
        const ssize_t n = ::read(fd_, p + done, static_cast<size_t>(count - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += n;
    }
    return done;
}

int64_t TFileStream::Write(const void* buffer, int64_t count) {
    if (count <= 0 || fd_ < 0)
        return 0;
    int64_t done = 0;
    const auto* p = static_cast<const uint8_t*>(buffer);
    while (done < count) {
        const ssize_t n = ::write(fd_, p + done, static_cast<size_t>(count - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += n;
    }
    return done;
}

int64_t TFileStream::Seek(int64_t offset, TSeekOrigin origin) {
    int whence = SEEK_SET;
    if (origin == TSeekOrigin::soCurrent)
        whence = SEEK_CUR;
    if (origin == TSeekOrigin::soEnd)
        whence = SEEK_END;
    const off_t r = ::lseek(fd_, static_cast<off_t>(offset), whence);
    if (r < 0)
        throw EStreamError("Invalid stream position");
    return r;
}

int64_t TFileStream::Size() const {
    struct stat st {};
    if (fd_ < 0 || ::fstat(fd_, &st) != 0)
        return 0;
    return st.st_size;
}

void TFileStream::SetSize(int64_t newSize) {
    if (newSize < 0 || ::ftruncate(fd_, static_cast<off_t>(newSize)) != 0)
        throw EWriteError();
    if (Position() > newSize)
        Seek(newSize, TSeekOrigin::soBeginning);
}

void TFileStream::Flush() {
    if (fd_ >= 0 && ::fsync(fd_) != 0 && errno != EINVAL && errno != EROFS)
        throw EWriteError();
}

void TFileStream::Close() {
    if (fd_ >= 0) {
        const int r = ::close(fd_);
        fd_ = -1;
        if (r != 0)
            throw EWriteError();
    }
}

// ---- safe file writer ----

TSafeFileWriter::TSafeFileWriter(const std::string& targetName) : target_(targetName) {
    const auto slash = targetName.find_last_of('/');
    const std::string dir = slash == std::string::npos ? std::string(".") : targetName.substr(0, slash + 1);
    const std::string base = slash == std::string::npos ? targetName : targetName.substr(slash + 1);
    std::string tmpl = (slash == std::string::npos ? std::string() : dir) + "." + base + ".XXXXXX";
    std::vector<char> buf(tmpl.begin(), tmpl.end());
    buf.push_back('\0');
    const int fd = ::mkstemp(buf.data());
    if (fd < 0)
        throw EFOpenError("Cannot create file \"" + targetName + "\". " + std::strerror(errno));
    ::close(fd);
    tempName_ = buf.data();
    try {
        stream_ = new TFileStream(tempName_, TFileMode::fmOpenReadWrite);
    } catch (...) {
        ::unlink(tempName_.c_str());
        throw;
    }
}

TSafeFileWriter::~TSafeFileWriter() {
    delete stream_;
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
    mode_t mode = 0644;
    if (::stat(target_.c_str(), &st) == 0) {
        mode = st.st_mode & 07777;
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    ::chmod(tempName_.c_str(), mode); // best effort
    stream_->Close();
    delete stream_;
    stream_ = nullptr;
    if (::rename(tempName_.c_str(), target_.c_str()) != 0)
        throw EWriteError("Cannot create file \"" + target_ + "\". " + std::strerror(errno));
    committed_ = true;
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
