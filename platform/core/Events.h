#pragma once
// Progress and warning notifications passed from long operations to whoever listens.
#include <functional>
#include <string>

namespace clipmint {

enum class TProgressStage { psStarting, psRunning, psEnding };

// stage, percent done (0..100), whether to redraw, and the operation's text ("Saving...").
using TProgressEvent =
    std::function<void(TProgressStage stage, int percentDone, bool redrawNow, const std::string& msg)>;
// severity and message.
using TWarningEvent = std::function<void(int severity, const std::string& message)>;

} // namespace clipmint
