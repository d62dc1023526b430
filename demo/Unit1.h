// The demo's one form: the user types a file mask and a folder, presses "Start", sees the found files in
// a report list (one more batch of rows with every search), and clicks a row to see that file's CRC-32 and
// properties in the "File" group below the list.
#pragma once

#include <chrono>
#include <memory>
#include <string_view>
#include <vector>

#include "background_search.h"
#include "quillon/crc.h"
#include "quillon/file_properties.h"
#include "quillon/find_files.h"
#include "quillon/vcl/comctrls.h"
#include "quillon/vcl/extctrls.h"
#include "quillon/vcl/forms.h"
#include "quillon/vcl/stdctrls.h"

namespace quillon::demo {

class TForm1 : public vcl::TForm {
  QUILLON_CLASS(TForm1)

 public:
  // Creates the form from its stored description (Unit1FormText) and binds the fields below to the
  // components it made. A description that cannot be read fails with the reader's EReadError; one that
  // lacks a component fails with EReadError naming it.
  explicit TForm1(rtl::TComponent* AOwner);
  ~TForm1() override;

  TFindFiles* FindFiles1 = nullptr;
  vcl::TListView* ListView1 = nullptr;
  TCRC* CRC1 = nullptr;
  TFileProperties* FileProperties1 = nullptr;
  vcl::TGroupBox* GroupBox1 = nullptr;
  vcl::TLabel* Label1 = nullptr;
  vcl::TLabel* Label2 = nullptr;
  vcl::TLabel* Label3 = nullptr;
  vcl::TLabel* Label4 = nullptr;
  vcl::TLabel* Label5 = nullptr;
  vcl::TLabel* Label6 = nullptr;
  vcl::TLabel* Label7 = nullptr;
  vcl::TLabel* Label8 = nullptr;
  vcl::TLabel* Label9 = nullptr;
  vcl::TLabel* Label10 = nullptr;
  vcl::TLabel* Label11 = nullptr;
  vcl::TLabel* Label12 = nullptr;
  vcl::TLabel* Label13 = nullptr;
  vcl::TLabel* Label14 = nullptr;
  vcl::TLabel* Label15 = nullptr;
  vcl::TLabel* Label16 = nullptr;
  vcl::TLabel* Label17 = nullptr;
  vcl::TLabel* Label18 = nullptr;
  vcl::TPanel* Panel1 = nullptr;
  vcl::TButton* Button1 = nullptr;
  vcl::TLabel* Label19 = nullptr;
  vcl::TEdit* Edit1 = nullptr;
  vcl::TLabel* Label20 = nullptr;
  vcl::TEdit* Edit2 = nullptr;

  // "Start": searches Edit2's folder for Edit1's mask (nothing when either is empty, or while a search
  // runs) under the hourglass cursor, and appends one row per found file as the search finds them. The
  // search runs off the user-interface thread, so the window repaints, resizes and closes meanwhile;
  // closing it ends the search. The cursors come back when it has ended, also when the search or the
  // filling fails; the error then goes on to the application's default handling, and the rows appended
  // so far stay. The list holds the found files compactly (FoundRows) and makes a row's texts only when
  // the row is shown or read: ListView1 is a list of owner data.
  void Button1Click(rtl::TObject* Sender);
  // Whether a search started by "Start" has yet to hand all its rows over.
  bool Searching() const { return search_.Running(); }
  // Runs the event loop until the running search (if any) has handed its rows over.
  void WaitForSearch() { search_.Wait(); }
  // The time the user-interface thread spent putting found rows into the list (counting them in and
  // laying them out), over every search.
  std::chrono::steady_clock::duration FillTime() const { return fill_time_; }
  // Appends rows of records found elsewhere (as a search would) and shows them.
  void AddFoundFiles(const TFoundFileList& files, int32_t count);
  // A click on the list: the selected row's file gets its CRC-32 computed and its properties read, and the
  // labels show them. Nothing happens without a selected row.
  void ListView1Click(rtl::TObject* Sender);
  // Puts the "Start" button 10 pixels from the panel's right edge; it keeps that distance afterwards.
  void FormShow(rtl::TObject* Sender);

 private:
  // ListView1's OnData: the texts of a row from the found file behind it.
  void ListView1Data(rtl::TObject* Sender, vcl::TListItem Item);
  // Shows the first `count` rows of found_rows_ in the list, at once.
  void ShowRows(size_t count);
  // Before rows are appended: they take the process's format settings as they are now.
  void KeepFormatSettings();

  // The rows outlive the search, which appends to them.
  TFoundRows found_rows_;
  // The date texts of the rows from `first` on, under the format settings of the search that found
  // them (as when each row's texts were made as it was found), for the user-interface thread.
  struct RowDates {
    size_t first;
    TDateTexts dates;
  };
  std::vector<std::unique_ptr<RowDates>> row_dates_;
  // Goes before the components: a search still running is stopped while its finder still exists.
  TBackgroundSearch search_;
  std::chrono::steady_clock::duration fill_time_{};
};

// The program's main form once created.
extern TForm1* Form1;

// The form's stored description, built into the program.
std::string_view Unit1FormText();

// Makes the classes of the stored description known to the form reader. Calling it again is harmless.
void RegisterDemoClasses();

}  // namespace quillon::demo
