#pragma once
// Seekable byte streams: the base every reader and writer works on, a growable memory stream and a
// buffered file stream. Write and WriteBuffer never report a short write as success.
#include <cstdint>
#include <cstdio>
#include <memory>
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

  protected:
    // What ReadBuffer raises when the stream ends before the buffer is full; a file stream names its file.
    [[noreturn]] virtual void RaiseShortRead() const;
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

// A file read and written through a buffer, so that readers and writers that move a few bytes at a
// time cost about one system call per buffer. Every error the system reports names the file and the
// system's reason; a write either takes all its bytes or raises EWriteError (a full disk may show only
// when the buffer goes out: at a later write, seek, read, Flush or Close).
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
    // Writes the buffer out and syncs the file; EWriteError when the system does not take the data.
    // Call before closing a file whose contents matter: the destructor closes without reporting.
    void Flush();
    // Writes the buffer out and closes the file; EWriteError when either fails.
    void Close();
    const std::string& FileName() const { return fileName_; }

  protected:
    [[noreturn]] void RaiseShortRead() const override;

  private:
    friend class TSafeFileWriter;
    // Takes over an open descriptor; errors name shownName (the file the user chose, not a temporary).
    TFileStream(int fd, const std::string& fileName, const std::string& shownName);
    void WriteOut();
    int64_t ReadAt(uint8_t* p, int64_t count, int64_t offset);
    void WriteAt(const uint8_t* p, int64_t count, int64_t offset);
    [[noreturn]] void RaiseSystemError(bool writing, int error) const;

    static constexpr int64_t kBufferBytes = 64 * 1024;
    std::string fileName_;
    std::string shownName_;
    int fd_ = -1;
    bool writable_ = false;
    int64_t pos_ = 0;
    // buf_ holds the bytes of the file from bufStart_ on: bufLen_ bytes read ahead, or, when dirty_,
    // bufLen_ bytes still to write, ending at pos_.
    std::vector<uint8_t> buf_;
    int64_t bufStart_ = 0;
    int64_t bufLen_ = 0;
    bool dirty_ = false;
};

// Writes a file safely: everything goes to a temporary file in the same folder, which replaces the
// target only on Commit. Without Commit (an error on the way) the temporary file is removed and the
// target is left as it was. A target that is a symbolic link is written through: the file the link
// names (at the end of a chain of links) is replaced, in its own folder, and the link stays. A
// target that exists read-only (no write permission for this process, or no write bit at all) is
// refused with EFOpenError before anything is written. The temporary file is named
// ".<target name>.clipmint-partial-XXXXXX"; such files left behind by a process that ended during a
// save are removed by the next save into the same folder once they are a day old (only the user's
// own, only regular files).
class TSafeFileWriter {
  public:
    explicit TSafeFileWriter(const std::string& targetName);
    ~TSafeFileWriter();
    TSafeFileWriter(const TSafeFileWriter&) = delete;
    TSafeFileWriter& operator=(const TSafeFileWriter&) = delete;

    TStream& Stream();
    // Flushes, syncs and renames the temporary file over the target; raises EWriteError on failure.
    void Commit();

    // Raises the error a save to targetName would meet at its start, before a long job whose end is
    // that save: a folder that cannot take the file, a read-only target, a disk without room for a
    // block. Leaves nothing behind; a save can still fail later (the disk may fill meanwhile).
    static void CheckCanWrite(const std::string& targetName);

  private:
    std::string target_; // the file replaced: the target itself, or the file its links name
    std::string shownName_;
    std::string tempName_;
    std::unique_ptr<TFileStream> stream_;
    bool committed_ = false;
};

// Creates the folder that holds fileName, with any missing parents; raises EFOpenError with the
// folder's name and the system's reason when it cannot be made.
void CreateFolderFor(const std::string& fileName);

// A file that would grow past the process's file-size limit (ulimit -f) then fails its write with
// "File too large", reported and cleaned up like a full disk, instead of the system ending the process
// in the middle of a save. Every program calls this first thing in main.
void ReportFileSizeLimitAsError();

bool FileExists(const std::string& fileName);
bool DirectoryExists(const std::string& dirName);
bool DeleteFile(const std::string& fileName);

} // namespace clipmint
