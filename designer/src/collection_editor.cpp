/*
 * Opens a collection property in a modal window and keeps three things in step there: the
 * collection, the list of its items and the inspector on the item chosen. A change made in the
 * inspector reaches ItemDesigner, which tells the form's designer and then has the list made anew;
 * adding and deleting go the same way through Modified. ShowItems and Choose are the two places
 * that set the inspector to an item, and the inspector has to let go of an item before that item
 * or the designer is destroyed.
 */
#include "collection_editor.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "object_inspector.h"
#include "quillon/rtl/properties.h"

namespace quillon::designer {

using designtime::TPropertyAttribute;

namespace {

// "0 - Caption" after the item's caption or name, else after its class.
QString ItemText(const rtl::TCollectionItem& item) {
  // The properties are tried in this order, and one that is missing, unreadable, not a string or
  // empty gives way to the next. An item at index 2 with an empty Caption, no DisplayName and the
  // Name "Size" becomes "2 - Size".
  std::string shown;
  for (const char* name : {"Caption", "DisplayName", "Name"})
    if (const rtl::TPropInfo* p = item.ClassType().FindProperty(name);
        p && p->Get && p->Type->Kind == rtl::TTypeKind::String) {
      shown = rtl::ValueAsString(p->Get(item));
      if (!shown.empty()) break;
    }
  if (shown.empty()) shown = item.ClassName();
  return QString::number(item.Index()) + QStringLiteral(" - ") + QString::fromStdString(shown);
}

class QtCollectionDialog : public CollectionDialog {
 public:
  void Execute(const std::string& title, rtl::TCollection& collection,
               designtime::IDesigner* designer) override {
    // The dialog lives on the stack and owns the editor as its child, so the editor is gone when
    // Execute returns. The collection and the designer need to last just as long as the call.
    QDialog dialog(QApplication::activeWindow());
    dialog.setWindowTitle(QString::fromStdString(title));
    auto* editor = new CollectionEditor(collection, designer, &dialog);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, &dialog);
    // The Close button has the reject role, so its press arrives as rejected and ends exec().
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(editor, 1);
    layout->addWidget(buttons);
    dialog.resize(560, 380);
    dialog.exec();
  }
};

CollectionDialog& BuiltInCollectionDialog() {
  static QtCollectionDialog dialog;
  return dialog;
}

// Initialized at compile time, so the service can be used while other static objects are still
// being made. It is given a function instead of a dialog, and the built-in dialog is constructed
// at that function's first call.
constinit platform::ReplaceableService<CollectionDialog> installed_dialog{&BuiltInCollectionDialog};

}  // namespace

CollectionDialog& CurrentCollectionDialog() {
  return installed_dialog.Current();
}

CollectionDialog* InstallCollectionDialog(CollectionDialog* dialog) {
  return installed_dialog.Install(dialog);
}

designtime::TPropertyAttributes TCollectionProperty::GetAttributes() {
  return {TPropertyAttribute::paDialog, TPropertyAttribute::paReadOnly};
}

// Does nothing when the value is null or no collection. The title names the owner when the first
// component has a name, as in "Editing ListView1.Columns", else just the property, as in "Editing
// Columns".
void TCollectionProperty::Edit() {
  auto* collection = dynamic_cast<rtl::TCollection*>(rtl::ValueAsObject(GetPropValue()));
  if (!collection) return;
  std::string title = "Editing " + GetName();
  if (const auto* owner = dynamic_cast<const rtl::TComponent*>(GetComponent(0));
      owner && !owner->Name().empty())
    title = "Editing " + owner->Name() + "." + GetName();
  CurrentCollectionDialog().Execute(title, *collection, Designer());
}

const designtime::TPropertyEditorClass& CollectionPropertyClass() {
  static constexpr designtime::TPropertyEditorClass cls =
      designtime::EditorClassOf<TCollectionProperty>("TCollectionProperty");
  return cls;
}

// The form's designer as the item inspector's: every change is the form's, and the list
// shows the items' texts again after it.
class CollectionEditor::ItemDesigner : public designtime::IDesigner {
 public:
  // `form` may be null: the root is then null, no methods are listed and CreateMethod answers
  // false, while the list is still kept up to date.
  ItemDesigner(designtime::IDesigner* form, CollectionEditor& editor) : form_(form), editor_(editor) {}
  rtl::TComponent* GetRoot() override { return form_ ? form_->GetRoot() : nullptr; }
  // The form's designer hears of the change first; then the texts are made again, since the change
  // may have been to the caption shown. The current row is passed on, so the choice stays where it
  // was.
  void Modified() override {
    if (form_) form_->Modified();
    editor_.ShowItems(editor_.list_->currentRow());
  }
  void GetMethods(const designtime::TGetStrProc& Proc) override {
    if (form_) form_->GetMethods(Proc);
  }
  bool CreateMethod(const std::string& Name) override { return form_ && form_->CreateMethod(Name); }

 private:
  designtime::IDesigner* form_;
  CollectionEditor& editor_;
};

// The inspector gets its designer before the first ShowItems gives it an item, so a change to that
// item already has somewhere to go. An empty collection starts with row -1, which leaves the
// inspector empty and Delete disabled.
CollectionEditor::CollectionEditor(rtl::TCollection& collection, designtime::IDesigner* designer,
                                   QWidget* parent)
    : QWidget(parent), collection_(collection), designer_(std::make_unique<ItemDesigner>(designer, *this)) {
  list_ = new QListWidget(this);
  add_ = new QPushButton(tr("&Add"), this);
  delete_ = new QPushButton(tr("&Delete"), this);
  inspector_ = new ObjectInspector(this);
  inspector_->ComponentBox()->hide();  // the items are chosen in the list
  inspector_->SetDesigner(designer_.get());

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(add_);
  buttons->addWidget(delete_);
  buttons->addStretch(1);
  auto* items = new QVBoxLayout;
  items->addLayout(buttons);
  items->addWidget(list_, 1);
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addLayout(items, 1);
  layout->addWidget(inspector_, 1);

  connect(add_, &QPushButton::clicked, this, &CollectionEditor::AddItem);
  connect(delete_, &QPushButton::clicked, this, &CollectionEditor::DeleteItem);
  connect(list_, &QListWidget::currentRowChanged, this, &CollectionEditor::Choose);
  ShowItems(collection_.Count() > 0 ? 0 : -1);
}

// designer_ is destroyed right after this body, but the inspector is a child widget and lives
// until the QWidget base is destroyed. Emptying its selection here keeps it from holding an item
// while its designer is gone.
CollectionEditor::~CollectionEditor() {
  inspector_->SetSelection({});
}

void CollectionEditor::ShowItems(int chosen) {
  // Clearing the list and setting the row would each call Choose through currentRowChanged, with
  // rows that fit a half-filled list. The signals are held back, and Choose is called below when
  // it is needed.
  const QSignalBlocker quiet(list_);
  list_->clear();
  for (int32_t i = 0; i < collection_.Count(); ++i) list_->addItem(ItemText(*collection_.Items(i)));
  // Deleting the last of three items asks for row 2 while two are left, so row 1 is chosen; an
  // empty collection gives -1, which means no row.
  chosen = std::min(chosen, static_cast<int>(collection_.Count()) - 1);
  list_->setCurrentRow(chosen);
  delete_->setEnabled(chosen >= 0);
  // The inspector shows the item chosen; a list made anew after one of its own changes keeps
  // the lines it has (Choose would make them anew under the editor that changed the item).
  if (inspector_->Selection().size() != 1 || chosen < 0 ||
      inspector_->Selection().front() != collection_.Items(chosen))
    Choose(chosen);
}

void CollectionEditor::Choose(int row) {
  // Also the slot for the user's own choice in the list, so it sets the Delete button itself
  // instead of counting on ShowItems.
  delete_->setEnabled(row >= 0);
  if (row < 0 || row >= collection_.Count()) {
    inspector_->SetSelection({});
    return;
  }
  inspector_->SetSelection({collection_.Items(row)});
}

void CollectionEditor::AddItem() {
  collection_.Add();
  // Modified already makes the list anew, but with the old row chosen; the ShowItems after it
  // moves the choice to the new item.
  designer_->Modified();
  ShowItems(collection_.Count() - 1);
}

void CollectionEditor::DeleteItem() {
  // Read before anything changes, since Modified makes the list anew. After the deletion the
  // following item has this same index, so choosing `row` again lands on it.
  const int row = list_->currentRow();
  if (row < 0 || row >= collection_.Count()) return;
  inspector_->SetSelection({});  // its editors point at the item
  collection_.Delete(row);
  designer_->Modified();
  ShowItems(row);
}

}  // namespace quillon::designer
