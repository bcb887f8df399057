[FrmClipmint]
Caption=Clipmint
Left=40
Top=30
Width=500
Height=660
BtnOpen.Left=12
BtnOpen.Top=200
BtnOpen.Width=160
BtnOpen.Height=40
BtnOpen.Caption=Open a very long video file name caption
LabelStep2.Caption=Step 2 - a hint long enough to wrap over more than one line beside the picture
LabelStep2.Width=30
LabelGif.Caption=GIF
LabelGif.Left=-20
ComboBoxColor.Items=a||b||||c
ComboBoxColor.ItemIndex=$7FFF
PanelViewBk.Height=0
ImageViewBk.Width=2000
EditWidth.Text=999999
LabelLanguage.Caption=Language
BtnSysClose.Hint=Close
PM_Fuzz.Caption=Fuzz
[Messages]
MS_Info=Info
MS_NAStr=-
MS_VideoWidth=W
