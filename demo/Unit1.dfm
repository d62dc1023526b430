object Form1: TForm1
  Left = 192
  Top = 139
  Width = 544
  Height = 419
  Caption = 'Demo for Quillon'
  Color = clBtnFace
  Font.Charset = DEFAULT_CHARSET
  Font.Color = clWindowText
  Font.Height = -11
  Font.Name = 'MS Sans Serif'
  Font.Style = []
  Position = poScreenCenter
  WindowState = wsMaximized
  OnShow = FormShow
  PixelsPerInch = 96
  TextHeight = 13
  object FindFiles1: TFindFiles
    SearchDir = '/'
    FileMask = '*.txt'
    fsHidden = False
    fsSysFiles = False
    fsVolumeID = False
    fsDirectory = False
  end
  object ListView1: TListView
    Left = 0
    Top = 0
    Width = 536
    Height = 183
    Align = alClient
    Columns = <
      item
        Caption = 'Name'
        Width = 90
      end
      item
        Caption = 'FullName'
        Width = 150
      end
      item
        Caption = 'ShortName'
        Width = 100
      end
      item
        Caption = 'Size'
        Width = 60
      end
      item
        Caption = 'Date Create'
        Width = 100
      end
      item
        Caption = 'Last Write'
        Width = 100
      end
      item
        Caption = 'Last Access'
        Width = 100
      end
      item
        Caption = 'Attribute'
      end>
    TabOrder = 0
    ViewStyle = vsReport
    OnClick = ListView1Click
  end
  object CRC1: TCRC
    InitValue = 0
    CRC = 0
  end
  object FileProperties1: TFileProperties
    Attribute = []
    FileSize = 0
  end
  object GroupBox1: TGroupBox
    Left = 0
    Top = 183
    Width = 536
    Height = 169
    Align = alBottom
    Caption = 'File'
    TabOrder = 1
    object Label1: TLabel
      Left = 8
      Top = 16
      Width = 25
      Height = 13
      Caption = 'CRC:'
    end
    object Label2: TLabel
      Left = 96
      Top = 16
      Height = 13
      Caption = '0'
    end
    object Label3: TLabel
      Left = 8
      Top = 32
      Width = 59
      Height = 13
      Caption = 'Short Name:'
    end
    object Label4: TLabel
      Left = 8
      Top = 48
      Width = 44
      Height = 13
      Caption = 'File Path:'
    end
    object Label5: TLabel
      Left = 8
      Top = 64
      Width = 50
      Height = 13
      Caption = 'File Name:'
    end
    object Label6: TLabel
      Left = 8
      Top = 80
      Width = 80
      Height = 13
      Caption = 'File Last Access:'
    end
    object Label7: TLabel
      Left = 8
      Top = 96
      Width = 70
      Height = 13
      Caption = 'File Last Write:'
    end
    object Label8: TLabel
      Left = 8
      Top = 112
      Width = 66
      Height = 13
      Caption = 'File Extention:'
    end
    object Label9: TLabel
      Left = 8
      Top = 128
      Width = 61
      Height = 13
      Caption = 'File Creation:'
    end
    object Label10: TLabel
      Left = 8
      Top = 144
      Width = 42
      Height = 13
      Caption = 'Attribute:'
    end
    object Label11: TLabel
      Left = 96
      Top = 32
      Height = 13
    end
    object Label12: TLabel
      Left = 96
      Top = 48
      Height = 13
    end
    object Label13: TLabel
      Left = 96
      Top = 64
      Height = 13
    end
    object Label14: TLabel
      Left = 96
      Top = 80
      Height = 13
    end
    object Label15: TLabel
      Left = 96
      Top = 96
      Height = 13
    end
    object Label16: TLabel
      Left = 96
      Top = 112
      Height = 13
    end
    object Label17: TLabel
      Left = 96
      Top = 128
      Height = 13
    end
    object Label18: TLabel
      Left = 96
      Top = 144
      Height = 13
    end
  end
  object Panel1: TPanel
    Left = 0
    Top = 352
    Width = 536
    Height = 40
    Align = alBottom
    BevelOuter = bvNone
    Caption = ''
    TabOrder = 2
    object Button1: TButton
      Left = 453
      Top = 9
      Width = 75
      Height = 25
      Anchors = [akRight]
      Caption = 'Start'
      TabOrder = 0
      OnClick = Button1Click
    end
    object Label19: TLabel
      Left = 8
      Top = 8
      Width = 51
      Height = 13
      Caption = 'File Mask: '
    end
    object Edit1: TEdit
      Left = 72
      Top = 8
      Width = 121
      Height = 21
      TabOrder = 1
      Text = '*.*'
    end
    object Label20: TLabel
      Left = 200
      Top = 8
      Width = 53
      Height = 13
      Caption = 'Search Dir:'
    end
    object Edit2: TEdit
      Left = 256
      Top = 8
      Width = 121
      Height = 21
      TabOrder = 2
      Text = '/'
    end
  end
end
