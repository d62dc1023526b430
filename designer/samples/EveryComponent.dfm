object Form1: TForm1
  Left = 200
  Top = 120
  Width = 560
  Height = 340
  Caption = 'Every Quillon component'
  Color = clBtnFace
  Font.Charset = DEFAULT_CHARSET
  Font.Color = clWindowText
  Font.Height = -11
  Font.Name = 'MS Sans Serif'
  Font.Style = []
  PixelsPerInch = 96
  TextHeight = 13
  object FindFiles1: TFindFiles
    SearchDir = '/'
    FileMask = '*.txt'
    Left = 272
    Top = 168
  end
  object FileProperties1: TFileProperties
    Left = 312
    Top = 168
  end
  object CRC1: TCRC
    Left = 352
    Top = 168
  end
  object FOperation1: TFOperation
    Left = 392
    Top = 168
  end
  object AutoRunner1: TAutoRunner
    Left = 432
    Top = 168
  end
  object Label1: TLabel
    Left = 16
    Top = 16
    Width = 29
    Height = 13
    Caption = 'Drive:'
  end
  object Label2: TLabel
    Left = 16
    Top = 68
    Width = 36
    Height = 13
    Caption = 'Drives:'
  end
  object DrivesComboBox1: TDrivesComboBox
    Left = 16
    Top = 32
    Width = 224
    Height = 22
    Drive = 'C'
    TabOrder = 0
  end
  object DrivesListBox1: TDrivesListBox
    Left = 16
    Top = 84
    Width = 224
    Height = 200
    Drive = 'C'
    TabOrder = 1
  end
  object GroupBox1: TGroupBox
    Left = 264
    Top = 16
    Width = 272
    Height = 124
    Caption = 'Search'
    TabOrder = 2
    object Label3: TLabel
      Left = 12
      Top = 28
      Width = 29
      Height = 13
      Caption = 'Mask:'
    end
    object Label4: TLabel
      Left = 12
      Top = 56
      Width = 32
      Height = 13
      Caption = 'Folder:'
    end
    object Edit1: TEdit
      Left = 72
      Top = 24
      Width = 184
      Height = 21
      TabOrder = 0
      Text = '*.txt'
    end
    object Edit2: TEdit
      Left = 72
      Top = 52
      Width = 184
      Height = 21
      TabOrder = 1
      Text = '/'
    end
    object Button1: TButton
      Left = 181
      Top = 84
      Width = 75
      Height = 25
      Caption = 'Start'
      TabOrder = 2
    end
  end
end
