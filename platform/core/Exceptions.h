#pragma once
// The platform's exception classes. Each carries only its message text, shown to the user as it stands.
#include <stdexcept>
#include <string>

namespace clipmint {

class Exception : public std::runtime_error {
  public:
    explicit Exception(const std::string& msg) : std::runtime_error(msg) {}
};

class EStreamError : public Exception {
  public:
    using Exception::Exception;
};
// A read that had to fill its buffer got fewer bytes: "Stream read error".
class EReadError : public EStreamError {
  public:
    EReadError() : EStreamError("Stream read error") {}
    using EStreamError::EStreamError;
};
// A write that the target did not take whole: "Stream write error".
class EWriteError : public EStreamError {
  public:
    EWriteError() : EStreamError("Stream write error") {}
    using EStreamError::EStreamError;
};
// A file that cannot be created or opened.
class EFOpenError : public EStreamError {
  public:
    using EStreamError::EStreamError;
};
// A text that does not convert to the wanted value.
class EConvertError : public Exception {
  public:
    using Exception::Exception;
};
// A bitmap operation outside what the bitmap holds ("Scan line index out of range").
class EInvalidGraphicOperation : public Exception {
  public:
    using Exception::Exception;
};
// A size computation that would overflow, or an allocation beyond the named limits.
class EOutOfRange : public Exception {
  public:
    using Exception::Exception;
};
// Memory that could not be had for a working buffer.
class EOutOfMemory : public Exception {
  public:
    using Exception::Exception;
};

} // namespace clipmint
