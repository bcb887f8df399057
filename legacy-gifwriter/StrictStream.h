#pragma once
// A view of another stream whose writes raise EWriteError when the target takes fewer bytes than
// given, so that writers which do not look at the count (the image-data encoder) cannot lose data
// without saying so.
#include "platform/core/Exceptions.h"
#include "platform/core/Stream.h"

namespace clipmint::legacy {

class TStrictStream final : public TStream {
  public:
    explicit TStrictStream(TStream& target) : target_(target) {}
    int64_t Read(void* buffer, int64_t count) override { return target_.Read(buffer, count); }
    int64_t Write(const void* buffer, int64_t count) override {
        if (count > 0 && target_.Write(buffer, count) < count)
            throw EWriteError();
        return count < 0 ? 0 : count;
    }
    int64_t Seek(int64_t offset, TSeekOrigin origin) override { return target_.Seek(offset, origin); }
    int64_t Size() const override { return target_.Size(); }
    void SetSize(int64_t newSize) override { target_.SetSize(newSize); }

  private:
    TStream& target_;
};

} // namespace clipmint::legacy
