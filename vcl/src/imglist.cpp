/*
 * Serves images by index from one of two sources: pixmaps added to the list, or a system list
 * adopted through SetHandle, of which only theme icon names are kept. While a list is adopted,
 * Handle, Count and Image answer from it and leave the list's own pixmaps untouched. The names
 * become icons in Resolve, run by Image, which needs a QGuiApplication and sets up the icon theme
 * search first. Draw paints what Image returns, or nothing when that is null.
 */
#include "quillon/vcl/imglist.h"

#include <QDir>
#include <QGuiApplication>
#include <QPainter>
#include <QStandardPaths>

#include "quillon/rtl/properties.h"
#include "quillon/vcl/canvas.h"

namespace quillon::vcl {

struct TImageList::Images {
  std::vector<QPixmap> pixmaps;
};

void EnsureIconTheme() {
  static bool done = false;
  // Without an application this returns before done is set, so a later call can still do the work.
  if (done || !QGuiApplication::instance()) return;
  done = true;
  QStringList paths = QIcon::themeSearchPaths();
  QStringList data_dirs = QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation);
  data_dirs << QStringLiteral("/usr/local/share") << QStringLiteral("/usr/share");
  for (const QString& dir : data_dirs) {
    const QString icons = dir + QStringLiteral("/icons");
    // The standard locations may already include the two directories added above; the contains
    // test keeps a path from being listed twice.
    if (!paths.contains(icons) && QDir(icons).exists()) paths << icons;
  }
  QIcon::setThemeSearchPaths(paths);
  // hicolor is the base theme that others fall back to, so it counts as no choice here; any other
  // name already set is kept.
  if (QIcon::fallbackThemeName().isEmpty() || QIcon::fallbackThemeName() == QStringLiteral("hicolor"))
    QIcon::setFallbackThemeName(QStringLiteral("Adwaita"));
  if (QIcon::themeName().isEmpty() || QIcon::themeName() == QStringLiteral("hicolor"))
    QIcon::setThemeName(QStringLiteral("Adwaita"));
}

const rtl::TClass& TImageList::StaticClass() {
  static const rtl::TClass cls =
      rtl::ClassBuilder<TImageList>("TImageList", &rtl::TComponent::StaticClass())
          .Property("DrawingStyle", &TImageList::DrawingStyle, &TImageList::SetDrawingStyle,
                    rtl::DefaultValue(TDrawingStyle::dsNormal))
          .Property("ShareImages", &TImageList::ShareImages, &TImageList::SetShareImages,
                    rtl::DefaultValue(false))
          .Creatable()
          .Build();
  return cls;
}

TImageList::TImageList(rtl::TComponent* AOwner) : rtl::TComponent(AOwner), own_(std::make_shared<Images>()) {}

TImageList::~TImageList() {
  // An adopted list belongs to whoever made it; only the list's own images go with it.
  if (!share_images_) own_.reset();
}

HIMAGELIST TImageList::Handle() const {
  return adopted_ ? adopted_ : reinterpret_cast<HIMAGELIST>(own_.get());
}

// Drops the adopted list before looking at the value, so zero, the list's own handle and a handle
// without known names all lead back to the own pixmaps. Clearing resolved_ makes the next Image
// call look up the new names.
void TImageList::SetHandle(HIMAGELIST value) {
  adopted_ = 0;
  adopted_names_.clear();
  adopted_icons_.clear();
  resolved_ = false;
  if (value == 0 || value == reinterpret_cast<HIMAGELIST>(own_.get())) return;
  if (const auto* names = platform::SystemImageListNames(value)) {
    adopted_ = value;
    adopted_names_ = *names;
  }
}

int32_t TImageList::Count() const {
  return adopted_ ? static_cast<int32_t>(adopted_names_.size()) : static_cast<int32_t>(own_->pixmaps.size());
}

int32_t TImageList::Add(const QPixmap& image) {
  // Proportions are kept: in a 16 by 16 list, a 32 by 16 image is stored as 16 by 8.
  own_->pixmaps.push_back(image.scaled(width_, height_, Qt::KeepAspectRatio, Qt::SmoothTransformation));
  return static_cast<int32_t>(own_->pixmaps.size()) - 1;
}

void TImageList::Resolve() {
  if (resolved_ || !QGuiApplication::instance()) return;
  resolved_ = true;
  EnsureIconTheme();
  adopted_icons_.clear();
  for (const auto& choices : adopted_names_) {
    QIcon icon;
    for (const std::string& name : choices) {
      icon = QIcon::fromTheme(QString::fromStdString(name));
      if (!icon.isNull()) break;
    }
    // An entry with no matching name still adds its null icon, so that positions here stay those
    // of adopted_names_.
    adopted_icons_.push_back(icon);
  }
}

QPixmap TImageList::Image(int32_t index, bool enabled) {
  if (index < 0 || index >= Count()) return {};
  if (!adopted_) {
    const QPixmap& p = own_->pixmaps[static_cast<size_t>(index)];
    if (enabled) return p;
    return QIcon(p).pixmap(width_, height_, QIcon::Disabled);
  }
  Resolve();
  // Without an application Resolve leaves the icons empty while Count already reports the names,
  // so the range check above is not enough.
  if (static_cast<size_t>(index) >= adopted_icons_.size()) return {};
  return adopted_icons_[static_cast<size_t>(index)].pixmap(QSize(width_, height_),
                                                           enabled ? QIcon::Normal : QIcon::Disabled);
}

void TImageList::Draw(TCanvas* canvas, int32_t x, int32_t y, int32_t index, bool enabled) {
  if (!canvas || !canvas->Painter()) return;
  const QPixmap image = Image(index, enabled);
  if (image.isNull()) return;
  // Theme icons carry their own transparency, so every drawing style shows what lies below.
  canvas->Painter()->drawPixmap(QRect(x, y, width_, height_), image);
}

}  // namespace quillon::vcl
