[Messages]
MS_Error=´íÎó
MS_Info=
[FrmClipmint]
LabelGif.Caption = Options
Caption=Clip=GIF
ComboBoxColor.Items=a||||b||
BtnSave.Tag=$1F
BtnSave.Tag=abc
BtnOk.Caption=
