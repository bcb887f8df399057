#pragma once
// A main window whose media component holds a scripted decoder, and driving it by its controls.
#include <QApplication>
#include <QKeyEvent>

#include "tests/app/main/MainWindowSupport.h"
#include "tests/support/FakeVideoDecoder.h"

namespace apptest {

// The scripted decoder, whose decoding can be made to fail.
class ScriptedDecoder : public testsupport::FakeVideoDecoder {
  public:
    bool decodeFails = false;
    int decodes = 0; // pictures decoded (asked for)
    bool Decode(int stream = clipmint::kFirstVideoStream) override {
        ++decodes;
        return !decodeFails && FakeVideoDecoder::Decode(stream);
    }
};

class FakeVideoWindow {
  public:
    // 50 pictures of 64 x 48, 40 ms apart, a key picture every 12; the blue byte is the index.
    FakeVideoWindow() {
        folder.makeEncoder = [this] {
            auto d = std::make_unique<ScriptedDecoder>();
            dec = d.get();
            return std::make_unique<clipmint::TFFEncoder>(std::move(d), [this](const std::string& libAv) {
                loaderFolders.push_back(libAv);
                return librariesLoad;
            });
        };
        form = folder.Open();
        dec->pictures = testsupport::FakeVideoDecoder::Even(50, 40000, 12, 64, 48);
        dec->duration = 2000000;
    }

    // Open through the Open button and the file dialog.
    void Open(const QString& file = QStringLiteral("clip.mp4")) {
        folder.dialogs.files.push_back(file);
        form->Ctl<clipmint::TBitmapButton>("BtnOpen")->Click();
    }
    // Opens a video of five pictures of that size (for the size options).
    void OpenSized(int width, int height) {
        dec->pictures = testsupport::FakeVideoDecoder::Even(5, 40000, 1, width, height);
        Open();
    }
    // Index of the picture the window shows (from the frame bitmap).
    int Shown() const { return form->FrameBitmap.IsEmpty() ? -1 : form->FrameBitmap.Bits()[0]; }
    void Key(int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QKeyEvent press(QEvent::KeyPress, key, mods);
        QApplication::sendEvent(form->Ctl<clipmint::TTrackBar>("TrackBarPlay"), &press);
    }
    // Lets the track bar's thumb settle: the exact picture where it rests comes.
    void Settle() {
        EXPECT_TRUE(testsupport::RunEventsUntil([this] { return !form->Window().TrackBarSettling(); }));
    }
    size_t MessageCount() const { return folder.dialogs.messages.size(); }
    QString LastMessage() const {
        return folder.dialogs.messages.empty() ? QString() : folder.dialogs.messages.back().text;
    }

    MainWindowFolder folder;
    ScriptedDecoder* dec = nullptr;
    bool librariesLoad = true;
    std::vector<std::string> loaderFolders;
    clipmint::TMainWindowPtr<clipmint::TFrmClipmintTestAccess> form;
};

} // namespace apptest
