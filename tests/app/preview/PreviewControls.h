#pragma once
// The preview window's controls, found by their object names: what the tests of the preview and of the
// main windows that open it look at and click.
#include "app/preview/FrmPreveiw.h"
#include "tests/support/QtTestSupport.h"

namespace testsupport {

struct PreviewControls {
    explicit PreviewControls(clipmint::TFrmPreveiw& w) : window(w) {}
    clipmint::TFrmPreveiw& window;
    clipmint::TPanel* RzPanel2 = Named<clipmint::TPanel>(window, "RzPanel2");
    clipmint::TLayeredView* ImageView1 = Named<clipmint::TLayeredView>(window, "ImageView1");
    clipmint::TLabel* LabelInfoVideo = Named<clipmint::TLabel>(window, "LabelInfoVideo");
    clipmint::TLabel* LabelInfoGif = Named<clipmint::TLabel>(window, "LabelInfoGif");
    clipmint::TLabel* LabelSizeGif = Named<clipmint::TLabel>(window, "LabelSizeGif");
    clipmint::TButton* BtnRefresh = Named<clipmint::TButton>(window, "BtnRefresh");
    clipmint::TButton* BtnOk = Named<clipmint::TButton>(window, "BtnOk");
};

} // namespace testsupport
