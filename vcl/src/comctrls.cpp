/*
 * Presents a list with columns over a QTreeView whose texts are held by one ListViewModel. Item
 * and sub-item objects are light handles, a pointer to the items and a row number, that go through
 * the model on each access; a change to a row's texts is followed by RowChanged. Column edits
 * travel through the collection to ColumnsChanged, which rewrites the header, while a dragged
 * border comes back from the header into the column's width. In owner-data mode rows are only
 * counted here, and the model asks for their contents through the data callback.
 */
#include "quillon/vcl/comctrls.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMouseEvent>
#include <QTimer>
#include <algorithm>
#include <vector>

#include "list_view_model.h"
#include "quillon/rtl/exceptions.h"
#include "quillon/vcl/application.h"

namespace quillon::vcl {

namespace {

// OnClick of a list view: a left-button release over its rows, once the selection has followed the press.
class ViewportClickWatcher final : public QObject {
 public:
  ViewportClickWatcher(QObject* parent, TListView* view) : QObject(parent), view_(view) {}
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
      view_->Click();
    // False lets the release go on to the view, which still needs it.
    return false;
  }

 private:
  TListView* view_;
};

// The row storage hands out views into memory that a later edit may move or overwrite; a string of
// its own outlives that.
std::string Copy(std::string_view v) {
  return std::string(v);
}

}  // namespace

// ---- columns --------------------------------------------------------------------------------------

const rtl::TClass& TListColumn::StaticClass() {
  static const rtl::TClass cls =
      rtl::ClassBuilder<TListColumn>("TListColumn", &rtl::TCollectionItem::StaticClass())
          .Property("Caption", &TListColumn::Caption, &TListColumn::SetCaption)
          .Property("Width", &TListColumn::Width, &TListColumn::SetWidth, rtl::DefaultValue(int32_t{50}))
          .Creatable()
          .Build();
  return cls;
}

void TListColumn::SetCaption(std::string v) {
  // An equal caption returns early and spares a rebuild of the header.
  if (v == caption_) return;
  caption_ = std::move(v);
  Changed();
}

void TListColumn::SetWidth(int32_t v) {
  if (v == width_) return;
  width_ = v;
  Changed();
}

// Copies both fields and then notifies once, so the header is rebuilt a single time. A null source
// or another type goes to the base class.
void TListColumn::Assign(const rtl::TPersistent* Source) {
  const auto* other = dynamic_cast<const TListColumn*>(Source);
  if (!other) {
    rtl::TCollectionItem::Assign(Source);
    return;
  }
  caption_ = other->caption_;
  width_ = other->width_;
  Changed();
}

void TListColumn::Changed() {
  // A column outside a collection has nobody to notify.
  if (Collection()) Collection()->Changed();
}

const rtl::TClass& TListColumns::StaticClass() {
  static const rtl::TClass cls =
      rtl::ClassBuilder<TListColumns>("TListColumns", &rtl::TCollection::StaticClass()).Build();
  return cls;
}

TListColumns::TListColumns(TListView* owner) : rtl::TCollection(TListColumn::StaticClass()), owner_(owner) {}

void TListColumns::Changed() {
  if (owner_) owner_->ColumnsChanged();
}

// ---- rows -----------------------------------------------------------------------------------------

detail::ListViewModel& TListItems::Model() const {
  return owner_->ViewModel();
}

QAbstractItemModel& TListView::Model() const {
  return *model_;
}

// Takes a signed 64-bit row so that negative indexes and converted size_t rows can both be tested.
// A handle whose row number now lies past the end throws here instead of reading outside the
// storage.
void TListItems::Check(int64_t row) const {
  if (row < 0 || row >= Count()) throw rtl::EListError::IndexOutOfBounds(row);
}

// Owner-data mode only raises the row count by one; otherwise an empty row is stored and then
// announced. The returned handle names a position, so after a deletion further up it refers to a
// different row.
TListItem TListItems::Add() {
  detail::ListViewModel& model = Model();
  size_t row = 0;
  if (model.OwnerData()) {
    row = model.RowCount();
    model.SetCount(row + 1);
  } else {
    row = model.AppendRow();
    model.RowsAppended();
  }
  return TListItem(this, row);
}

int32_t TListItems::Count() const {
  return static_cast<int32_t>(Model().RowCount());
}

// A negative count throws in both modes. Without owner data a valid count is ignored, since rows
// then come from Add.
void TListItems::SetCount(int32_t count) {
  if (count < 0) throw rtl::EListError::IndexOutOfBounds(count);
  if (Model().OwnerData()) Model().SetCount(static_cast<size_t>(count));
}

TListItem TListItems::Item(int32_t index) {
  Check(index);
  return TListItem(this, static_cast<size_t>(index));
}

void TListItems::Delete(int32_t index) {
  Check(index);
  Model().RemoveRow(static_cast<size_t>(index));
}

void TListItems::Clear() {
  Model().ClearRows();
}

// Callers must use at, not row, as the index into the returned storage, because the model decides
// where the row's texts lie.
TCompactRows& TListItems::Texts(size_t row, size_t& at) const {
  Check(static_cast<int64_t>(row));
  return Model().Texts(row, at);
}

std::string TListItem::Caption() const {
  size_t at = 0;
  return Copy(items_->Texts(row_, at).Text(at, 0));
}

void TListItem::SetCaption(std::string_view value) {
  size_t at = 0;
  items_->Texts(row_, at).SetText(at, 0, value);
  items_->Model().RowChanged(row_);
}

// Compares row numbers with the view's current selection; the handle keeps no state of its own.
bool TListItem::Selected() const {
  const auto selected = items_->Owner()->Selected();
  return selected && selected->row_ == row_;
}

// Clearing acts only if this row is the selected one, so SetSelected(false) on another row leaves
// the selection alone.
void TListItem::SetSelected(bool value) {
  items_->Check(static_cast<int64_t>(row_));
  if (value)
    items_->Owner()->SetSelected(*this);
  else if (Selected())
    items_->Owner()->SetSelected(std::nullopt);
}

// Column 0 is the caption, so sub-item i lies in column i + 1. A row with 4 texts has 3 sub-items;
// a row with 0 or 1 text has none.
int32_t TListSubItems::Count() const {
  size_t at = 0;
  const size_t n = items_->Texts(row_, at).TextCount(at);
  return n > 1 ? static_cast<int32_t>(n - 1) : 0;
}

std::string TListSubItems::Strings(int32_t index) const {
  if (index < 0 || index >= Count()) throw rtl::EListError::IndexOutOfBounds(index);
  size_t at = 0;
  return Copy(items_->Texts(row_, at).Text(at, static_cast<size_t>(index) + 1));
}

void TListSubItems::Put(int32_t index, std::string_view value) {
  if (index < 0 || index >= Count()) throw rtl::EListError::IndexOutOfBounds(index);
  size_t at = 0;
  items_->Texts(row_, at).SetText(at, static_cast<size_t>(index) + 1, value);
  items_->Model().RowChanged(row_);
}

int32_t TListSubItems::Add(std::string_view value) {
  const int32_t index = Count();
  size_t at = 0;
  // Column 0 (the caption) exists before the first sub-item, even when no caption was set.
  items_->Texts(row_, at).SetText(at, static_cast<size_t>(index) + 1, value);
  items_->Model().RowChanged(row_);
  return index;
}

// An index equal to the count appends. Inserting x at 1 into a, b, c gathers a, x, b, c, cuts the
// row back to its caption and writes the four texts to columns 1 to 4.
void TListSubItems::Insert(int32_t index, std::string_view value) {
  const int32_t count = Count();
  if (index < 0 || index > count) throw rtl::EListError::IndexOutOfBounds(index);
  size_t at = 0;
  TCompactRows& rows = items_->Texts(row_, at);
  std::vector<std::string> texts;
  // Owned copies are needed because the truncation and the writes below overwrite the record these
  // views point into. The new value is copied before that too, so it may itself come from this
  // row.
  for (int32_t i = 0; i < count; ++i) texts.push_back(Copy(rows.Text(at, static_cast<size_t>(i) + 1)));
  texts.insert(texts.begin() + index, std::string(value));
  rows.TruncateTexts(at, 1);
  for (size_t i = 0; i < texts.size(); ++i) rows.SetText(at, i + 1, texts[i]);
  items_->Model().RowChanged(row_);
}

// Saves only the texts after the deleted one. Deleting index 1 of a, b, c keeps c, truncates to 2
// texts (the caption and a) and writes c to column 2.
void TListSubItems::Delete(int32_t index) {
  const int32_t count = Count();
  if (index < 0 || index >= count) throw rtl::EListError::IndexOutOfBounds(index);
  size_t at = 0;
  TCompactRows& rows = items_->Texts(row_, at);
  std::vector<std::string> texts;
  for (int32_t i = index + 1; i < count; ++i)
    texts.push_back(Copy(rows.Text(at, static_cast<size_t>(i) + 1)));
  rows.TruncateTexts(at, static_cast<size_t>(index) + 1);
  for (size_t i = 0; i < texts.size(); ++i) rows.SetText(at, static_cast<size_t>(index) + 1 + i, texts[i]);
  items_->Model().RowChanged(row_);
}

void TListSubItems::Clear() {
  size_t at = 0;
  // The 1 is the number of texts kept, so the caption survives.
  items_->Texts(row_, at).TruncateTexts(at, 1);
  items_->Model().RowChanged(row_);
}

void TListSubItems::Assign(const rtl::TStrings& source) {
  Clear();
  for (int32_t i = 0; i < source.Count(); ++i) Add(source.Strings(i));
}

// ---- the view -------------------------------------------------------------------------------------

const rtl::TClass& TListView::StaticClass() {
  static const rtl::TClass cls =
      rtl::ClassBuilder<TListView>("TListView", &TWinControl::StaticClass())
          .Property<TColor, TColor>("Color", &TListView::Color, &TListView::SetColor,
                                    {.Default = int64_t{clWindow}, .Type = &ColorTypeInfo()})
          .Property("Columns", &TListView::Columns, &TListView::SetColumns)
          .Property("ViewStyle", &TListView::ViewStyle, &TListView::SetViewStyle,
                    rtl::DefaultValue(TViewStyle::vsIcon))
          .Creatable()
          .Build();
  return cls;
}

TListView::TListView(rtl::TComponent* AOwner)
    : TWinControl(AOwner, new QTreeView), columns_(std::make_unique<TListColumns>(this)) {
  QTreeView* view = TreeView();
  model_ = new detail::ListViewModel(view);
  // The first callback lets the owner's handler fill a row through an ordinary item handle; the
  // second receives an exception met on the way.
  model_->SetOwnerDataCallbacks(
      [this](size_t row) {
        if (on_data_) on_data_(this, TListItem(&items_, row));
      },
      [this](std::exception_ptr error) {
        // Reported after the paint that met it, as an error of the list's own handler.
        QTimer::singleShot(0, TreeView(), [this, error] {
          try {
            // Rethrowing makes the stored exception current again, which HandleCurrentException
            // requires.
            std::rethrow_exception(error);
          } catch (...) {
            HandleCurrentException(this);
          }
        });
      });
  view->setModel(model_);
  // A flat report: no tree decoration, rows of one height (so a million rows lay out at once), whole rows
  // selected one at a time.
  view->setRootIsDecorated(false);
  view->setItemsExpandable(false);
  view->setUniformRowHeights(true);
  view->setAllColumnsShowFocus(true);
  view->setSelectionBehavior(QAbstractItemView::SelectRows);
  view->setSelectionMode(QAbstractItemView::SingleSelection);
  view->setEditTriggers(QAbstractItemView::NoEditTriggers);
  view->setTextElideMode(Qt::ElideRight);
  // A stretched last section would take up the spare room and no longer show the width its column
  // asks for.
  view->header()->setStretchLastSection(false);
  view->header()->setSectionsMovable(false);
  // Qt delivers mouse events over the rows to the viewport and not to the view itself, so the
  // filter has to sit there. The viewport is its parent and deletes it.
  view->viewport()->installEventFilter(new ViewportClickWatcher(view->viewport(), this));
  QObject::connect(view->header(), &QHeaderView::sectionResized, view, [this](int section, int, int size) {
    // Resizes made by ColumnsChanged also arrive here. Without the flag a clamped width would be
    // written back: a column of width -5 is shown at 0 and must keep its -5.
    if (applying_columns_ || section >= columns_->Count()) return;
    columns_->Items(section)->width_ = size;  // the user dragged the border: keep the width, no refresh
  });
  SetColor(clWindow);
  SetBounds(0, 0, 250, 150);
  InitTabStop(true);
}

TListView::~TListView() {
  // The view goes with the control; the collection must not call back into it meanwhile.
  columns_.reset();
}

void TListView::ColumnsChanged() {
  // unique_ptr::reset clears the pointer before it deletes, so a notification sent while the
  // destructor destroys the collection stops at this test.
  if (!columns_ || !Widget()) return;
  std::vector<QString> captions;
  for (int32_t i = 0; i < columns_->Count(); ++i)
    captions.push_back(QString::fromStdString(columns_->Items(i)->Caption()));
  // Covers the change of captions as well as the resizing, since adding or removing header
  // sections can report sizes too.
  applying_columns_ = true;
  model_->SetColumns(std::move(captions));
  for (int32_t i = 0; i < columns_->Count(); ++i)
    TreeView()->header()->resizeSection(
        i, std::clamp(columns_->Items(i)->Width(), 0, TreeView()->header()->maximumSectionSize()));
  applying_columns_ = false;
}

bool TListView::OwnerData() const {
  return model_->OwnerData();
}

void TListView::SetOwnerData(bool v) {
  model_->SetOwnerData(v);
}

// Both ends are inclusive, so 5 and 5 means one row. A negative start or a reversed range is
// ignored.
void TListView::UpdateItems(int32_t FirstIndex, int32_t LastIndex) {
  if (FirstIndex < 0 || LastIndex < FirstIndex) return;
  model_->RowsOutdated(static_cast<size_t>(FirstIndex), static_cast<size_t>(LastIndex));
}

void TListView::Flush() {
  // Laid out now rather than at the view's next turn, so that a caller timing the fill sees its cost.
  if (model_->Flush()) TreeView()->doItemsLayout();
}

std::optional<TListItem> TListView::Selected() const {
  if (!Widget()) return std::nullopt;
  const QItemSelectionModel* selection = TreeView()->selectionModel();
  if (!selection) return std::nullopt;
  int best = -1;
  // Takes the topmost selected row; best stays -1 when nothing is selected.
  for (const QItemSelectionRange& range : selection->selection())
    if (best < 0 || range.top() < best) best = range.top();
  if (best < 0) return std::nullopt;
  return TListItem(const_cast<TListItems*>(&items_), static_cast<size_t>(best));
}

void TListView::SetSelected(std::optional<TListItem> item) {
  if (!Widget()) return;
  QItemSelectionModel* selection = TreeView()->selectionModel();
  if (!item) {
    selection->clearSelection();
    return;
  }
  // Pending changes are flushed first, so that a row added just before has an index that can be
  // selected.
  Flush();
  const QModelIndex index = model_->index(item->Index(), 0);
  // Replaces the old selection and extends the index in column 0 to the whole row.
  selection->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

}  // namespace quillon::vcl
