#pragma once
// IMainProgram: what a program supplies to the shared main window (TMainFormBase): its own controls,
// the texts of the shared parts, its settings and messages, the layout that follows texts, the video
// facts, and saving. The window calls it at the moments named below and does its own part around each
// call itself, so a hook has nothing of the shell's to remember.
#include <QString>

#include "platform/media/VideoDecoder.h"

namespace clipmint {

// The texts the shared parts show; each program takes them from its own message table.
enum class TShellText {
    Info,
    Error,
    NotAvailable,
    Locating,
    Processing,
    Compressing,
    Saving,
    SeekFailed,
    LibraryFailed,
    CancelQuestion,
    HelpFailed,
    OpenFileFirst,
    SetClipFirst,
    ClipLength
};

class IMainProgram {
  public:
    virtual ~IMainProgram() = default;

    // Creates and binds the program's own controls (the shell's stand built; the shell puts the
    // watermark thumbnail where the layout says after this, in one of these controls when it names one).
    virtual void CreateOwnControls() = 0;
    virtual QString ShellText(TShellText text) const = 0;
    virtual void LoadOptions() = 0;
    // Writes the settings and the watermark picture as the programs' core saves do: what can be written
    // is, then the first error met is raised (the shell shows it, or drops it while being torn down).
    virtual void SaveOptions() = 0;
    virtual void LoadMessages(const QString& fileName) = 0;
    // After the language file relabelled the window (the lists keep their choices): the fonts and the
    // layout that follows texts.
    virtual void AfterRelabel(const QString& language) = 0;
    // After the captions were fitted: the lines that follow the section captions.
    virtual void LayoutSeparators() = 0;
    virtual void ShowVideoInfo(bool clear) = 0;
    // A file that is no video was refused (the decoder is closed, the window holds no video).
    virtual void VideoRefused() = 0;
    // A video was opened and the shell has done its part: the video's facts, the controls, the
    // duration and the first picture; video holds its stream's facts. The program's own facts and
    // options follow it; the track bar takes the focus afterwards.
    virtual void VideoOpened(const TVideoStreamInfo& video) = 0;
    // The program's own controls for an open video, or for none; the shell sets the shared ones after.
    virtual void SetVideoLoaded(bool loaded) = 0;
    // Disables (or enables again) the program's controls a conversion must keep the user from; the
    // shell sees to the shared ones after.
    virtual void SetWorkingControlsEnabled(bool enabled) = 0;
    // Save as GIF with a video open and a clip marked.
    virtual void SaveGif() = 0;
    // Closes the program's preview window when one is open.
    virtual void ClosePreview() = 0;
};

} // namespace clipmint
