#pragma once
// Seekable byte streams: the base every reader and writer works on, a growable memory stream and a
// file stream. Write and WriteBuffer never report a short write as success.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace clipmint {

enum class TSeekOrigin { soBeginning, soCurrent, soEnd };

class TStream {
  public:
    virtual ~TStream() = default;
    TStream() = default;
    TStream(const TStream&) = delete;
    TStream& operator=(const TStream&) = delete;

    // Reads up to count bytes; returns how many were read (0 at the end).
    virtual int64_t Read(void* buffer, int64_t count) = 0;
    // Writes up to count bytes; returns how many the target took.
    virtual int64_t Write(const void* buffer, int64_t count) = 0;
    // Moves the position; returns the new position. A position before 0 is refused with EStreamError.
    virtual int64_t Seek(int64_t offset, TSeekOrigin origin) = 0;
    virtual int64_t Size() const = 0;
    // Grows (zero-filled) or cuts the stream; the position stays, cut back to the new end if beyond it.
    virtual void SetSize(int64_t newSize) = 0;

    int64_t Position() const { return const_cast<TStream*>(this)->Seek(0, TSeekOrigin::soCurrent); }
    void SetPosition(int64_t pos) { Seek(pos, TSeekOrigin::soBeginning); }

    // Exact transfers: EReadError / EWriteError when fewer bytes move than asked.
    void ReadBuffer(void* buffer, int64_t count);
    void WriteBuffer(const void* buffer, int64_t count);
    // Copies count bytes from source (all of it from its start when count is 0); returns the count.
    int64_t CopyFrom(TStream& source, int64_t count);
};

class TMemoryStream final : public TStream {
  public:
    TMemoryStream() = default;
    int64_t Read(void* buffer, int64_t count) override;
    int64_t Write(const void* buffer, int64_t count) override;
    int64_t Seek(int64_t offset, TSeekOrigin origin) override;
    int64_t Size() const override { return static_cast<int64_t>(data_.size()); }
    void SetSize(int64_t newSize) override;
    void Clear();

    const uint8_t* Memory() const { return data_.data(); }
    uint8_t* Memory() { return data_.data(); }
    const std::vector<uint8_t>& Bytes() const { return data_; }
    void LoadFromFile(const std::string& fileName);
    void SaveToFile(const std::string& fileName) const;
    void SaveToStream(TStream& target) const;

  private:
    std::vector<uint8_t> data_;
    int64_t pos_ = 0;
};

enum class TFileMode {
    fmCreate,        // create, or empty an existing file; read and write
    fmOpenRead,      // existing file, read only
    fmOpenReadWrite, // existing file, read and write
};

class TFileStream final : public TStream {
  public:
    // Raises EFOpenError with the file name and the system's reason when the file cannot be opened.
    TFileStream(const std::string& fileName, TFileMode mode);
    ~TFileStream() override;
    int64_t Read(void* buffer, int64_t count) override;
    int64_t Write(const void* buffer, int64_t count) override;
    int64_t Seek(int64_t offset, TSeekOrigin origin) override;
    int64_t Size() const override;
    void SetSize(int64_t newSize) override;
    // Flushes to the file; EWriteError when the system does not take the data. Call before closing a
    // file whose contents matter: the destructor closes without reporting.
    void Flush();
    void Close();
    const std::string& FileName() const { return fileName_; }

  private:
    std::string fileName_;
    int fd_ = -1;
};

// Writes a file safely: everything goes to a temporary file in the same folder, which replaces the
// target only on Commit. Without Commit (an error on the way) the temporary file is removed and the
// target is left as it was.
class TSafeFileWriter {
  public:
    explicit TSafeFileWriter(const std::string& targetName);
    ~TSafeFileWriter();
    TSafeFileWriter(const TSafeFileWriter&) = delete;
    TSafeFileWriter& operator=(const TSafeFileWriter&) = delete;

    TStream& Stream();
    // Flushes, syncs and renames the temporary file over the target; raises EWriteError on failure.
    void Commit();

  private:
    std::string target_;
    std::string tempName_;
    TFileStream* stream_ = nullptr;
    bool committed_ = false;
};

bool FileExists(const std::string& fileName);
bool DirectoryExists(const std::string& dirName);
bool DeleteFile(const std::string& fileName);

} // namespace clipmint
