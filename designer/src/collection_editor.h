// The designer's editor of collection properties (a list view's Columns): the line shows
// "(TListColumns)" with an ellipsis button that opens the collection in a window of its own:
// the items listed ("0 - Name"), buttons that add and delete items, and an object inspector
// on the item chosen. Every change is one the designer is told of (Modified).
//
// The window is a replaceable service, so that a test answers it without a screen; the
// window's contents (CollectionEditor) is a widget a test can work directly.
#pragma once

#include <QWidget>
#include <string>

#include "quillon/designtime/standard_editors.h"
#include "quillon/platform/replaceable_service.h"
#include "quillon/rtl/collection.h"

class QListWidget;
class QPushButton;

namespace quillon::designer {

class ObjectInspector;

class TCollectionProperty : public designtime::TClassProperty {
 public:
  // A dialog for one component's collection: not offered for several.
  designtime::TPropertyAttributes GetAttributes() override;
  void Edit() override;
};

const designtime::TPropertyEditorClass& CollectionPropertyClass();

// The items of a collection, the buttons that add and delete them, and the inspector on the
// item chosen.
class CollectionEditor : public QWidget {
  Q_OBJECT

 public:
  CollectionEditor(rtl::TCollection& collection, designtime::IDesigner* designer, QWidget* parent = nullptr);
  ~CollectionEditor() override;

  QListWidget& ItemList() const { return *list_; }
  ObjectInspector& Inspector() const { return *inspector_; }
  QPushButton& AddButton() const { return *add_; }
  QPushButton& DeleteButton() const { return *delete_; }

  // Appends an item and chooses it.
  void AddItem();
  // Deletes the item chosen and chooses the one after it (or the last).
  void DeleteItem();

 private:
  class ItemDesigner;

  void ShowItems(int chosen);
  void Choose(int row);

  rtl::TCollection& collection_;
  std::unique_ptr<ItemDesigner> designer_;
  QListWidget* list_;
  QPushButton* add_;
  QPushButton* delete_;
  ObjectInspector* inspector_;
};

// The window that edits a collection.
class CollectionDialog {
 public:
  virtual ~CollectionDialog() = default;
  // Shows `collection` under `title` and waits until the window is closed.
  virtual void Execute(const std::string& title, rtl::TCollection& collection,
                       designtime::IDesigner* designer) = 0;
};

CollectionDialog& CurrentCollectionDialog();
CollectionDialog* InstallCollectionDialog(CollectionDialog* dialog);
using ScopedCollectionDialog = platform::ScopedService<&InstallCollectionDialog>;

}  // namespace quillon::designer
