#pragma once
// TFlagScope: sets a flag (the windows' SuppressChange and the like) while a block runs and puts the
// previous value back when the block ends, also after an error.
namespace clipmint {

class TFlagScope {
  public:
    explicit TFlagScope(bool& flag) : flag_(flag), old_(flag) { flag_ = true; }
    ~TFlagScope() { flag_ = old_; }
    TFlagScope(const TFlagScope&) = delete;
    TFlagScope& operator=(const TFlagScope&) = delete;

  private:
    bool& flag_;
    bool old_;
};

} // namespace clipmint
