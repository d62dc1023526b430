#include "Unit1.h"

#include <algorithm>
#include <iterator>

#include "demo_texts.h"
#include "quillon/rtl/datetime.h"
#include "quillon/rtl/exceptions.h"
#include "quillon/rtl/form_stream.h"
#include "quillon/rtl/format.h"
#include "quillon/vcl/application.h"
#include "quillon/vcl/register.h"

namespace quillon::demo {

TForm1* Form1 = nullptr;

namespace {

template <class T>
void Bind(const TForm1& form, T*& field, std::string_view name) {
  field = form.FindComponent<T>(name);
  if (!field)
    throw rtl::EReadError(rtl::Format("The stored form of %s holds no %s of class %s",
                                      {form.ClassName(), name, T::StaticClass().ClassName()}));
}

}  // namespace

const rtl::TClass& TForm1::StaticClass() {
  static const rtl::TClass cls = rtl::ClassBuilder<TForm1>("TForm1", &vcl::TForm::StaticClass())
                                     .Method("Button1Click", &TForm1::Button1Click)
                                     .Method("ListView1Click", &TForm1::ListView1Click)
                                     .Method("FormShow", &TForm1::FormShow)
                                     .Creatable()
                                     .Build();
  return cls;
}

void RegisterDemoClasses() {
  vcl::RegisterVclClasses();
  rtl::RegisterClasses({&TForm1::StaticClass(), &TFindFiles::StaticClass(), &TCRC::StaticClass(),
                        &TFileProperties::StaticClass()});
}

TForm1::TForm1(rtl::TComponent* AOwner) : vcl::TForm(AOwner) {
  RegisterDemoClasses();
  ReadForm(Unit1FormText());
  Bind(*this, FindFiles1, "FindFiles1");
  Bind(*this, ListView1, "ListView1");
  Bind(*this, CRC1, "CRC1");
  Bind(*this, FileProperties1, "FileProperties1");
  Bind(*this, GroupBox1, "GroupBox1");
  vcl::TLabel** labels[] = {&Label1,  &Label2,  &Label3,  &Label4,  &Label5,  &Label6,
                            &Label7,  &Label8,  &Label9,  &Label10, &Label11, &Label12,
                            &Label13, &Label14, &Label15, &Label16, &Label17, &Label18};
  for (size_t i = 0; i < std::size(labels); ++i) Bind(*this, *labels[i], "Label" + std::to_string(i + 1));
  Bind(*this, Panel1, "Panel1");
  Bind(*this, Button1, "Button1");
  Bind(*this, Label19, "Label19");
  Bind(*this, Edit1, "Edit1");
  Bind(*this, Label20, "Label20");
  Bind(*this, Edit2, "Edit2");
  // Small enough for any screen, large enough that every control stays in sight: the search bar's row
  // with the "Start" button at its place 10 pixels from the edge and clear of the folder box, the
  // details' group, and the list's header with a few rows.
  constexpr int32_t kGap = 8;
  constexpr int32_t kListRoom = 80;
  Constraints()->SetMinWidth(Edit2->Left() + Edit2->Width() + kGap + Button1->Width() + 10 +
                             vcl::kFrameWidth);
  Constraints()->SetMinHeight(GroupBox1->Height() + Panel1->Height() + kListRoom + vcl::kFrameHeight);
  // A search of the whole machine finds millions of files: the list holds them as found and makes the
  // texts of the few rows on screen.
  ListView1->SetOwnerData(true);
  ListView1->SetOnData([this](rtl::TObject* sender, vcl::TListItem item) { ListView1Data(sender, item); });
}

TForm1::~TForm1() {
  search_.Stop();
  // The list goes with the components, after the rows its handler reads.
  ListView1->SetOnData(nullptr);
}

void TForm1::ListView1Data(rtl::TObject*, vcl::TListItem Item) {
  const auto row = static_cast<size_t>(Item.Index());
  if (row >= found_rows_.Count()) return;
  // The last group of rows that begins at or before this one.
  const auto after =
      std::upper_bound(row_dates_.begin(), row_dates_.end(), row,
                       [](size_t r, const std::unique_ptr<RowDates>& d) { return r < d->first; });
  if (after == row_dates_.begin()) return;
  const RowTexts texts = found_rows_.Row(row, (*std::prev(after))->dates);
  Item.SetCaption(texts.Caption);
  vcl::TListSubItems sub = Item.SubItems();
  for (const std::string& text : texts.SubItems) sub.Add(text);
}

void TForm1::ShowRows(size_t count) {
  const auto start = std::chrono::steady_clock::now();
  ListView1->Items()->SetCount(static_cast<int32_t>(std::min(count, TFoundRows::kMostRows)));
  ListView1->Flush();
  fill_time_ += std::chrono::steady_clock::now() - start;
}

void TForm1::KeepFormatSettings() {
  const rtl::TFormatSettings& now = rtl::FormatSettings();
  if (!row_dates_.empty() && *row_dates_.back()->dates.Settings() == now) return;
  row_dates_.push_back(std::make_unique<RowDates>(RowDates{found_rows_.Count(), TDateTexts(now)}));
}

void TForm1::AddFoundFiles(const TFoundFileList& files, int32_t count) {
  KeepFormatSettings();
  for (int32_t i = 0; i < count; ++i) found_rows_.Append(*files.Items(i));
  ShowRows(found_rows_.Count());
}

void TForm1::Button1Click(rtl::TObject*) {
  if (Edit1->Text().empty()) return;
  if (Edit2->Text().empty()) return;
  if (search_.Running()) return;  // the rows of the search under way are still to come
  FindFiles1->SetSearchDir(Edit2->Text());
  FindFiles1->SetFileMask(Edit1->Text());
  const vcl::TCursor saved = Cursor();
  ListView1->SetCursor(vcl::crHourGlass);
  GroupBox1->SetCursor(vcl::crHourGlass);
  Panel1->SetCursor(vcl::crHourGlass);
  KeepFormatSettings();
  search_.Start(
      *FindFiles1, found_rows_, [this](size_t count) { ShowRows(count); },
      [this, saved](std::exception_ptr error) {
        // The hourglass must not stay for good when the search fails; the error goes on as it came.
        ListView1->SetCursor(saved);
        GroupBox1->SetCursor(saved);
        Panel1->SetCursor(saved);
        if (!error) return;
        try {
          std::rethrow_exception(error);
        } catch (...) {
          vcl::HandleCurrentException(this);
        }
      });
}

void TForm1::ListView1Click(rtl::TObject*) {
  const std::optional<vcl::TListItem> selected = ListView1->Selected();
  if (!selected) return;
  const std::string path = selected->SubItems()[0];
  try {
    CRC1->SetFileName(path);
  } catch (const rtl::EInOutError& e) {
    // The system's reason alone ("Permission denied") does not say which file it was about.
    throw rtl::EInOutError(e.ErrorCode(), rtl::Format("Cannot read %s: %s", {path, e.Message()}));
  }
  FileProperties1->SetFileName(selected->SubItems()[0]);
  const DetailTexts texts = FileDetails(CRC1->CRC(), *FileProperties1);
  Label2->SetCaption(texts.Crc);
  Label11->SetCaption(texts.ShortName);
  Label12->SetCaption(texts.Path);
  Label13->SetCaption(texts.Name);
  Label14->SetCaption(texts.LastAccess);
  Label15->SetCaption(texts.LastWrite);
  Label16->SetCaption(texts.Ext);
  Label17->SetCaption(texts.Creation);
  Label18->SetCaption(texts.Attribute);
}

void TForm1::FormShow(rtl::TObject*) {
  Button1->SetLeft(Panel1->Width() - Button1->Width() - 10);
}

}  // namespace quillon::demo
