/*
 * Keeps a tree of lines over property editors and answers a Qt view from it. SetSelection makes
 * the top lines and fetchMore those below a line on demand, both through MakeLines. Each index
 * carries the address of its line, written by IndexOf and read back by LineAt, so an index must
 * not be used after its line is gone. Texts are cached when a line is made, and data serves that
 * cache; a value changed elsewhere shows only after Refresh. A text that cannot be read becomes
 * the line's text, while a failing list goes to Report.
 */
#include "property_lines.h"

#include <algorithm>
#include <exception>

#include "quillon/designtime/editor_registry.h"
#include "quillon/designtime/standard_editors.h"
#include "quillon/rtl/properties.h"

namespace quillon::designer {

using designtime::TPropertyAttribute;
using designtime::TPropertyEditor;

// A parent owns its children and each child points back without owning. Lines live on the heap one
// by one, so sorting or moving the vectors leaves their addresses, and the indexes that carry
// them, valid.
struct PropertyLinesModel::Line {
  std::unique_ptr<TPropertyEditor> editor;
  Line* parent = nullptr;
  // The position among the siblings, kept here so that IndexOf and parent need no search.
  int row = 0;
  QString name;
  QString text;
  designtime::TPropertyAttributes attributes;
  bool fetched = false;  // the lines below were made (or there are none to make)
  std::vector<std::unique_ptr<Line>> children;
};

namespace {

QString ToQString(const std::string& s) {
  return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

// Whether a line that opens has lines to open into: an object line needs an object whose
// class publishes something (a string list publishes nothing), so that no line offers to open
// and then shows nothing.
bool MayOpen(TPropertyEditor& editor) {
  // Other editors that claim paSubProperties, such as a set's, are taken at their word.
  if (!dynamic_cast<designtime::TClassProperty*>(&editor)) return true;
  // Only the first selected object's value is looked at; a null reference there keeps the line
  // closed.
  const rtl::TObject* object = rtl::ValueAsObject(editor.GetPropValue());
  return object && !object->ClassType().Properties().empty();
}

}  // namespace

std::string LineText(TPropertyEditor& editor) {
  try {
    // GetValue speaks for the first object only, so it is asked only when all agree: widths 80, 80
    // and 95 give an empty text.
    return editor.AllEqual() ? editor.GetValue() : std::string();
  } catch (const std::exception& e) {
    return e.what();  // the line tells what went wrong, and the others still show
  }
}

void PropertyLinesModel::Report(const std::exception& e) const {
  // Without a reporter the message is dropped, since calling an empty std::function would throw.
  if (report_) report_(QString::fromUtf8(e.what()));
}

PropertyLinesModel::PropertyLinesModel(QObject* parent) : QAbstractItemModel(parent) {}

// Defined here because destroying the lines needs the complete Line, which the header only
// declares.
PropertyLinesModel::~PropertyLinesModel() = default;

std::vector<std::unique_ptr<PropertyLinesModel::Line>> PropertyLinesModel::MakeLines(
    std::vector<std::unique_ptr<TPropertyEditor>> editors, Line* parent, bool keep_order) const {
  std::vector<std::unique_ptr<Line>> lines;
  lines.reserve(editors.size());
  for (std::unique_ptr<TPropertyEditor>& editor : editors) {
    auto line = std::make_unique<Line>();
    line->name = ToQString(editor->GetName());
    line->attributes = editor->GetAttributes();
    line->text = ToQString(LineText(*editor));
    // A line that cannot open counts as fetched from the start, so hasChildren says no and the
    // view offers nothing to expand. This and the text must be read before the editor is moved
    // into the line below.
    line->fetched = !line->attributes.Contains(TPropertyAttribute::paSubProperties) || !MayOpen(*editor);
    line->parent = parent;
    line->editor = std::move(editor);
    lines.push_back(std::move(line));
  }
  // The sort is stable, so names that differ only in letter case stay in the order their editors
  // came.
  if (!keep_order)
    std::stable_sort(lines.begin(), lines.end(), [](const auto& a, const auto& b) {
      return a->name.compare(b->name, Qt::CaseInsensitive) < 0;
    });
  // Rows are given after sorting: "Width" and "Caption", made in that order, get rows 1 and 0.
  for (size_t i = 0; i < lines.size(); ++i) lines[i]->row = static_cast<int>(i);
  return lines;
}

void PropertyLinesModel::SetSelection(const std::vector<rtl::TPersistent*>& selection,
                                      designtime::IDesigner* designer) {
  // The reset makes Qt drop all indexes, persistent ones too, before the lines they point at are
  // freed.
  beginResetModel();
  lines_.clear();
  try {
    lines_ = MakeLines(designtime::GetComponentProperties(selection, designer), nullptr, false);
  } catch (const std::exception& e) {
    lines_.clear();
    Report(e);
  }
  endResetModel();
}

// Goes down depth first through the lines made so far; an unopened line has no children and costs
// only its own text. Lines are neither added nor removed here.
void PropertyLinesModel::RefreshLines(std::vector<std::unique_ptr<Line>>& lines) {
  for (std::unique_ptr<Line>& line : lines) {
    QString text = ToQString(LineText(*line->editor));
    if (text != line->text) {
      line->text = std::move(text);
      const QModelIndex at = IndexOf(*line, kValueColumn);
      emit dataChanged(at, at);
    }
    RefreshLines(line->children);
  }
}

void PropertyLinesModel::Refresh() {
  RefreshLines(lines_);
}

PropertyLinesModel::Line* PropertyLinesModel::LineAt(const QModelIndex& index) const {
  // Another model's index is turned away because its internal pointer would not be a Line. Callers
  // that take a parent read nullptr as the top level.
  return index.isValid() && index.model() == this ? static_cast<Line*>(index.internalPointer()) : nullptr;
}

QModelIndex PropertyLinesModel::IndexOf(const Line& line, int column) const {
  return createIndex(line.row, column, const_cast<Line*>(&line));
}

TPropertyEditor* PropertyLinesModel::Editor(const QModelIndex& index) const {
  const Line* line = LineAt(index);
  return line ? line->editor.get() : nullptr;
}

designtime::TPropertyAttributes PropertyLinesModel::Attributes(const QModelIndex& index) const {
  const Line* line = LineAt(index);
  return line ? line->attributes : designtime::TPropertyAttributes{};
}

QString PropertyLinesModel::Text(const QModelIndex& index) const {
  const Line* line = LineAt(index);
  return line ? line->text : QString();
}

QStringList PropertyLinesModel::Values(const QModelIndex& index) const {
  Line* line = LineAt(index);
  QStringList values;
  if (!line || !line->attributes.Contains(TPropertyAttribute::paValueList)) return values;
  try {
    // Values given before a failure are kept and returned.
    line->editor->GetValues([&](const std::string& v) { values.push_back(ToQString(v)); });
  } catch (const std::exception& e) {
    Report(e);
  }
  if (line->attributes.Contains(TPropertyAttribute::paSortList)) values.sort(Qt::CaseInsensitive);
  return values;
}

bool PropertyLinesModel::Typable(const QModelIndex& index) const {
  const Line* line = LineAt(index);
  return line && !line->attributes.Contains(TPropertyAttribute::paReadOnly);
}

// A read-only line can still need an editor for its button or list: with paDialog and paReadOnly,
// Typable says false but this says true.
bool PropertyLinesModel::HasEditor(const QModelIndex& index) const {
  const Line* line = LineAt(index);
  if (!line) return false;
  const designtime::TPropertyAttributes a = line->attributes;
  return !a.Contains(TPropertyAttribute::paReadOnly) || a.Contains(TPropertyAttribute::paDialog) ||
         a.Contains(TPropertyAttribute::paValueList);
}

QString PropertyLinesModel::Path(const QModelIndex& index) const {
  QStringList names;
  for (const Line* line = LineAt(index); line; line = line->parent) names.prepend(line->name);
  return names.join('.');
}

// Names are matched with their letter case. "Font.Style" finds Font among the top lines, fetches
// its children and then finds Style among them; a name not found ends the search with an invalid
// index.
QModelIndex PropertyLinesModel::FindPath(const QString& path) {
  if (path.isEmpty()) return {};
  QModelIndex at;
  for (const QString& name : path.split('.')) {
    // Children must exist before they can be searched. In the first round the index is invalid, so
    // nothing is fetched and the top lines are searched.
    if (canFetchMore(at)) fetchMore(at);
    const Line* parent = LineAt(at);
    const std::vector<std::unique_ptr<Line>>& lines = parent ? parent->children : lines_;
    const auto found =
        std::find_if(lines.begin(), lines.end(), [&](const auto& l) { return l->name == name; });
    if (found == lines.end()) return {};
    at = IndexOf(**found, kNameColumn);
  }
  return at;
}

QModelIndex PropertyLinesModel::index(int row, int column, const QModelIndex& parent) const {
  if (column < 0 || column >= kColumnCount || row < 0) return {};
  const Line* p = LineAt(parent);
  const std::vector<std::unique_ptr<Line>>& lines = p ? p->children : lines_;
  if (static_cast<size_t>(row) >= lines.size()) return {};
  return IndexOf(*lines[static_cast<size_t>(row)], column);
}

QModelIndex PropertyLinesModel::parent(const QModelIndex& child) const {
  const Line* line = LineAt(child);
  // Parents are given in the name column, the only one that rowCount and hasChildren let have
  // children.
  return line && line->parent ? IndexOf(*line->parent, kNameColumn) : QModelIndex();
}

int PropertyLinesModel::rowCount(const QModelIndex& parent) const {
  if (parent.isValid() && parent.column() != kNameColumn) return 0;
  const Line* p = LineAt(parent);
  return static_cast<int>((p ? p->children : lines_).size());
}

int PropertyLinesModel::columnCount(const QModelIndex&) const {
  return kColumnCount;
}

QVariant PropertyLinesModel::data(const QModelIndex& index, int role) const {
  const Line* line = LineAt(index);
  if (!line) return {};
  if (role == Qt::DisplayRole || role == Qt::ToolTipRole)
    return index.column() == kNameColumn ? line->name : line->text;
  if (role == Qt::EditRole && index.column() == kValueColumn) return line->text;
  return {};
}

QVariant PropertyLinesModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
  return section == kNameColumn ? tr("Property") : tr("Value");
}

Qt::ItemFlags PropertyLinesModel::flags(const QModelIndex& index) const {
  if (!LineAt(index)) return Qt::NoItemFlags;
  Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
  if (index.column() == kValueColumn && HasEditor(index)) f |= Qt::ItemIsEditable;
  return f;
}

bool PropertyLinesModel::hasChildren(const QModelIndex& parent) const {
  if (!parent.isValid()) return !lines_.empty();
  const Line* line = LineAt(parent);
  if (!line || parent.column() != kNameColumn) return false;
  // A line not yet fetched claims children so that the view lets the user open it; after fetching,
  // the real count decides.
  return line->fetched ? !line->children.empty() : true;
}

bool PropertyLinesModel::canFetchMore(const QModelIndex& parent) const {
  const Line* line = LineAt(parent);
  return line && parent.column() == kNameColumn && !line->fetched;
}

void PropertyLinesModel::fetchMore(const QModelIndex& parent) {
  Line* line = LineAt(parent);
  if (!line || line->fetched) return;
  // Set before the editor is asked, so that one that fails or yields nothing is not asked again at
  // each opening.
  line->fetched = true;
  std::vector<std::unique_ptr<TPropertyEditor>> editors;
  try {
    line->editor->GetProperties([&](std::unique_ptr<TPropertyEditor> e) { editors.push_back(std::move(e)); });
  } catch (const std::exception& e) {
    Report(e);
    return;
  }
  // A set's members keep the enumeration's order, as its text lists them.
  const bool keep_order = dynamic_cast<designtime::TSetProperty*>(line->editor.get()) != nullptr;
  std::vector<std::unique_ptr<Line>> children = MakeLines(std::move(editors), line, keep_order);
  // Leaves before an empty insertion, whose last row would be -1; three children announce rows 0
  // to 2.
  if (children.empty()) return;
  beginInsertRows(parent, 0, static_cast<int>(children.size()) - 1);
  line->children = std::move(children);
  endInsertRows();
}

}  // namespace quillon::designer
