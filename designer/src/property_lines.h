// The object inspector's lines as a Qt item model: one line per published property that the
// selection shares, sorted by name, each over the editor that the design-time layer gives it
// (GetComponentProperties), with two columns, the name and the value's text. A line that
// opens (paSubProperties: a set's members, an object's own properties) gets the lines below
// it when it is first opened, so that a large selection costs nothing for lines nobody opens.
//
// The model holds editors that point at the selected objects: whoever frees or recreates them
// sets a new selection first.
#pragma once

#include <QAbstractItemModel>
#include <QStringList>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "quillon/designtime/property_editor.h"

namespace quillon::designer {

class PropertyLinesModel : public QAbstractItemModel {
  Q_OBJECT

 public:
  enum Column { kNameColumn, kValueColumn, kColumnCount };

  explicit PropertyLinesModel(QObject* parent = nullptr);
  ~PropertyLinesModel() override;

  // Shows the lines of `selection` (none for an empty one), their editors made for `designer`.
  void SetSelection(const std::vector<rtl::TPersistent*>& selection, designtime::IDesigner* designer);
  // Reads every line's text again and reports the lines whose text changed.
  void Refresh();
  // Told when an editor fails to make its lines or its value list (a line whose text cannot
  // be read shows the failure as its text instead).
  void SetErrorReporter(std::function<void(const QString& message)> report) { report_ = std::move(report); }

  // The editor of the line at `index`, or nullptr.
  designtime::TPropertyEditor* Editor(const QModelIndex& index) const;
  designtime::TPropertyAttributes Attributes(const QModelIndex& index) const;
  // The line's text as last read: its value, or empty when the selected objects differ.
  QString Text(const QModelIndex& index) const;
  // The line's value list (paValueList), sorted when the line says paSortList.
  QStringList Values(const QModelIndex& index) const;
  // Whether the line's text may be typed into (not paReadOnly).
  bool Typable(const QModelIndex& index) const;
  // Whether the line has an in-place editor: a typable text, a value list or a dialog.
  bool HasEditor(const QModelIndex& index) const;

  // The line's names from the top, joined by "." ("Font.Style.fsBold"), and the line of such a
  // path (opening the lines on the way), or an invalid index: how a line is found again
  // after the lines were made anew for another selection.
  QString Path(const QModelIndex& index) const;
  QModelIndex FindPath(const QString& path);

  QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
  QModelIndex parent(const QModelIndex& child) const override;
  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  bool hasChildren(const QModelIndex& parent = {}) const override;
  bool canFetchMore(const QModelIndex& parent) const override;
  void fetchMore(const QModelIndex& parent) override;

 private:
  struct Line;

  Line* LineAt(const QModelIndex& index) const;
  QModelIndex IndexOf(const Line& line, int column) const;
  // Makes lines over `editors`, below `parent` (nullptr: the top), sorted by name unless
  // `keep_order` (a set's members stay in the enumeration's order).
  std::vector<std::unique_ptr<Line>> MakeLines(
      std::vector<std::unique_ptr<designtime::TPropertyEditor>> editors, Line* parent, bool keep_order) const;
  void RefreshLines(std::vector<std::unique_ptr<Line>>& lines);
  void Report(const std::exception& e) const;

  std::vector<std::unique_ptr<Line>> lines_;
  std::function<void(const QString& message)> report_;
};

// The text a line shows for `editor`: its value, empty when the selected objects differ, or
// the failure's message when the value cannot be read.
std::string LineText(designtime::TPropertyEditor& editor);

}  // namespace quillon::designer
