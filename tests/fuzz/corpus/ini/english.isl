; Clipmint interface texts in English.
; Each window's section holds Component.Property=Value lines; the section Messages holds the message table.
; A value ends at a second "=", so texts cannot hold one; list items are separated by "||".

[Messages]
MS_Error=Error
MS_ErrorLib=Can not load library!
MS_Success=The GIF file was created successfully.
MS_ReadyStr=Ready
MS_NAStr=N/A
MS_VideoWidth=Frame Width
MS_VideoHeight=Frame Height
MS_VideoDelay=Frame Delay
MS_Info=Information
MS_InfoCancel=Really want to cancel?
MS_InfoFrame=More than 1% frames, too many frames can make Gif files too large.
MS_InfoWH=A large width or height will make the Gif file too large and will affect the processing speed.
MS_Continue=Do you really want to continue?
MS_InfoSeek=Can not seek to the point!
MS_InfoFileErr=Can not open the file!
MS_InfoDelete=Remove the watermark, are you sure?
MS_InfoSetClip=Please set the start and end points of the video.
MS_InfoOpenFile=Please open a video file.
MS_Process1=Locating......
MS_Process2=Processing......
MS_Process3=Compressing......
MS_Process4=Saving......
MS_Len=Length
MS_InfoHelp=Can not open the help page!

[FrmClipmint]
LabelLanguage.Caption=Change Language
BtnSysMinSize.Hint=Minimize
BtnSysClose.Hint=Close
BtnOpen.Caption=Open
BtnSave.Caption=Save as GIF
BtnHelp.Caption=Help
LabelStep1.Caption=Step1 - Open a video file.
LabelStep2.Caption=Step2 - Set video clip start and end tags.
LabelStep3.Caption=Step3 - Set GIF options.
LabelStep4.Caption=Step4 - Save as GIF.
BtnPrvKeyFrame.Hint=Previous key frame (Left)
BtnNextFrame.Hint=Next frame (Shift+Right)
BtnNextKeyFrame.Hint=Next key frame (Right)
LabelWait.Caption=Processing......
BtnCancel.Caption=Cancel
BtnSetStart.Caption=Set Start
BtnGoToStart.Caption=...
BtnGoToStart.Hint=Go To Start
BtnGoToEnd.Caption=...
BtnGoToEnd.Hint=Go To End
BtnSetEnd.Caption=Set End
LabelGif.Caption=GIF options
BtnPreview.Caption=Gif preview
BtnWM.Caption=Watermark
LabelGifSize.Caption=Size
Label2.Caption=%
CheckBoxCustom.Caption=Custom
LabelGifWidth.Caption=W
LabelGifHeight.Caption=H
CheckBoxStretch.Caption=Stretch
LabelX.Caption=X
LabelY.Caption=Y
LabelGifSpeed.Caption=Speed
Label3.Caption=%
LabelGifFrame.Caption=Frame count
ComboBoxFrameCount.Items=Original video||1/2||1/3||1/4||1/5||1/6||1/7||1/8||1/9||1/10
LabelGifColor.Caption=Color
ComboBoxColor.Items=4 color||8 color||16 color||32 color||64 color||128 color||256 color
LabelGifLoop.Caption=Loop

[FrmPreveiw]
BtnRefresh.Caption=Refresh
BtnOk.Caption=Close
LabelSizeVideo.Caption=Size
LabelSizeGif.Caption=Size
LabelColorGif.Caption=Color

[FrmWaterMark]
BtnLoadImage.Caption=Load image
BtnText.Caption=Text watermark
BtnClear.Caption=Remove
LabelSize.Caption=Size
LabelWidth.Caption=Width
LabelHeight.Caption=Height
LabelPos.Caption=Position
Label1.Caption=X
Label2.Caption=Y
BtnOk.Caption=Ok
BtnCancel.Caption=Cancel
OpenImageDialog1.Filter=(*.png)|*.png

[FrmTextWatermark]
LabelInfo1.Caption=Click 'Add Text', and then click on the workspace to add a text object. You can add multiple text objects.
LabelInfo2.Caption=Double click a text object in the workspace to edit the text.
LabelInfo3.Caption=Select a text object and set its parameters.
BtnAdd.Caption=Add text
LabelWidth.Caption=Width
LabelHeight.Caption=Height
LabelTransp.Caption=Transparency
LabelBkColor.Caption=Back color
FontComboBoxName.Hint=Font name
SpinEditFontSize.Hint=Font size
ColorComboBoxFont.Hint=Font color
BtnBold.Hint=Bold
BtnItalic.Hint=Italic
BtnfsUnderline.Hint=Underline
SpinEditAngle.Hint=Rotation angle
CheckBoxShadow.Caption=Shadow
BtnFit.Hint=Fit
BtnReal.Hint=Real size
BtnZoomIn.Hint=Zoom in
BtnZoomOut.Hint=Zoom out
BtnOk.Caption=Ok
BtnCancel.Caption=Cancel
